/*
 * Clears Dahua terminals and loads them anew through server commands, one worker thread per
 * terminal. start() reads the queue mark, gives each terminal a worker and a shared slot, and
 * starts a polling timer. The worker goes from counting people through "clearall" to "fullsync",
 * and end() stores the mark, flags the slot and quits the thread. watch() polls the slots, emits
 * changed statuses and collects ended threads. A slot's result fields are read only after its
 * thread has been joined, so just the status and the finished flag need the lock.
 */
#include "biometrics/dahuafullsync.h"

#include "biometrics/log.h"
#include "biometrics/terminalsync.h"
#include "biometrics/terminaltaskwait.h"
#include "platform/text/cp1251.h"
#include "platform/text/russiancompare.h"
#include "platform/threadhandover.h"
#include "session/dbconnections.h"
#include "session/linkmonitor.h"
#include "session/sessionstate.h"

#include <QFile>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

namespace vessar::biometrics {

namespace {

const QString kTimedOut = QStringLiteral("Превышен интервал ожидания для запроса");
const QString kLoadFailed = QStringLiteral("ОШИБКА синхронизации: Превышен интервал ожидания для запроса");
const QString kBadParams = QStringLiteral("incorrect answer params");

} // namespace

QString DahuaCountersStatus(const QList<LoadCounters>& blocks)
{
    // Every name after the first also closes the red font of the block before it, and the return
    // closes the last one. A block with total 10, loaded 8 and failed 2 reads "10 / 8 / 2", the 8
    // in green and the 2 in red.
    static const QString names[] = {QStringLiteral("Польз.: "), QStringLiteral("</FONT>,  Ключи: "),
                                    QStringLiteral("</FONT>,  Фото: ")};
    QString out;
    for (int i = 0; i < blocks.size() && i < 3; ++i) {
        const LoadCounters& c = blocks.at(i);
        out += names[i] + QString::number(c.total) + QStringLiteral(" / <FONT color=\"clGreen\">") + QString::number(c.loaded)
               + QStringLiteral("</FONT> / <FONT color=\"clRed\">") + QString::number(c.failed);
    }
    return out + QStringLiteral("</FONT>");
}

QString DahuaElapsedText(qint64 seconds)
{
    // The seconds are padded to two digits: 125 gives 2 min 05 sec.
    return QStringLiteral("Общее время: %1 мин. %2 сек.").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool DahuaLastUpdIdExists(db::Session& mainDb)
{
    // Asks the system tables, because a statement that names a missing column would fail.
    return session::DbScalar(mainDb,
                             QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='DAHUA_BIO_DVS' "
                                            "AND RDB$FIELD_NAME='LAST_UPD_ID' AND COALESCE(RDB$SYSTEM_FLAG,0)=0"),
                             {}, 0)
               .toInt()
           > 0;
}

std::optional<qint64> DahuaQueueMark(db::Session& mainDb)
{
    const bool made = session::DbScalar(mainDb,
                                        QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS "
                                                       "WHERE RDB$GENERATOR_NAME='GEN_DAHUA_AUTOSYNC_ID'"),
                                        {}, 0)
                          .toInt()
                      > 0;
    // GEN_ID on a generator that does not exist is an error, so its absence is reported as no
    // mark.
    if (!made)
        return std::nullopt;
    // A step of 0 reads the generator's current value without advancing it.
    return session::DbScalar(mainDb, QStringLiteral("SELECT GEN_ID(GEN_DAHUA_AUTOSYNC_ID, 0) FROM RDB$DATABASE"), {}, 0)
        .toLongLong();
}

void StoreDahuaLastUpdId(db::Session& mainDb, const QString& ip, const QString& port, qint64 mark)
{
    session::DbExec(mainDb, QStringLiteral("UPDATE DAHUA_BIO_DVS SET LAST_UPD_ID=:v WHERE IP=:ip AND PORT=:p"),
                    {{QStringLiteral("v"), mark}, {QStringLiteral("ip"), ip}, {QStringLiteral("p"), port.toInt()}});
}

