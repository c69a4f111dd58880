#pragma once
// The wait cursor over the whole program for the life of a scope: short work on the UI thread that
// the operator would otherwise take for a hang.
#include <QApplication>

namespace vessar::ui {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace vessar::ui
