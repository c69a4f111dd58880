/*
 * Turns a typed address or a listed id into a registered controller, through JSON commands to the
 * server and rows in fb_dvs. The address helpers check the four octets and convert them to the
 * stored form. ControllerSearchRun sends search_ip, then counts timer passes and polls gettask
 * until the task is done, the limit passes or the operator aborts. GprsAddRun instead holds one
 * TCP connection open and reads its answer lines. In both, start() resets the member state that
 * the later callbacks share, and finish() is the one way out. MakeSecondPoint writes the partner
 * row of a two-point controller.
 */
#include "devices/controlleradd.h"

#include "devices/controllers.h"
#include "devices/log.h"
#include "platform/text/conversionerror.h"
#include "platform/text/network.h"
#include "session/sessionstate.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QTcpSocket>

namespace vessar::devices {

namespace {

// One instance for the whole process, built on first use; searchTiming() hands out copies of it
// and SetSearchTiming() overwrites it.
SearchTiming& searchTimingRef()
{
    static SearchTiming t;
    return t;
}

GprsTiming& gprsTimingRef()
{
    static GprsTiming t;
    return t;
}

QString accessKey() { return vessar::session::state().serverAccessKey(); }
QString serverHost() { return vessar::session::state().serverHost(); }
quint16 serverPort() { return vessar::session::state().serverPort(); }

QString commandText(const QString& command, const QStringList& params = {})
{
    vessar::session::JsonMembers m{{QStringLiteral("command"), command}};
    for (int i = 0; i < params.size(); ++i)
        m.append({QStringLiteral("param%1").arg(i + 1), params.at(i)});
    m.append({QStringLiteral("accesskey"), accessKey()});
    return vessar::session::MakeJsonObjectText(m);
}

} // namespace

int AddPort(const QString& text)
{
    bool ok = false;
    // toInt must accept the whole trimmed text: " 8000 " gives 8000, while "8000x" clears ok and
    // falls back to the default.
    const int port = text.trimmed().toInt(&ok);
    return ok && port >= 3000 ? port : kDefaultControllerPort;
}

int FirstInvalidOctet(const QStringList& octets)
{
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // value(i) gives an empty string past the end of the list, and that fails toInt. A short
        // list such as {"10", "0"} is thus reported at index 2 instead of being read out of
        // bounds.
        const int v = octets.value(i).trimmed().toInt(&ok);
        const bool inRange = i == 0 ? (v >= 1 && v <= 223) : (v >= 0 && v <= 255);
        if (!ok || !inRange)
            return i;
    }
    return -1;
}

bool IsBroadcastAddress(const QStringList& octets)
{
    if (octets.size() != 4)
        return false;
    // The comparison is on text, not on numbers: " 255 " matches after trimming, but "0255" does
    // not.
    for (const QString& o : octets)
        if (o.trimmed() != QLatin1String("255"))
            return false;
    return true;
}

QString TypedAddress(const QStringList& octets) { return octets.join(QLatin1Char('.')); }

QString AddressHex(const QStringList& octets)
{
    QStringList plain;
    for (const QString& o : octets)
        plain << QString::number(o.trimmed().toInt());
    return vessar::text::IpToHex(plain.join(QLatin1Char('.')));
}

QString ControllerAtAddress(vessar::db::Session& session, const QString& ipHex, int port)
{
    // The ip column is compared with the hex form, so pass the result of AddressHex and not the
    // typed address. Rows with another nmode are not seen, even at the same address and port.
    return session.scalar(QStringLiteral("select id from fb_dvs where nmode=1 and ip=:ip and port=:port"),
                          {{"ip", ipHex}, {"port", port}})
        .toString()
        .trimmed();
}

void ForgetFoundController(vessar::db::Session& session, const QString& id)
{
    session.exec(QStringLiteral("DELETE FROM fb_dvs WHERE id=:id"), {{"id", id}});
}