QStringList DahuaSyncErrorLines(db::Session& mainDb, const QString& taskId)
{
    // Read unsorted and put in order here (by operation, then the name in the Russian order): the
    // server's sort under the Unicode collation cost half again the read itself.
    struct Failed {
        int operation;
        qint64 person;
        QString name;
    };
    QVector<Failed> failed;
    session::WithLinkHook([&] {
        // Emptied inside the lambda, so that running it again starts afresh instead of adding the
        // rows twice.
        failed.clear();
        // The left join keeps failures of people who have no row in fb_usr; their name comes out
        // empty.
        mainDb.queryEach(QStringLiteral("SELECT l.operation, l.uid, u.fio FROM dahua_logs l LEFT JOIN fb_usr u ON u.id=l.uid "
                                        "WHERE l.task_id=:t AND l.result=0"),
                         {{QStringLiteral("t"), taskId}}, [&](const db::Row& row) {
                             failed.push_back({row.value(0).toInt(), row.value(1).toLongLong(), row.value(2).toString()});
                             return true;
                         });
    });
    text::SortInRussianOrder(failed, [](const Failed& f) -> const QString& { return f.name; });
    // The order of the two sorts matters: this one is stable, so inside each operation the names
    // keep the order they were just given.
    std::stable_sort(failed.begin(), failed.end(), [](const Failed& a, const Failed& b) { return a.operation < b.operation; });
    QStringList out;
    out.reserve(failed.size());
    for (const Failed& f : failed) {
        QString kind;
        switch (f.operation) {
        case 1000: kind = QStringLiteral("пользователь"); break;
        case 1001: kind = QStringLiteral("ключ"); break;
        case 1002: kind = QStringLiteral("фото"); break;
        default: kind = QString::number(f.operation); break; // a kind the server added later: its number
        }
        // A failed photo of person 15 gives "фото;15;" followed by the name.
        out << kind + QLatin1Char(';') + QString::number(f.person) + QLatin1Char(';') + f.name;
    }
    return out;
}

bool WriteCp1251Lines(const QString& path, const QStringList& lines)
{
    // Truncate empties an existing file on opening, so its old content is gone even if the write
    // then fails.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += text::toCp1251(line) + "\r\n";
    // Counts as written only when every byte was taken and the flush went through, so a full disk
    // gives false.
    return f.write(bytes) == bytes.size() && f.flush();
}

// ---- slot -----------------------------------------------------------------------------------

void DahuaSyncSlot::setStatus(const QString& text)
{
    QMutexLocker l(&lock);
    status = text;
}

std::pair<QString, bool> DahuaSyncSlot::read() const
{
    // Both values are copied under one lock. The worker sets its last status before the flag, so a
    // reader that sees finished also has the final text.
    QMutexLocker l(&lock);
    return {status, finished};
}

// ---- worker ---------------------------------------------------------------------------------

DahuaSyncWorker::DahuaSyncWorker(DahuaSyncInput input, std::shared_ptr<DahuaSyncSlot> slot)
    : m_in(std::move(input)), m_slot(std::move(slot))
{
}

// Runs in the worker's thread and returns once the first command is started; from there the
// signals of m_wait drive the steps through the thread's event loop.
void DahuaSyncWorker::run()
{
    const TerminalFamily& family = TerminalFamily::dahua();
    if (m_in.countFrom) {
        try {
            // The worker opens its own session in its own thread and keeps it, as end() needs it
            // to store the mark.
            m_db = session::OpenWorkerSession(*m_in.countFrom);
            m_in.loadCount = CountFullSyncPersons(*m_db, m_in.controllerId);
        } catch (const std::exception& e) {
            qCWarning(lcBiometrics) << "people of" << m_in.controllerId << "not counted:" << e.what();
            m_slot->setStatus(QString::fromUtf8(e.what()));
            end(false);
            return;
        }
    }
    if (m_in.loadCount > 0)
        m_slot->setStatus(QStringLiteral("определяем емкость терминала"));
    // Checked before "clearall", so a terminal too small for the load keeps its present data. A
    // count equal to the capacity still passes.
    if (m_in.loadCount > kDahuaCapacity) {
        m_slot->setStatus(QStringLiteral("Емкость терминала (%1) меньше количества ключей предназначенных для загрузки (%2)")
                              .arg(kDahuaCapacity)
                              .arg(m_in.loadCount));
        end(false);
        return;
    }
    // One wait object serves both commands, and m_loading tells the handlers which of them a
    // signal belongs to. It is created only now, so end() has to allow for a null m_wait after the
    // earlier exits.
    m_wait = new TerminalTaskWait(family, this);
    connect(m_wait, &TerminalTaskWait::commandFailed, this, [this](const QString& text) {
        m_slot->setStatus(text);
        end(false);
    });
    connect(m_wait, &TerminalTaskWait::failed, this, [this](const QString& answer) {
        m_slot->setStatus(answer);
        end(false);
    });
    connect(m_wait, &TerminalTaskWait::timedOut, this, [this] {
        m_slot->setStatus(m_loading ? kLoadFailed : kTimedOut);
        end(false);
    });
    connect(m_wait, &TerminalTaskWait::notTask, this, [this](const QString& answer) {
        if (!m_loading) {
            startLoad(); // the clearing answered without a task: go straight on
            return;
        }
        // Leaving the stale "Начинаем загрузку" would hide why the load never started.
        m_slot->setStatus(QStringLiteral("Неожиданный ответ сервера: ") + answer);
        end(false);
    });
    // Success of the clearing only leads on to the load; success of the load still has its
    // counters checked in onLoaded.
    connect(m_wait, &TerminalTaskWait::succeeded, this, [this](const QString& params) {
        if (!m_loading)
            startLoad();
        else
            onLoaded(params);
    });
    connect(m_wait, &TerminalTaskWait::progressed, this, &DahuaSyncWorker::onProgress);
    m_slot->setStatus(QStringLiteral("Удаляем все данные из терминала"));
    // The key is read at each command: the keep-alive may renew it meanwhile.
    m_wait->start(TerminalCommandText(family, QStringLiteral("clearall"), m_in.ip, m_in.port,
                                      session::state().serverAccessKey()),
                  10000);
}

