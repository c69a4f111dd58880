#pragma once
// Commands to a CAN device: a hexadecimal command sent as the server task "cancommand" and polled
// with "gettask" until the device's answer arrives, the server reports an error or the time-out
// runs out. The result is the device's answer block, or "[ERROR]" + the reason.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace vessar::devices {

inline constexpr char kCanErrorMark[] = "[ERROR]";

// Timing of a CAN command; tests shorten it.
struct CanCommandTiming {
    int turnMs = 100;     // the waits of the first turns
    int quietTurns = 4;   // turns without a question before gettask is asked every turn
};
CanCommandTiming canCommandTiming();
void SetCanCommandTiming(const CanCommandTiming& timing);

// Timer-driven: the window stays live while it runs; every request runs on a worker thread.
class CanCommandRunner : public QObject {
    Q_OBJECT
public:
    explicit CanCommandRunner(QObject* parent = nullptr);

    // Characters 5-12 of the controller id go as param1, the command as param2.
    void start(const QString& dvsId, const QString& command, int timeoutMs);
    bool isRunning() const { return m_active; }
    QString result() const { return m_result; }

signals:
    void finished(const QString& result);

private:
    void turn();
    void finish(const QString& result);

    CanCommandTiming m_timing;
    QString m_taskId;
    int m_timeoutMs = 0;
    int m_turns = 0;
    bool m_active = false;
    quint64 m_generation = 0;
    QElapsedTimer m_clock;
    QString m_result;
};

// Runs one CAN command and returns its result, keeping the program live meanwhile; while it runs
// the busy hook (the main menu and panel disabled, the hourglass) is on.
QString execcandvscommand(const QString& dvsId, const QString& command, int timeoutMs);
void SetCanCommandBusyHook(std::function<void(bool busy)> hook);

// Whether a result is a failure, and its reason.
bool IsCanError(const QString& result);
QString CanErrorReason(const QString& result);

// The mode frame of a CAN device: "0A010701" + (mode + 1) as two hexadecimal digits.
QString CanModeFrame(int mode);
// The firmware version text of a CAN version answer: tag 255 and tag 254 each with its bytes
// reversed, joined by "."; then "bl: ", "fw: ", "hw: " lines for tags 251, 252, 250 that are not
// empty. Throws ConversionError for an unreadable answer.
QString CanVersionText(const QString& answer);

} // namespace vessar::devices
