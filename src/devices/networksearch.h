#pragma once
// The broadcast search for network controllers not yet in the system and the change of a listed
// controller's network settings, both as server tasks polled with gettask; the address checks of
// the settings window and of the GSM settings.
#include "platform/db/db.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <optional>

namespace vessar::devices {

// One controller of a broadcast answer.
struct BroadcastController {
    QString id;       // 12 hexadecimal digits
    QString ip;       // dotted
    QString mask;
    QString gateway;
    bool operator==(const BroadcastController&) const = default;
};

inline constexpr int kBroadcastLineLength = 52;
// A line of 52 characters or more: characters 11-22 the id, 23-30 the address, 31-38 the mask,
// 39-46 the gateway (each 8 hexadecimal digits). Nothing for a shorter or unreadable line.
std::optional<BroadcastController> BroadcastAnswerLine(const QString& line);

// The settings window's check: four parts; first 1-255 (0-255 for a mask), second and third up to
// 255, fourth 1-254 (0-255 for a mask); a part that is not a number counts as 0.
bool IsValidIp(const QString& text, bool maskMode);
// The GSM settings' check: four parts; first and fourth 1-255, second and third up to 255.
bool IsValidGsmIp(const QString& text);

// "broadcastchange|FD02021E22" + id + address + mask + gateway (hexadecimal) + "|10".
QString BroadcastChangeCommand(const QString& id, const QString& ip, const QString& mask, const QString& gateway);
inline constexpr char kBroadcastFindCommand[] = "broadcastfind|FD00011E22|20";

// Timing of the two waits; tests shorten the real tick and keep the nominal one.
struct BroadcastTiming {
    int tickMs = 10;
    int nominalTickMs = 10;
    int searchSeconds = 20;   // the search runs this long, polling every 3 seconds from 0
    int changeLimitSeconds = 9; // the settings change gives up after this
};
BroadcastTiming broadcastTiming();
void SetBroadcastTiming(const BroadcastTiming& timing);

// The ids of every controller in fb_dvs (also those hidden from this operator). Throws DbError.
QSet<QString> KnownControllerIds(vessar::db::Session& session);

// The broadcast search (AdvGlowButton51): timer-driven, the window keeps painting.
class BroadcastSearchRun : public QObject {
    Q_OBJECT
public:
    explicit BroadcastSearchRun(QObject* parent = nullptr);
    // known: ids of fb_dvs; shown: display ids of the devices table. Returns false (message() set)
    // when the server did not start the task.
    bool start(const QSet<QString>& known, const QStringList& shownMacs);
    bool isRunning() const { return m_tick.isActive(); }
    QString message() const { return m_message; }
    const QVector<BroadcastController>& found() const { return m_found; }

signals:
    void controllerFound(const vessar::devices::BroadcastController& c);
    void progress(int seconds);
    void finished();

private:
    void onTick();
    void take(const QString& params);

    BroadcastTiming m_timing;
    QTimer m_tick;
    QString m_taskId;
    QSet<QString> m_known;
    QStringList m_shown;
    QVector<BroadcastController> m_found;
    QString m_message;
    int m_passes = 0;
    int m_nextPoll = 0;
};

// The change of a listed controller's network settings: timer-driven too (the window stays live,
// unlike a wait that freezes it for up to ten seconds).
class NetworkChangeRun : public QObject {
    Q_OBJECT
public:
    enum class End { Changed, ChangedUnknown, Failed };
    explicit NetworkChangeRun(QObject* parent = nullptr);
    bool start(const QString& id, const QString& ip, const QString& mask, const QString& gateway);
    bool isRunning() const { return m_tick.isActive(); }
    QString message() const { return m_message; }
    // The controller as it answered (Changed only).
    BroadcastController answered() const { return m_answered; }

signals:
    void finished(vessar::devices::NetworkChangeRun::End end);

private:
    void onTick();

    BroadcastTiming m_timing;
    QTimer m_tick;
    QString m_taskId;
    QString m_lastReply;
    QString m_message;
    BroadcastController m_answered;
    int m_passes = 0;
    int m_nextPoll = 1;
};

} // namespace vessar::devices