void DahuaSyncWorker::startLoad()
{
    // Set before the command starts, so that every signal from here on is taken as the load's.
    m_loading = true;
    // Emptied so that the first counters count as movement: onProgress turns away empty params
    // before it compares.
    m_lastParams.clear();
    m_slot->setStatus(QStringLiteral("Начинаем загрузку"));
    m_wait->start(TerminalCommandText(TerminalFamily::dahua(), QStringLiteral("fullsync"), m_in.ip, m_in.port,
                                      session::state().serverAccessKey(), m_in.controllerId),
                  10000);
}

void DahuaSyncWorker::onProgress(const QString& params)
{
    // Progress of the clearing carries nothing to show.
    if (!m_loading)
        return;
    const auto blocks = ParseLoadCounters(params);
    // Progress without readable counters ends the run as failed rather than leaving an old status
    // on view.
    if (params.isEmpty() || !blocks) {
        m_slot->setStatus(kBadParams);
        end(false);
        return;
    }
    m_slot->setStatus(DahuaCountersStatus(*blocks));
    // Only a change restarts the clock. A server that keeps repeating the same counters therefore
    // still runs into the time limit.
    if (params != m_lastParams) {
        m_lastParams = params;
        m_wait->restartClock(); // moving counters keep the load alive
    }
}

void DahuaSyncWorker::onLoaded(const QString& params)
{
    // Only params of exactly 36 characters are accepted as the final counters; any other length
    // ends the run as a failed load.
    if (params.size() != 36) {
        m_slot->setStatus(kLoadFailed);
        end(false);
        return;
    }
    const QList<LoadCounters> blocks = ParseLoadCounters(params).value_or(QList<LoadCounters>{});
    m_slot->setStatus(DahuaCountersStatus(blocks));
    int failed = 0;
    for (const LoadCounters& c : blocks)
        failed += c.failed;
    // A single failed record fails the whole terminal: failures of 0, 1 and 0 add up to 1, and the
    // mark is then not stored.
    end(failed == 0);
}

// The one exit of every path, and its order matters: result fields first, then the mark, then the
// session, then the finished flag, and the thread's loop last.
void DahuaSyncWorker::end(bool succeeded)
{
    if (m_wait) {
        m_wait->stop();
        // Only the load's task is kept, since its log holds the records that failed; a run that
        // ends during the clearing leaves the id empty.
        m_slot->taskId = m_loading ? m_wait->taskId() : QString();
    }
    m_slot->succeeded = succeeded;
    // A failed load leaves the old LAST_UPD_ID in place. An error while storing does not turn a
    // good load into a failed one: it travels separately in storeError.
    if (succeeded && m_db && m_in.storeMark) {
        try {
            StoreDahuaLastUpdId(*m_db, m_in.ip, m_in.port, *m_in.storeMark);
        } catch (const std::exception& e) {
            qCWarning(lcBiometrics) << "LAST_UPD_ID of" << m_in.ip << "not stored:" << e.what();
            m_slot->storeError = QString::fromUtf8(e.what());
        }
    }
    // Closed here so that the session ends in the thread that opened it.
    m_db.reset();
    {
        QMutexLocker l(&m_slot->lock);
        m_slot->finished = true;
    }
    // Leaving the event loop ends the thread, whose finished signal then deletes the worker.
    QThread::currentThread()->quit();
}

