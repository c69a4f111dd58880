#pragma once
// Full synchronisation of several Dahua terminals at once: one worker per terminal, each on a
// thread of its own, counts its terminal's people, clears the terminal and follows the server's
// full load task, and, for a terminal loaded without a failed item, moves its LAST_UPD_ID to the
// change queue's mark read before any terminal was cleared; the window's side watches them on a
// timer (status texts, end flags). Workers touch no widget and use a connection of their own.
#include "biometrics/terminalfamily.h"

#include "platform/db/db.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class QThread;

namespace vessar::biometrics {

class TerminalTaskWait;

// A Dahua terminal holds at most this many people.
inline constexpr int kDahuaCapacity = 100000;

// "Польз.: t / <FONT color="clGreen">l</FONT> / <FONT color="clRed">f</FONT>" and, for a second
// and third block, ",  Ключи: ..." and ",  Фото: ..."; always ending with "</FONT>".
QString DahuaCountersStatus(const QList<LoadCounters>& blocks);
// "Общее время: m мин. ss сек." (minutes shown as a number even when 0).
QString DahuaElapsedText(qint64 seconds);

// ---- database side (window thread) --------------------------------------------------------

// Whether DAHUA_BIO_DVS has the server's LAST_UPD_ID column.
bool DahuaLastUpdIdExists(db::Session& mainDb);
// The change queue's current mark (GEN_DAHUA_AUTOSYNC_ID without incrementing it); std::nullopt
// when the generator was never made.
std::optional<qint64> DahuaQueueMark(db::Session& mainDb);
void StoreDahuaLastUpdId(db::Session& mainDb, const QString& ip, const QString& port, qint64 mark);
// The failed items of a full load task: kind;uid;name, ordered by kind and name.
QStringList DahuaSyncErrorLines(db::Session& mainDb, const QString& taskId);
// Lines in code page 1251, each ended by CR LF. False when the file cannot be written.
bool WriteCp1251Lines(const QString& path, const QStringList& lines);

// ---- one terminal's worker ------------------------------------------------------------------

// What the worker shares with the window: status and end flag under the lock; succeeded, task id
// and store error written before the end flag and read only after it.
struct DahuaSyncSlot {
    mutable QMutex lock;
    QString status;
    bool finished = false;
    bool succeeded = false;
    QString taskId;
    QString storeError; // the LAST_UPD_ID update of a succeeded load failed with this

    void setStatus(const QString& text);
    // Copy of status and the end flag, taken under the lock.
    std::pair<QString, bool> read() const;
};

struct DahuaSyncInput {
    QString ip;
    QString port;
    QString controllerId;
    int loadCount = 0;
    // When set, the worker counts the controller's people itself (loadCount) on a connection of
    // its own, so that counting several terminals neither holds the window nor runs one by one.
    std::optional<db::ConnectionParams> countFrom{};
    // With countFrom: on success the worker moves the terminal's LAST_UPD_ID to this mark on
    // that connection, so the window's thread never waits on the database during a run.
    std::optional<qint64> storeMark{};
};

// Lives on its own thread; run() is invoked there.
class DahuaSyncWorker : public QObject {
    Q_OBJECT
public:
    DahuaSyncWorker(DahuaSyncInput input, std::shared_ptr<DahuaSyncSlot> slot);
    Q_INVOKABLE void run();

private:
    void startLoad();
    void onProgress(const QString& params);
    void onLoaded(const QString& params);
    void end(bool succeeded);

    DahuaSyncInput m_in;
    std::shared_ptr<DahuaSyncSlot> m_slot;
    TerminalTaskWait* m_wait = nullptr;
    QString m_lastParams;
    bool m_loading = false;
    std::unique_ptr<db::Session> m_db; // the worker's own connection (countFrom)
};

// ---- the run --------------------------------------------------------------------------------

struct DahuaSyncTerminal {
    QString ip;
    QString port;
    QString controllerId; // 12 hexadecimal digits
};

class DahuaFullSync : public QObject {
    Q_OBJECT
public:
    explicit DahuaFullSync(db::Session& mainDb, QObject* parent = nullptr);
    ~DahuaFullSync() override; // waits for running workers

    // Reads the queue mark and starts one worker per terminal, which counts its people first.
    // Database errors of the mark are thrown (db::DbError) before any worker starts; a failed
    // count ends its terminal red with the error.
    void start(const QList<DahuaSyncTerminal>& terminals);
    bool isRunning() const { return m_running; }
    void setWatchIntervalMs(int ms) { m_watch.setInterval(ms); }

signals:
    void statusChanged(int index, const QString& text);
    void terminalFinished(int index, bool succeeded, const QString& taskId);
    // The LAST_UPD_ID update of a succeeded terminal failed.
    void databaseError(const QString& text);
    void allFinished(qint64 elapsedSeconds);

private:
    void watch();
    void collect(int index);

    struct Running {
        DahuaSyncTerminal terminal;
        std::shared_ptr<DahuaSyncSlot> slot;
        QThread* thread = nullptr;
        QString shown;
    };
    db::Session& m_db;
    QList<Running> m_rows;
    QTimer m_watch;
    QElapsedTimer m_clock;
    bool m_hasColumn = false;
    std::optional<qint64> m_mark;
    bool m_running = false;
};

} // namespace vessar::biometrics
