#pragma once
// Questions about the program's top-level windows.
#include <QMargins>
#include <QRect>
#include <QString>

class QObject;
class QWidget;

namespace vessar::ui {

// What a window's title bar takes beside its caption (the window's icon and its three buttons): a
// window at least this much wider than its caption shows the caption whole.
inline constexpr int kTitleBarAllowance = 120;
// The width a window needs to show `caption` (its own caption when empty) whole in its title bar.
int CaptionWidth(const QWidget* window, const QString& caption = {});
// Makes the window no narrower than CaptionWidth.
void KeepCaptionWhole(QWidget* window, const QString& caption = {});

// True when a top-level window with exactly that objectName exists (shown or not).
bool isformopen(const QString& name);

// Shows a window that opens on its own (a camera pop-up, the photo monitor) without taking the
// keyboard from the operator's window. While a modal question is open the window goes below it,
// even one meant to stay on top, and the question stays the active, topmost window.
void ShowWithoutTakingFocus(QWidget* window);
// Gives a modal question about to open the stay-on-top flag when a window that stays on top (a
// camera pop-up, the photo monitor) is open, so the question is never hidden behind it.
void KeepAboveOpenPopUps(QWidget* question);

// The program's main window, once it exists: the owner of every box and dialog that has no
// window of its own to belong to. The window registers itself; a null pointer forgets it.
void SetMainWindow(QWidget* window);
QWidget* ProgramMainWindow();
// The owner a box or dialog gets: the window of `given`, else the modal window open, else the
// active window, else the main window (while the program is not the active application no window
// of it is active). Null only before the main window exists.
QWidget* DialogOwner(QWidget* given = nullptr);

// Centres a window that is about to open on the window of `owner` (a dialog that keeps no owner
// widget but opens over the window that asks for it).
void PlaceOver(QWidget* window, QWidget* owner);

// Where a window of the client rectangle `client` with the frame `frame` around it goes so that
// the whole frame lies inside `available`: made smaller where it is larger (never below
// `minimum`), then moved inside. Returns the new client rectangle.
QRect FitIntoArea(const QRect& client, const QMargins& frame, const QRect& available, const QSize& minimum);
// Every top-level window the program shows from now on opens inside the available area of its
// screen (the area without the task bar and panels): a window larger than that area is made
// smaller, one that would stick out is moved in. A dialog or an owned window that was not placed by
// hand opens centred on its owner; a dialog without one belongs to the main window and opens
// centred on it, or, before the main window exists, on the screen: the centre of its frame on the
// centre of the owner's, as the window manager shows them; a dialog again each time it shows,
// unless it was placed by hand. Called once at start; repeating it does nothing.
// Returns the object that does it (a child of the application; deleting it ends the placement).
QObject* KeepWindowsOnScreen();
// The same for one window now (what KeepWindowsOnScreen does as the window is shown).
void FitWindowIntoScreen(QWidget* window);

} // namespace vessar::ui
