#include "platform/ui/windows.h"

#include <algorithm>

#include <QApplication>
#include <QPointer>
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

void ShowWithoutTakingFocus(QWidget* window)
{
    const QPointer<QWidget> modal = QApplication::activeModalWidget();
    const QPointer<QWidget> active = QApplication::activeWindow();
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (modal && modal != window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (window->isVisible() && !modal)
        window->raise();
    window->show();
    if (modal && modal != window) {
        modal->raise();
        modal->activateWindow();
    } else if (active && active != window && QApplication::activeWindow() != active) {
        active->activateWindow(); // a platform that activates every window shown
    }
}

void KeepAboveOpenPopUps(QWidget* question)
{
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows)
        if (w != question && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            question->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            return;
        }
}

int CaptionWidth(const QWidget* window, const QString& caption)
{
    return window->fontMetrics().horizontalAdvance(caption.isEmpty() ? window->windowTitle() : caption) + kTitleBarAllowance;
}

void KeepCaptionWhole(QWidget* window, const QString& caption)
{
    window->setMinimumWidth(std::max(window->minimumWidth(), CaptionWidth(window, caption)));
}

} // namespace vessar::ui
