#pragma once
// Comparing texts as a Russian reader orders them, for the sorts done in the program (grids
// sorted by a header click, lists built in memory): case-blind, Ё with Е; the same order as
// vessar::db::RussianOrder gives the statements.
#include <QString>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vessar::text {

// < 0, 0 or > 0. Letters compare case-blind with Ё as Е first; texts equal so far come with Е
// before Ё, then lower case before upper case, so that only equal texts compare equal.
int RussianCompare(const QString& a, const QString& b);

// For std::sort and friends.
struct RussianLess {
    bool operator()(const QString& a, const QString& b) const { return RussianCompare(a, b) < 0; }
};

// The text with every letter folded to what decides the first step of RussianCompare: comparing
// two such keys code unit by code unit orders texts as RussianCompare does, except that texts
// differing only in Ё or case come out equal.
QString RussianSortKey(const QString& text);

// Puts items in the Russian order of the names nameOf gives, keeping the order of equal names.
// Each name is folded once, instead of once per comparison, which a list of thousands of names
// would otherwise spend most of its sort on.
template <typename Container, typename NameOf>
void SortInRussianOrder(Container& items, NameOf nameOf)
{
    const auto n = static_cast<std::size_t>(items.size());
    std::vector<QString> keys;
    keys.reserve(n);
    for (const auto& item : items)
        keys.push_back(RussianSortKey(nameOf(item)));
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byKey = QString::compare(keys[a], keys[b], Qt::CaseSensitive);
        if (byKey != 0)
            return byKey < 0;
        return RussianCompare(nameOf(items[a]), nameOf(items[b])) < 0;
    });
    Container sorted;
    sorted.reserve(items.size());
    for (const std::size_t i : order)
        sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

} // namespace vessar::text
