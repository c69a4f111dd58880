#pragma once
// One entry of a list the operator chooses from: the row's id and the text shown.
#include <QString>

namespace vessar::integration {

struct Choice {
    QString id;
    QString text;
};

} // namespace vessar::integration
