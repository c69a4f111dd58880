#include "platform/ui/windows.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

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

namespace vessar::ui {

QRect FitIntoArea(const QRect& client, const QMargins& frame, const QRect& available, const QSize& minimum)
{
    const QRect room = available.marginsRemoved(frame);
    QSize size = client.size().boundedTo(room.size()).expandedTo(minimum);
    QRect out(client.topLeft(), size);
    // A side that does not fit even so keeps its start at the area's start.
    out.moveLeft(std::max(room.left(), std::min(out.left(), room.right() - out.width() + 1)));
    out.moveTop(std::max(room.top(), std::min(out.top(), room.bottom() - out.height() + 1)));
    return out;
}

namespace {

// The frame the window system puts around a window: known once the window was shown, guessed
// before (a title bar and thin borders) where a window manager draws one.
QMargins frameOf(const QWidget* w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    if (frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    if (w->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {};
    const int title = std::max(w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w), 24) + 6;
    return QMargins(4, title, 4, 4);
}

bool placedByUs(const QWidget* w)
{
    if (!w->isWindow() || w->isMaximized() || w->isFullScreen())
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default: // menus, drop-down lists, tool tips and the like place themselves
        return false;
    }
}

class OnScreenPlacement : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && !event->spontaneous())
            if (auto* w = static_cast<QWidget*>(watched); w->isWindow())
                FitWindowIntoScreen(w);
        return false;
    }
};

} // namespace

void FitWindowIntoScreen(QWidget* window)
{
    if (!window || !placedByUs(window))
        return;
    QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect now = window->geometry();
    const QRect fitted = FitIntoArea(now, frameOf(window), screen->availableGeometry(), window->minimumSize());
    if (fitted != now)
        window->setGeometry(fitted);
}

QObject* KeepWindowsOnScreen()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    if (QObject* placing = app->findChild<QObject*>(QStringLiteral("OnScreenPlacement"), Qt::FindDirectChildrenOnly))
        return placing;
    auto* placing = new OnScreenPlacement(app);
    placing->setObjectName(QStringLiteral("OnScreenPlacement"));
    app->installEventFilter(placing);
    return placing;
}

} // namespace vessar::ui