bool OffersTwoPointMode(const QString& id)
{
    // Positions 2 to 5 counted from zero: "000B3C112233" gives "0B3C" and so false. An id too
    // short to hold a model matches none of the three and returns true.
    const QString model = id.mid(2, 4);
    return model != QLatin1String("0B3C") && model != QLatin1String("0B3D") && model != QLatin1String("0BFC");
}

QString MakeSecondPoint(vessar::db::Session& session, const QString& id, int port)
{
    // The first point's settings are read before the transaction opens; with no such row the
    // function leaves without having written anything.
    const vessar::db::Result r = session.query(
        QStringLiteral("select stat,vtype,vor,vbt,vgk,vbk,wint,vti,vto,vtc,remote,nmode,ip from fb_dvs where id=:v0"), {{"v0", id}});
    if (r.isEmpty())
        return {};
    // The id read as one number plus one: a first point ending in FF gets a second point of twelve
    // digits too, and the partner rule of deletion and replacement finds it again.
    const QString second = SecondPointId(id);
    // Without a second id there is nothing to insert, and the first point must not be marked tpn=1
    // for a partner that does not exist.
    if (second.isEmpty())
        return {};
    const QString rfid = QString::fromLatin1(kDefaultReaderBlock);
    // The insert and the update belong together: a second point without tpn=1 on the first, or the
    // reverse, would break the pairing that PartnerPointId relies on.
    vessar::db::Transaction tx(session);
    // Settings, address and nmode are copied from the first point, while the port comes from the
    // argument. The new row starts with tpn=2, zero for last_upd_id and last_evn_id, and a name
    // made of "dev_" and its id. Columns and values are matched by position, so a new column needs
    // its value at the same place in the second list.
    session.exec(QStringLiteral("INSERT INTO fb_dvs (id,name,stat,vtype,vor,vgk,vbk,vti,vto,vtc,vbt,last_upd_id,wint,last_evn_id,vsd,flag1,"
                                "flag2,ip,remote,cfr_b,cfr_t,cfr_t1,cfr_t2,cfr_a1,cfr_a2,vot,falarm,flag9,tpn,nmode,rfid,port) VALUES "
                                "(:id,:name,:stat,:vtype,:vor,:vgk,:vbk,:vti,:vto,:vtc,:vbt,0,:wint,0,1,0,0,:ip,:rem,0,0,0,0,0,0,0,0,0,2,"
                                ":nmode,:rfid,:port)"),
                 {{"id", second},
                  {"name", QStringLiteral("dev_") + second},
                  {"stat", r.value(0, "STAT")},
                  {"vtype", r.value(0, "VTYPE")},
                  {"vor", r.value(0, "VOR")},
                  {"vgk", r.value(0, "VGK")},
                  {"vbk", r.value(0, "VBK")},
                  {"vti", r.value(0, "VTI")},
                  {"vto", r.value(0, "VTO")},
                  {"vtc", r.value(0, "VTC")},
                  {"vbt", r.value(0, "VBT")},
                  {"wint", r.value(0, "WINT")},
                  {"ip", r.value(0, "IP")},
                  {"rem", r.value(0, "REMOTE")},
                  {"nmode", r.value(0, "NMODE")},
                  {"rfid", rfid},
                  {"port", port}});
    // tpn=1 marks the first point and tpn=2 the second; deletion uses that number to decide
    // whether the partner id lies one above or one below. Both points get the same reader block.
    session.exec(QStringLiteral("UPDATE fb_dvs SET tpn=1,rfid=:rfid WHERE id=:id"), {{"rfid", rfid}, {"id", id}});
    tx.commit();
    return second;
}

// ---- the search run ---------------------------------------------------------------------------

SearchTiming searchTiming() { return searchTimingRef(); }
// A run copies the timing in start(), so a change made here reaches the next search and not one
// already under way.
void SetSearchTiming(const SearchTiming& timing) { searchTimingRef() = timing; }

