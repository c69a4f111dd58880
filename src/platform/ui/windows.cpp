#include "platform/ui/windows.h"

#include <QApplication>
#include <QWidget>

namespace vessar::ui {

bool isformopen(const QString& name)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows)
        if (w->objectName() == name)
            return true;
    return false;
}

} // namespace vessar::ui
