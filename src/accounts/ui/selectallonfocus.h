#pragma once
// An event filter for a line edit: the whole text is selected whenever the operator clicks or tabs
// into it, so that typing replaces it (the edit page's password field holds a placeholder).
#include <QObject>

namespace vessar::accounts {

class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vessar::accounts