// ---- the run --------------------------------------------------------------------------------

DahuaFullSync::DahuaFullSync(db::Session& mainDb, QObject* parent) : QObject(parent), m_db(mainDb)
{
    m_watch.setInterval(100);
    connect(&m_watch, &QTimer::timeout, this, &DahuaFullSync::watch);
}

DahuaFullSync::~DahuaFullSync()
{
    for (Running& r : m_rows) {
        // Rows already collected have a null thread.
        if (!r.thread)
            continue;
        r.thread->wait(); // every worker ends: each wait has a time limit
        vessar::platform::TakeOver(r.thread);
        // Deleted only after the wait, because destroying a QThread that still runs aborts the
        // program.
        delete r.thread;
    }
}

void DahuaFullSync::start(const QList<DahuaSyncTerminal>& terminals)
{
    // Drops the rows without waiting for their threads, so a new run may start only after the
    // previous one has ended.
    m_rows.clear();
    m_hasColumn = DahuaLastUpdIdExists(m_db);
    // The mark is read before any terminal is cleared: changes queued while the load runs may be
    // missed by it, so they must stay above the terminal's LAST_UPD_ID.
    m_mark = m_hasColumn ? DahuaQueueMark(m_db) : std::nullopt;
    m_clock.start();
    m_running = true;
    for (int i = 0; i < terminals.size(); ++i) {
        Running r;
        r.terminal = terminals.at(i);
        r.slot = std::make_shared<DahuaSyncSlot>();
        r.thread = new QThread;
        // The 0 is only a starting count: countFrom is set, so the worker counts for itself. It
        // receives the connection parameters and not m_db, which stays with this thread.
        auto* worker = new DahuaSyncWorker({r.terminal.ip, r.terminal.port, r.terminal.controllerId, 0, m_db.params(),
                                            m_hasColumn ? m_mark : std::nullopt},
                                           r.slot);
        worker->moveToThread(r.thread);
        // The worker has no parent, as moveToThread requires, so this connection is what frees it;
        // Qt still carries out deferred deletions while a thread finishes.
        connect(r.thread, &QThread::finished, worker, &QObject::deleteLater);
        vessar::platform::MarkThreadEnd(*r.thread);
        r.thread->start();
        // Queued, so that run() executes in the worker's thread once its event loop is up; a
        // direct call would block this one.
        QMetaObject::invokeMethod(worker, "run", Qt::QueuedConnection);
        m_rows << r;
    }
    m_watch.start();
    // With nothing to load, the end is reported at once, from inside start(), so allFinished must
    // be connected beforehand.
    if (terminals.isEmpty())
        watch();
}

void DahuaFullSync::watch()
{
    int running = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        Running& r = m_rows[i];
        if (!r.thread)
            continue;
        const auto [status, finished] = r.slot->read();
        // Emits only on a change; a text that came and went between two looks is never shown.
        if (status != r.shown) {
            r.shown = status;
            emit statusChanged(i, status);
        }
        // A worker that has flagged its end may still be leaving its thread: it is collected at a
        // later look rather than waited for here, so the window never waits on a busy machine.
        if (finished && r.thread->isFinished())
            collect(i);
        else
            ++running;
    }
    if (running > 0)
        return;
    m_watch.stop();
    // Cleared before the signal, so a handler of allFinished already sees the run as over.
    m_running = false;
    // Whole seconds, rounded down: 125900 ms gives 125.
    emit allFinished(m_clock.elapsed() / 1000);
}

void DahuaFullSync::collect(int index)
{
    Running& r = m_rows[index];
    // Joining the thread is what allows the slot's fields to be read below without the lock.
    r.thread->wait();
    vessar::platform::TakeOver(r.thread);
    delete r.thread;
    // Marks the row as collected, so that watch() and the destructor pass over it.
    r.thread = nullptr;
    const bool ok = r.slot->succeeded;
    if (!r.slot->storeError.isEmpty())
        emit databaseError(r.slot->storeError);
    // The task id goes out only with a failure, where DahuaSyncErrorLines can list the failed
    // records by it. It is empty when the run ended before the load.
    emit terminalFinished(index, ok, ok ? QString() : r.slot->taskId);
}

} // namespace vessar::biometrics
