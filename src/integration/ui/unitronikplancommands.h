#pragma once
// The fire panel's commands of a live Unitronik icon (menu PopupMenu1): "Запуск пожаротушения в
// объекте" and "Сброс пожаров, тревог и отмена пусков", and the greying of the live icons on the
// first tick of the fire-panel timer (unitronikmonTimer, 10 s, running while the event link is
// open).
#include <QObject>
#include <QPointer>

#include <memory>

class QTimer;
class QWidget;

namespace vessar::ui { class WaitCursor; }

namespace vessar::integration {

class UnitronikClient;

class UnitronikPlanCommands : public QObject {
    Q_OBJECT
public:
    explicit UnitronikPlanCommands(QWidget* mainWindow);
    ~UnitronikPlanCommands() override;
    // The commands of the main window (made by RegisterUnitronikPlanCommands), or nullptr.
    static UnitronikPlanCommands* instance();

    // Both are asynchronous; commandFinished() follows once the outcome was shown (or at once
    // when the command was refused).
    void onExtinguish(const QString& objectId, const QString& hint);
    void onResetFires();
    bool isRunning() const;

    // unitronikmonTimer: started and stopped with the event link.
    void setTimerRunning(bool run);
    void onMonitorTick();
    // UpdateUnitronikIcons: every live Unitronik icon gets the grey picture of its kind.
    void greyLiveIcons();
    QTimer* monitorTimer() const { return m_timer; }
    bool greyed() const { return m_greyed; }

signals:
    void commandFinished();

private:
    // The common checks: running monitoring, a reachable server, an operator allowed commands.
    bool mayCommand();
    void send(const QString& line, bool reset);

    QPointer<QWidget> m_mainWindow;
    UnitronikClient* m_client = nullptr;
    std::unique_ptr<vessar::ui::WaitCursor> m_wait;
    bool m_reset = false;
    QTimer* m_timer = nullptr;
    bool m_greyed = false; // the timer's tag: the greying runs once per run of the program
};

// Fills the live plans' hooks for the fire panel once the main window exists.
void RegisterUnitronikPlanCommands();

} // namespace vessar::integration
