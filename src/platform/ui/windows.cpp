#include "platform/ui/windows.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <optional>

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

// The frame the window system has put around a window, once it told: Qt learns it from the window
// manager after the window was first shown.
std::optional<QMargins> knownFrame(const QWidget* w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    if (frame == client)
        return std::nullopt;
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// The frame the window system puts around a window: the known one; before the window was shown,
// the one the window manager gave `like` (a shown window of the program, decorated alike), or a
// guess (a title bar and thin borders) where a window manager draws one.
QMargins frameOf(const QWidget* w, const QWidget* like = nullptr)
{
    if (const std::optional<QMargins> known = knownFrame(w))
        return *known;
    if (w->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {};
    if (like && like->isVisible())
        if (const std::optional<QMargins> theirs = knownFrame(like))
            return *theirs;
    const int title = std::max(w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w), 24) + 6;
    return QMargins(4, title, 4, 4);
}

// Puts the window's client area at `client` (its size as it is). The client area is placed, not
// the frame: move() places the frame only where Qt knows it, and a window about to be shown for
// the first time has none yet (on X11 the window manager adds it after the window is mapped), so
// a move() then puts the client area where the frame was meant to go. The window keeps whether
// it was resized by hand.
void placeClientAt(QWidget* w, const QPoint& client)
{
    const bool resized = w->testAttribute(Qt::WA_Resized);
    w->setGeometry(QRect(client, w->size()));
    w->setAttribute(Qt::WA_Resized, resized);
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

QPointer<QWidget>& mainWindowSlot()
{
    static QPointer<QWidget> window;
    return window;
}

// Makes a window that is about to show no larger than its screen's available area, without
// placing it.
void shrinkIntoScreen(QWidget* w)
{
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = frameOf(w);
    const QSize room = screen->availableGeometry().marginsRemoved(frame).size();
    const QSize size = w->size().boundedTo(room).expandedTo(w->minimumSize());
    if (size != w->size())
        w->resize(size);
}

// Puts the centre of the window's frame on the centre of `on` (its owner's frame, or the screen's
// available area), then moves it inside the available area of `screen`: an owner partly off the
// screen (dragged aside, or not placed yet) never takes the window's title bar with it. `like`: a
// shown window whose frame stands for the window's own until the window system framed it.
void centreIn(QWidget* w, const QRect& on, QScreen* screen, const QWidget* like)
{
    const QMargins margins = frameOf(w, like);
    QRect frame(QPoint(), w->size().grownBy(margins));
    frame.moveCenter(on.center());
    QRect client = frame.marginsRemoved(margins);
    // The size stays as it is (a window larger than the area keeps its top-left corner in it).
    if (screen)
        client = FitIntoArea(client, margins, screen->availableGeometry(), w->size());
    placeClientAt(w, client.topLeft());
}

void centreOn(QWidget* w, const QWidget* owner)
{
    const QRect on = owner->isVisible() ? owner->frameGeometry() : owner->geometry();
    QScreen* screen = QGuiApplication::screenAt(on.center());
    if (!screen)
        screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    centreIn(w, on, screen, owner);
}

// Set on a dialog centred as it showed: it is centred again the next time it shows, as a dialog
// is, unless it is placed by hand before.
constexpr char kCentredAsShown[] = "vessarCentredAsShown";

// Places a window that is about to show and was not placed by hand: a dialog is centred on its
// owner widget, or, without one, given the main window as its owner and centred on it, or, before
// the main window exists, centred on the screen; another window with an owner is centred on it.
// (A dialog would centre itself as it shows; it is centred here instead, where the frame the window
// system adds is taken into account.)
void placeOnOwner(QWidget* w)
{
    if (!placedByUs(w))
        return;
    const bool dialog = w->windowType() == Qt::Dialog || w->windowType() == Qt::Sheet;
    QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (!owner && dialog) {
        QWidget* main = ProgramMainWindow();
        if (main && main != w && main->isVisible()) {
            owner = main;
            if (w->windowHandle() && main->windowHandle() && !w->windowHandle()->transientParent())
                w->windowHandle()->setTransientParent(main->windowHandle());
        }
    }
    if (w->testAttribute(Qt::WA_Moved) || (!owner && !dialog))
        return;
    if (dialog)
        shrinkIntoScreen(w);
    if (owner) {
        centreOn(w, owner);
    } else {
        QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        centreIn(w, screen->availableGeometry(), screen, nullptr);
    }
    if (dialog)
        w->setProperty(kCentredAsShown, true);
}

class OnScreenPlacement : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !watched->isWidgetType() || event->spontaneous())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow())
            return false;
        // Placed here before the window's own show handler runs: a dialog placed so (moved) does
        // not centre itself again.
        if (event->type() == QEvent::Show) {
            placeOnOwner(w);
            FitWindowIntoScreen(w);
        } else if (event->type() == QEvent::Hide && w->property(kCentredAsShown).toBool()) {
            w->setProperty(kCentredAsShown, QVariant());
            w->setAttribute(Qt::WA_Moved, false);
        }
        return false;
    }
};

} // namespace

void SetMainWindow(QWidget* window) { mainWindowSlot() = window; }

QWidget* ProgramMainWindow() { return mainWindowSlot().data(); }

void PlaceOver(QWidget* window, QWidget* owner)
{
    if (!window || !owner)
        return;
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize(); // the size it opens with, so that its centre is the owner's
    centreOn(window, owner->window());
}

QWidget* DialogOwner(QWidget* given)
{
    if (given)
        return given->window();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return ProgramMainWindow();
}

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