// The order of the checks matters. An error text wins over whatever the answer says, and "virtual"
// is accepted before the task id is tested, since it starts no task. For "task" a blank id is
// refused, because gettask would have nothing to ask about.
QString SearchStartRefusal(const vessar::session::jsonansw& reply)
{
    if (!reply.error.isEmpty())
        return QStringLiteral("Ошибка: ") + reply.error + reply.answer;
    if (reply.answer == QLatin1String("search in progress"))
        return QStringLiteral("Ошибка: в данный момент уже осуществляется поиск");
    if (reply.answer == QLatin1String("virtual"))
        return {};
    if (reply.answer != QLatin1String("task"))
        return QStringLiteral("Ошибка: ") + reply.error + reply.answer;
    if (reply.params.trimmed().isEmpty())
        return QStringLiteral("Ошибка: не получен ID задачи");
    return {};
}

// The timer repeats, but it is started only in onStartReply, once the server has given a task id.
ControllerSearchRun::ControllerSearchRun(QObject* parent) : QObject(parent)
{
    connect(&m_tick, &QTimer::timeout, this, &ControllerSearchRun::onTick);
}

// Sends the search command and returns at once; the outcome comes through finished(). The time
// limit does not cover the wait for this first reply, because passes are counted only after the
// task is accepted.
void ControllerSearchRun::start(const QString& address, int port)
{
    m_timing = searchTiming();
    // A new number makes replies belonging to an earlier search recognisable as stale; each
    // callback keeps the number it was sent under.
    ++m_generation;
    m_taskId.clear();
    m_virtualId.clear();
    m_message.clear();
    m_passes = 0;
    m_abortMark = false;
    m_pollInFlight = false;
    m_active = true;
    emit elapsedChanged(0, QStringLiteral("00:00"));
    const quint64 gen = m_generation;
    vessar::session::jsonrequestAsync(this, serverHost(), serverPort(),
                                      commandText(QStringLiteral("search_ip"), {address, QString::number(port)}), false,
                                      [this, gen](const vessar::session::jsonansw& reply) {
                                          // A reply is used only if its run is still the current
                                          // one and has not ended, otherwise an old answer could
                                          // set the task id of a newer search.
                                          if (gen == m_generation && m_active)
                                              onStartReply(reply);
                                      });
}

void ControllerSearchRun::onStartReply(const vessar::session::jsonansw& reply)
{
    const QString refusal = SearchStartRefusal(reply);
    if (!refusal.isEmpty()) {
        m_message = refusal;
        finish(SearchEnd::Failed);
        return;
    }
    // The virtual controller is ready at once: params carries its id rather than a task id, so the
    // run ends as Found without a single timer pass.
    if (reply.answer == QLatin1String("virtual")) {
        m_virtualId = reply.params.trimmed();
        finish(SearchEnd::Found);
        return;
    }
    m_taskId = reply.params.trimmed();
    m_tick.start(m_timing.tickMs);
}

