/*
 * Runs two kinds of server task, a broadcast search and a change of network settings, and checks
 * and converts the addresses they use. Each run's start sends its command through startTask and
 * keeps the task id; a timer then calls onTick, which polls with gettask every three nominal
 * seconds until an answer or the time limit ends the run. Answer lines pass through
 * BroadcastAnswerLine, and the search reports only controllers that are neither known, shown nor
 * already found. Both runs copy the shared timing when they start.
 */
#include "devices/networksearch.h"

#include "devices/log.h"
#include "platform/text/conversionerror.h"
#include "platform/text/network.h"
#include "session/servercommands.h"

namespace vessar::devices {

namespace {

BroadcastTiming& timingRef()
{
    static BroadcastTiming t;
    return t;
}

// An empty text passes, so the caller has to check the length beforehand.
bool isHex(const QString& s)
{
    for (const QChar c : s)
        if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            return false;
    return true;
}

// A part that is not a number counts as 0.
QVector<int> ipParts(const QString& text, bool* fourParts)
{
    // Empty parts are kept: "10.0.0." splits into four parts with the last one 0, which IsValidIp
    // refuses as an address but accepts as a mask.
    const QStringList parts = text.split(QLatin1Char('.'));
    *fourParts = parts.size() == 4;
    QVector<int> v;
    for (const QString& p : parts)
        v << p.trimmed().toInt();
    return v;
}

struct TaskStart {
    QString taskId;
    vessar::session::jsonansw reply;
};

// Sends a command that answers "task" and the task id; an empty id when it did not.
TaskStart startTask(const QString& command)
{
    // The whole reply is handed back with the id, because callers build their failure message from
    // its error and answer.
    TaskStart t;
    const auto sent = vessar::session::ExecServerCommand(command, false, QString(), t.reply, 0);
    if (sent == vessar::session::ExecResult::Sent && t.reply.error.isEmpty() && t.reply.answer == QLatin1String("task"))
        t.taskId = t.reply.params.trimmed();
    else if (sent == vessar::session::ExecResult::Offline && t.reply.error.isEmpty())
        t.reply.error = QStringLiteral("связь с сервером отсутствует");
    return t;
}

} // namespace

std::optional<BroadcastController> BroadcastAnswerLine(const QString& line)
{
    // The length check guarantees that every fixed position below exists; the last one read is 45,
    // counted from 0.
    if (line.size() < kBroadcastLineLength)
        return std::nullopt;
    BroadcastController c;
    c.id = line.mid(10, 12).toUpper();
    // Only the id needs this check; unreadable address fields surface as a ConversionError from
    // HexToIp.
    if (!isHex(c.id))
        return std::nullopt;
    try {
        c.ip = vessar::text::HexToIp(line.mid(22, 8));
        c.mask = vessar::text::HexToIp(line.mid(30, 8));
        c.gateway = vessar::text::HexToIp(line.mid(38, 8));
    } catch (const vessar::text::ConversionError&) {
        qCWarning(lcDevices) << "unreadable broadcast answer line" << line;
        return std::nullopt;
    }
    return c;
}

bool IsValidIp(const QString& text, bool maskMode)
{
    bool four = false;
    const QVector<int> p = ipParts(text, &four);
    if (!four)
        return false;
    const int firstMin = maskMode ? 0 : 1;
    const int fourthMin = maskMode ? 0 : 1;
    const int fourthMax = maskMode ? 255 : 254;
    // Indexing p[0] to p[3] relies on the four-part check above.
    return p[0] >= firstMin && p[0] <= 255 && p[1] >= 0 && p[1] <= 255 && p[2] >= 0 && p[2] <= 255 && p[3] >= fourthMin
        && p[3] <= fourthMax;
}

bool IsValidGsmIp(const QString& text)
{
    bool four = false;
    const QVector<int> p = ipParts(text, &four);
    if (!four)
        return false;
    return p[0] >= 1 && p[0] <= 255 && p[1] >= 0 && p[1] <= 255 && p[2] >= 0 && p[2] <= 255 && p[3] >= 1 && p[3] <= 255;
}

// An address that cannot be converted raises ConversionError, which NetworkChangeRun::start
// catches before anything is sent.
QString BroadcastChangeCommand(const QString& id, const QString& ip, const QString& mask, const QString& gateway)
{
    return QStringLiteral("broadcastchange|FD02021E22") + id + vessar::text::IpToHex(ip) + vessar::text::IpToHex(mask)
        + vessar::text::IpToHex(gateway) + QStringLiteral("|10");
}

BroadcastTiming broadcastTiming() { return timingRef(); }
// A run already started keeps its own copy, so a new timing takes effect from the next start.
void SetBroadcastTiming(const BroadcastTiming& timing) { timingRef() = timing; }

QSet<QString> KnownControllerIds(vessar::db::Session& session)
{
    QSet<QString> ids;
    const vessar::db::Result r = session.query(QStringLiteral("SELECT id FROM fb_dvs"));
    // Blanks around a stored id are removed, since the search compares these with the bare
    // 12-digit ids of the answers.
    for (int i = 0; i < r.size(); ++i)
        ids.insert(r.value(i, 0).toString().trimmed());
    return ids;
}

// ---- the search -------------------------------------------------------------------------------

BroadcastSearchRun::BroadcastSearchRun(QObject* parent) : QObject(parent)
{
    connect(&m_tick, &QTimer::timeout, this, &BroadcastSearchRun::onTick);
}

bool BroadcastSearchRun::start(const QSet<QString>& known, const QStringList& shownMacs)
{
    m_timing = broadcastTiming();
    m_known = known;
    m_shown = shownMacs;
    m_found.clear();
    m_message.clear();
    m_passes = 0;
    m_nextPoll = 0;
    const TaskStart t = startTask(QString::fromLatin1(kBroadcastFindCommand));
    if (t.taskId.isEmpty()) {
        m_message = QStringLiteral("Ошибка поиска: ") + t.reply.error + t.reply.answer;
        return false;
    }
    m_taskId = t.taskId;
    m_tick.start(m_timing.tickMs);
    // The first pass runs at once instead of after one tick. It polls the server and may emit
    // controllerFound before start returns, so receivers must be connected beforehand.
    onTick();
    return true;
}

void BroadcastSearchRun::take(const QString& params)
{
    for (const QString& line : params.split(QLatin1Char('|'))) {
        const std::optional<BroadcastController> c = BroadcastAnswerLine(line.trimmed());
        if (!c)
            break; // the controllers' list ends at the first short line
        // A later poll can bring a controller again, so m_found is searched too. m_known holds
        // bare ids while m_shown holds them as FormatMac writes them, hence the two forms in the
        // test below.
        const bool listed = std::any_of(m_found.cbegin(), m_found.cend(), [&](const BroadcastController& f) { return f.id == c->id; });
        if (m_known.contains(c->id) || m_shown.contains(vessar::text::FormatMac(c->id)) || listed)
            continue;
        // Stored before the signal, so a receiver that calls found() already sees the new
        // controller.
        m_found.append(*c);
        emit controllerFound(*c);
    }
}

void BroadcastSearchRun::onTick()
{
    // Time is counted in passes, not read from a clock: with a nominal 10 ms, pass 100 is second
    // 1. Shortening only the real tick therefore speeds up the whole run without changing its
    // schedule.
    const qint64 elapsedMs = qint64(m_passes++) * m_timing.nominalTickMs;
    const int seconds = static_cast<int>(elapsedMs / 1000);
    // The end is tested before the poll, so with 20 seconds the polls fall at 0, 3, 6 and so on up
    // to 18.
    if (seconds >= m_timing.searchSeconds) {
        m_tick.stop();
        emit finished();
        return;
    }
    if (seconds >= m_nextPoll) {
        m_nextPoll += 3;
        vessar::session::jsonansw reply;
        vessar::session::ExecServerCommand(QStringLiteral("gettask|") + m_taskId, false, QString(), reply, 0);
        if (reply.answer == QLatin1String("ok") && !reply.params.isEmpty())
            take(reply.params);
        // If the timer was stopped while the poll was being handled, no progress may follow the
        // end of the search.
        if (!m_tick.isActive())
            return;
    }
    emit progress(seconds);
}

// ---- the settings change ------------------------------------------------------------------------

NetworkChangeRun::NetworkChangeRun(QObject* parent) : QObject(parent)
{
    connect(&m_tick, &QTimer::timeout, this, &NetworkChangeRun::onTick);
}

bool NetworkChangeRun::start(const QString& id, const QString& ip, const QString& mask, const QString& gateway)
{
    m_timing = broadcastTiming();
    m_message.clear();
    m_passes = 0;
    // The first poll waits until second 1, unlike the search, which polls immediately.
    m_nextPoll = 1;
    QString command;
    try {
        command = BroadcastChangeCommand(id, ip, mask, gateway);
    } catch (const vessar::text::ConversionError& e) {
        qCWarning(lcDevices) << "network settings not convertible:" << e.what();
        m_message = QStringLiteral("Не удалось изменить сетевые настройки: неверный адрес");
        return false;
    }
    const TaskStart t = startTask(command);
    if (t.taskId.isEmpty()) {
        m_message = QStringLiteral("Не удалось изменить сетевые настройки: ") + t.reply.error + t.reply.answer;
        return false;
    }
    m_taskId = t.taskId;
    m_lastReply.clear();
    m_tick.start(m_timing.tickMs);
    return true;
}

void NetworkChangeRun::onTick()
{
    const qint64 elapsedMs = qint64(++m_passes) * m_timing.nominalTickMs;
    const int seconds = static_cast<int>(elapsedMs / 1000);
    if (seconds >= m_nextPoll) {
        m_nextPoll += 3;
        vessar::session::jsonansw reply;
        vessar::session::ExecServerCommand(QStringLiteral("gettask|") + m_taskId, false, QString(), reply, 0);
        // Kept so that the failure message can show what the server said last.
        m_lastReply = reply.error + reply.answer;
        if (reply.answer == QLatin1String("ok") && !reply.params.isEmpty()) {
            // The timer stops and the message is set before finished is emitted, so a receiver
            // finds the run idle and message() ready.
            m_tick.stop();
            // Only a reply of exactly 52 characters is read as a controller. Any other non-empty
            // "ok" reply still counts as success, but ends as ChangedUnknown and leaves m_answered
            // as it was.
            const std::optional<BroadcastController> c = reply.params.size() == kBroadcastLineLength
                ? BroadcastAnswerLine(reply.params)
                : std::nullopt;
            if (c) {
                m_answered = *c;
                m_message = QStringLiteral("Cетевые настройки успешно изменены.");
                emit finished(End::Changed);
            } else {
                m_message = QStringLiteral("Cетевые настройки успешно изменены. Обновите список доступных для добавления контроллеров.");
                emit finished(End::ChangedUnknown);
            }
            // Leaving here keeps the limit check below from emitting Failed after a success in the
            // same pass.
            return;
        }
    }
    // With a limit of 9 this first holds at second 10. The polls fall at 1, 4, 7 and 10, so the
    // last one is made in the very pass that gives up, and its answer still wins.
    if (seconds > m_timing.changeLimitSeconds) {
        m_tick.stop();
        m_message = QStringLiteral("Не удалось изменить сетевые настройки: ") + m_lastReply;
        emit finished(End::Failed);
    }
}

} // namespace vessar::devices
