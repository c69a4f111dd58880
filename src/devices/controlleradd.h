#pragma once
// Adding a controller: the checks of the typed address, the search run that waits for the
// server to find and register a network controller (search_ip, polled with gettask), the lists of
// GSM and CAN controllers the server knows, the GSM add on the plain command line (addgprs), the
// CAN add, and the second passage point of a two-point controller.
#include "platform/db/db.h"
#include "session/servercommands.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

class QTcpSocket;

namespace vessar::devices {

inline constexpr int kDefaultControllerPort = 7715;

// A port below 3000, or not a number, becomes 7715.
int AddPort(const QString& text);
// The index (0-3) of the first octet that is not a number in its range (the first 1-223, the
// others 0-255), or -1 when all four pass.
int FirstInvalidOctet(const QStringList& octets);
// All four octets read "255": the virtual controller.
bool IsBroadcastAddress(const QStringList& octets);
// The octets as typed, joined by ".".
QString TypedAddress(const QStringList& octets);
// The stored form of the address: IpToHex of the octets written without leading zeros.
QString AddressHex(const QStringList& octets);

// "select id from fb_dvs where nmode=1 and ip=:ip and port=:port": the controller already at this
// address, or empty. Throws DbError.
QString ControllerAtAddress(vessar::db::Session& session, const QString& ipHex, int port);

// Characters 3-6 none of "0B3C", "0B3D", "0BFC": the controller may run two passage points.
bool OffersTwoPointMode(const QString& id);

// The reader block of both points of a new two-point controller.
inline constexpr char kDefaultReaderBlock[] = "00000000010000000008000000000000";

// The second passage point of a controller that has taken the two-point mode: its row copied
// from the first point's (Data model of the add page), the first point's tpn set to 1; both in one
// transaction. Returns the second point's id, or empty when the first point has no row. Throws
// DbError (nothing written then).
QString MakeSecondPoint(vessar::db::Session& session, const QString& id, int port);

// "DELETE FROM fb_dvs WHERE id=:id": the row of a controller just found that failed to take the
// two-point mode goes again (the server is told with "filldevice" by the caller). Throws DbError.
void ForgetFoundController(vessar::db::Session& session, const QString& id);

// ---- The search run (the search window TForm3) ------------------------------------------------

// Timing of a search; tests shorten the real tick and keep the nominal one, so the limits hold as
// the operator meets them.
struct SearchTiming {
    int tickMs = 100;       // real interval of one pass
    int nominalTickMs = 100; // the time one pass counts for
    int pollEveryPasses = 10;
    int limitMs = 59000;
};
SearchTiming searchTiming();
void SetSearchTiming(const SearchTiming& timing);

enum class SearchEnd {
    Found,     // "done" from the task, or the virtual controller made
    Failed,    // the start was refused; `message` holds the text shown
    TimedOut,  // the limit passed (searchabort sent)
    Aborted,   // "Прервать поиск" (searchabort sent)
};

class ControllerSearchRun : public QObject {
    Q_OBJECT
public:
    explicit ControllerSearchRun(QObject* parent = nullptr);

    void start(const QString& address, int port);
    void abort() { m_abortMark = true; }
    bool isRunning() const { return m_active; }
    QString virtualId() const { return m_virtualId; }
    QString message() const { return m_message; }

signals:
    void elapsedChanged(int seconds, const QString& text); // "mm:ss"
    void stageChanged(const QString& text);
    void finished(vessar::devices::SearchEnd end);

private:
    void onStartReply(const vessar::session::jsonansw& reply);
    void onTick();
    void finish(SearchEnd end);

    SearchTiming m_timing;
    QTimer m_tick;
    QString m_taskId;
    QString m_virtualId;
    QString m_message;
    int m_passes = 0;
    bool m_active = false;
    bool m_abortMark = false;
    bool m_pollInFlight = false;
    quint64 m_generation = 0;
};

// The message of a search_ip reply that starts no task (empty for "task" with an id and for
// "virtual").
QString SearchStartRefusal(const vessar::session::jsonansw& reply);

// ---- GSM and CAN controllers the server knows (TForm41) ----------------------------------------

enum class ListMode { Gsm = 1, Can = 2 };

// The rows of a getgprs / getcan answer: lines of three "|" fields; other lines are skipped.
// An answer of 12 characters or less gives no rows ("0" means none; anything else is an error,
// told by ListAnswerError).
QVector<QStringList> ParseControllerList(const QString& answer);
// "Ошибка: " + error + answer for a short answer other than "0"; empty otherwise.
QString ListAnswerError(const vessar::session::jsonansw& reply);

// Timing of the GSM add: the wait for "added" after "ok".
struct GprsTiming {
    int connectMs = 5000;
    int addedLimitMs = 120000;
};
GprsTiming gprsTiming();
void SetGprsTiming(const GprsTiming& timing);

// The GSM add: one JSON line on a plain TCP connection to the server's command port, answered
// by the line {"answer":"ok"} and later by "added".
class GprsAddRun : public QObject {
    Q_OBJECT
public:
    enum class End {
        Added,
        NotOk,     // the first answer was not "ok" (its error told, see message())
        TimedOut,  // "Время ожидания истекло"
        Failed,    // "Ошибка"
    };
    explicit GprsAddRun(QObject* parent = nullptr);
    ~GprsAddRun() override;

    void start(const QString& host, quint16 port, const QString& id);
    QString message() const { return m_message; }

signals:
    void waiting();        // "ok" came: the progress of the wait starts
    void finished(vessar::devices::GprsAddRun::End end);

private:
    void onReadyRead();
    void onLine(const QByteArray& line);
    void finish(End end, const QString& message);

    QPointer<QTcpSocket> m_socket;
    QTimer m_limit;
    QByteArray m_buffer;
    bool m_okSeen = false;
    bool m_done = false;
    QString m_message;
};

// The addgprs / addcan JSON text.
QString AddListedControllerCommand(ListMode mode, const QString& id);
// The outcome of an addcan reply: empty when added, else the message shown.
QString CanAddRefusal(const vessar::session::jsonansw& reply);

} // namespace vessar::devices