void ControllerSearchRun::onTick()
{
    ++m_passes;
    // Time is counted in passes, not read from a clock. With the default 100 ms, pass 125 stands
    // for 12500 ms and is shown as "00:12", and the limit of 59000 ms is reached on pass 590.
    const qint64 elapsedMs = qint64(m_passes) * m_timing.nominalTickMs;
    const int seconds = static_cast<int>(elapsedMs / 1000);
    emit elapsedChanged(seconds, QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0')));
    // abort() only sets a mark, and this is where it takes effect, on the next pass. An abort
    // requested before the start reply therefore waits until the task has been accepted.
    if (m_abortMark || elapsedMs >= m_timing.limitMs) {
        // A search that ran out of time is stopped at the server too, or the server could still
        // add the controller after the operator was told it was not found.
        vessar::session::jsonrequestAsync(this, serverHost(), serverPort(), commandText(QStringLiteral("searchabort")), false,
                                          [](const vessar::session::jsonansw&) {});
        // The mark decides first, so an abort that falls on the very pass of the limit is reported
        // as Aborted.
        finish(m_abortMark ? SearchEnd::Aborted : SearchEnd::TimedOut);
        return;
    }
    // With the defaults a poll goes out on passes 10, 20, 30 and so on, about once a second. A
    // slow reply holds back the next poll instead of letting requests pile up, and qMax keeps a
    // setting of 0 from dividing by zero.
    if (m_passes % qMax(1, m_timing.pollEveryPasses) != 0 || m_pollInFlight)
        return;
    m_pollInFlight = true;
    const quint64 gen = m_generation;
    vessar::session::jsonrequestAsync(this, serverHost(), serverPort(), commandText(QStringLiteral("gettask"), {m_taskId}), false,
                                      [this, gen](const vessar::session::jsonansw& reply) {
                                          if (gen != m_generation || !m_active)
                                              return;
                                          // Cleared only after the generation check, so a stale
                                          // reply cannot release the flag while a newer run has
                                          // its own poll pending.
                                          m_pollInFlight = false;
                                          // "clearing" only updates the text shown. An answer
                                          // other than these two, or an error, changes nothing,
                                          // and the search goes on to the next poll or to the
                                          // limit.
                                          if (reply.answer == QLatin1String("clearing"))
                                              emit stageChanged(QStringLiteral("Контроллер обнаружен.\r\nВыполняется полная очистка памяти..."));
                                          else if (reply.answer == QLatin1String("done"))
                                              finish(SearchEnd::Found);
                                      });
}

// State is settled before the signal goes out, so a slot connected to finished() finds isRunning()
// false and may call start() again. Raising the generation cuts off replies still on their way.
void ControllerSearchRun::finish(SearchEnd end)
{
    m_tick.stop();
    m_active = false;
    ++m_generation;
    emit finished(end);
}

// ---- GSM and CAN lists ------------------------------------------------------------------------

QVector<QStringList> ParseControllerList(const QString& answer)
{
    QVector<QStringList> rows;
    // The same limit of 12 characters as in ListAnswerError, which words the short answers; change
    // the two together.
    if (answer.size() <= 12)
        return rows;
    // Splitting on runs of line ends accepts both "\r\n" and "\n". Empty fields within a line are
    // kept, so "a||c" counts as three fields and stays, while "a|b" is dropped.
    for (const QString& line : answer.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() == 3)
            rows.append(f);
    }
    return rows;
}

QString ListAnswerError(const vessar::session::jsonansw& reply)
{
    // An empty answer is short and not "0", so a request that failed without an answer still gets
    // its error text shown.
    if (reply.answer.size() > 12 || reply.answer == QLatin1String("0"))
        return {};
    return QStringLiteral("Ошибка: ") + reply.error + reply.answer;
}

GprsTiming gprsTiming() { return gprsTimingRef(); }
void SetGprsTiming(const GprsTiming& timing) { gprsTimingRef() = timing; }

QString AddListedControllerCommand(ListMode mode, const QString& id)
{
    return commandText(mode == ListMode::Gsm ? QStringLiteral("addgprs") : QStringLiteral("addcan"), {id, QStringLiteral("119000")});
}

// An error text comes first, then an empty answer. Another word than "added" is returned as the
// server sent it, without the error prefix.
QString CanAddRefusal(const vessar::session::jsonansw& reply)
{
    if (!reply.error.isEmpty())
        return QStringLiteral("Ошибка: ") + reply.error;
    if (reply.answer.isEmpty())
        return QStringLiteral("Ошибка: пустой ответ");
    if (reply.answer != QLatin1String("added"))
        return reply.answer;
    return {};
}

GprsAddRun::GprsAddRun(QObject* parent) : QObject(parent)
{
    // One single-shot timer serves both waits in turn: first for "ok", then for "added". m_okSeen
    // tells which one ran out, and only the second is reported as TimedOut.
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        finish(m_okSeen ? End::TimedOut : End::Failed, m_okSeen ? QStringLiteral("Время ожидания истекло") : QStringLiteral("Ошибка"));
    });
}

// The socket is a child object, and QObject deletes children only after this class's members are
// gone, so the connection is dropped here while they still exist.
GprsAddRun::~GprsAddRun()
{
    if (m_socket)
        m_socket->abort();
}

