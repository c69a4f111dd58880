#pragma once
// The passage confirmation window (caption "вход" / "выход"): a small always-on-top window with
// the buttons "РАЗРЕШИТЬ" and "ЗАПРЕТИТЬ", the controller name, the seconds left and an
// information line about the key holder. Each request gets its own window ("f_" + a time id), so
// several can be open at once, each with its own countdown. The answer goes out at most once: a
// button sends it and closes the window; a window that runs out of time, or is closed by its title
// bar, sends nothing, and neither does a click that comes after that.
//
// reciveconfirm is the event link's handler of the confirmation request frames.
#include "monitoring/confirmation.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace vessar::monitoring {

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(const ConfirmWindowData& data, QWidget* owner);
    ~ConfirmDialog() override;

    // ---- handlers
    // One second passed: at 1 or 0 the window closes without an answer, otherwise the seconds
    // label counts down.
    void ConfirmCountdownTick();
    void ConfirmAllowClick();
    void ConfirmDenyClick();

    // Whether the window has ended (answered, timed out or closed).
    bool finished() const { return m_finished; }
    const QString& cid() const { return m_cid; }

    // ---- widgets (each keeps its documented name as objectName)
    QPushButton* allowButton;
    QPushButton* denyButton;
    QLabel* secondsLabel;
    QLabel* controllerIdLabel; // hidden: carries the controller id into the answer
    QLabel* controllerNameLabel;
    QLabel* infoLabel;
    QTimer* countdown;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void answer(bool allow);
    void FreeFormOnClose();

    QString m_cid;
    bool m_finished = false;
    bool m_centred = false;
};

// Background colours: pale yellow for a guest key, light grey-blue otherwise.
inline constexpr unsigned kConfirmGuestColour = 0xF7F7C4;  // RGB
inline constexpr unsigned kConfirmNormalColour = 0xF3F5F9; // RGB

// The window that owns the confirmation windows (the main window); nullptr = none. It is let go
// when it is destroyed.
void SetConfirmWindowOwner(QWidget* owner);

// Keeps the confirmation windows shown over a modal window (as its windows) open when that window
// goes: they become windows of the owner again.
class ConfirmWindowsFollow : public QObject {
    Q_OBJECT
public:
    static void watch(QWidget* modal);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    using QObject::QObject;
};

// Creates and shows one confirmation window (not modal), then plays the sound "confirmw". While a
// modal window is open the confirmation window is shown as a window of it, so that both it and
// any other confirmation window are answerable.
ConfirmDialog* ShowConfirmDialog(const ConfirmWindowData& data);

// The handler of one confirmation request frame (user-interface thread): an automatic "allow",
// a window, or nothing. A database error rebuilds the event-side connection and drops the request.
void reciveconfirm(const QString& frame);

// The confirmation windows open now.
QList<ConfirmDialog*> OpenConfirmDialogs();

} // namespace vessar::monitoring
