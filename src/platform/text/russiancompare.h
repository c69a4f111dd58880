#pragma once
// Comparing texts as a Russian reader orders them, for the sorts done in the program (grids
// sorted by a header click, lists built in memory): case-blind, Ё with Е; the same order as
// vessar::db::RussianOrder gives the statements.
#include <QString>

namespace vessar::text {

// < 0, 0 or > 0. Letters compare case-blind with Ё as Е first; texts equal so far come with Е
// before Ё, then lower case before upper case, so that only equal texts compare equal.
int RussianCompare(const QString& a, const QString& b);

// For std::sort and friends.
struct RussianLess {
    bool operator()(const QString& a, const QString& b) const { return RussianCompare(a, b) < 0; }
};

} // namespace vessar::text