void GprsAddRun::start(const QString& host, quint16 port, const QString& id)
{
    m_done = false;
    m_okSeen = false;
    m_buffer.clear();
    m_message.clear();
    auto* s = new QTcpSocket(this);
    m_socket = s;
    // The command can be written only once the connection stands; the line end closes it as one
    // command line.
    connect(s, &QTcpSocket::connected, this, [this, s, id] {
        s->write(AddListedControllerCommand(ListMode::Gsm, id).toUtf8() + "\r\n");
    });
    connect(s, &QTcpSocket::readyRead, this, &GprsAddRun::onReadyRead);
    connect(s, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // The server closing the line after its last answer is no failure once that answer came.
        if (!m_done && e != QAbstractSocket::RemoteHostClosedError) {
            qCWarning(lcDevices) << "addgprs line failed:" << (m_socket ? m_socket->errorString() : QString());
            finish(End::Failed, QStringLiteral("Ошибка"));
        }
    });
    // Also catches the close that the error handler passes over: if the server hangs up before a
    // result, the run ends here as Failed instead of waiting for the timer.
    connect(s, &QTcpSocket::disconnected, this, [this] {
        if (!m_done)
            finish(End::Failed, QStringLiteral("Ошибка"));
    });
    // Started before connecting, so this one limit covers the connection, the sending and the
    // first answer.
    m_limit.start(gprsTiming().connectMs);
    s->connectToHost(host, port);
}

void GprsAddRun::onReadyRead()
{
    if (!m_socket)
        return;
    // TCP keeps no line boundaries. If "ok" arrives together with "add" and the next read brings
    // "ed\r\n", the unfinished part waits in m_buffer until its line end comes.
    m_buffer += m_socket->readAll();
    // m_done is tested on each turn because onLine may finish the run, and lines after the result
    // must not be handled.
    for (qsizetype nl = m_buffer.indexOf('\n'); nl >= 0 && !m_done; nl = m_buffer.indexOf('\n')) {
        QByteArray line = m_buffer.left(nl);
        m_buffer.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        onLine(line.trimmed());
    }
}

void GprsAddRun::onLine(const QByteArray& line)
{
    // The first line has to be a JSON object. A blank or malformed line fails the run here,
    // whereas blank lines after "ok" are skipped.
    if (!m_okSeen) {
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            finish(End::Failed, QStringLiteral("Ошибка"));
            return;
        }
        const QJsonObject o = doc.object();
        const QString answer = o.value(QLatin1String("answer")).toString();
        if (answer != QLatin1String("ok")) {
            // A refusal is told with what the server said, never passed over in silence.
            finish(End::NotOk, QStringLiteral("Ошибка: ") + o.value(QLatin1String("error")).toString() + answer);
            return;
        }
        m_okSeen = true;
        // Restarting the running timer replaces what is left of the connect limit with the longer
        // wait for "added".
        m_limit.start(gprsTiming().addedLimitMs);
        emit waiting();
        return;
    }
    if (line.isEmpty())
        return;
    // The second answer may be the bare word or a JSON object with an "answer" member; either way
    // only "added" counts as success.
    QString word = QString::fromUtf8(line);
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    if (doc.isObject())
        word = doc.object().value(QLatin1String("answer")).toString();
    if (word == QLatin1String("added"))
        finish(End::Added, {});
    else
        finish(End::Failed, QStringLiteral("Ошибка"));
}

void GprsAddRun::finish(End end, const QString& message)
{
    // The timer, the socket signals and an answer line can each end the run; the first one wins
    // and finished() is emitted once.
    if (m_done)
        return;
    m_done = true;
    m_limit.stop();
    m_message = message;
    if (m_socket) {
        // Disconnected before abort(), or closing the socket would call back into this object.
        // deleteLater is needed because finish() may be running inside one of the socket's own
        // signals.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    emit finished(end);
}

} // namespace vessar::devices
