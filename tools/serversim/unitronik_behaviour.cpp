/*
 * Answers the raw panel lines of the simulated server. The constructor registers reply as the
 * handler, which records the line and builds the timed replies from the current mode, object list
 * and answer. Setters and reply share m_lock, so a change applies from the next line handled.
 */
#include "serversim/unitronik_behaviour.h"

#include <QMutexLocker>

namespace serversim {

namespace {
// The object {1, 0, "ППК-1", 2} becomes "1&&0&&ППК-1&&2||"; an empty list still gives the two "*"
// lines.
QStringList listLinesOf(const QList<UnitronikPanel::Object>& objects)
{
    QStringList lines{QStringLiteral("*")};
    for (const UnitronikPanel::Object& o : objects)
        lines << QStringLiteral("%1&&%2&&%3&&%4||").arg(o.id).arg(o.parent).arg(o.name).arg(o.tip);
    lines << QStringLiteral("*");
    return lines;
}
} // namespace

UnitronikPanel::UnitronikPanel(BehaviourHost& sim) : m_sim(sim)
{
    // Filled before registration, because lines may arrive as soon as the handler is known.
    m_listLines = listLinesOf(demoObjects());
    Behaviour b;
    b.panelLines = [this](const QString& line) { return reply(line); };
    m_registration = m_sim.registerBehaviour(std::move(b));
}

// The handler holds a plain this pointer and must be gone before the members are.
UnitronikPanel::~UnitronikPanel() { m_sim.unregisterBehaviour(m_registration); }

QList<UnitronikPanel::Object> UnitronikPanel::demoObjects()
{
    return {{1, 0, QStringLiteral("ППК-1"), 2},
            {2, 0, QStringLiteral("ППК-2"), 2},
            {11, 1, QStringLiteral("Дымовой датчик, холл"), 25},
            {12, 1, QStringLiteral("Ручной извещатель, холл"), 26},
            {21, 2, QStringLiteral("Дымовой датчик"), 25},
            {22, 2, QStringLiteral("Ручной извещатель"), 26},
            {26, 0, QStringLiteral("ППК-3 (склад)"), 2},
            {27, 26, QStringLiteral("Тепловой датчик, склад"), 25}};
}

void UnitronikPanel::setObjects(const QList<Object>& objects)
{
    QMutexLocker l(&m_lock);
    m_listLines = listLinesOf(objects);
}

// Shares m_listLines with setObjects, so the later call wins.
void UnitronikPanel::setListLines(const QStringList& lines)
{
    QMutexLocker l(&m_lock);
    m_listLines = lines;
}

void UnitronikPanel::setMode(Mode mode, const QString& firstLine)
{
    QMutexLocker l(&m_lock);
    m_mode = mode;
    m_firstLine = firstLine;
}

void UnitronikPanel::setAnswer(const QString& answer, int delayMs)
{
    QMutexLocker l(&m_lock);
    m_answer = answer;
    // Tells an answer set to empty, which sends nothing after "ok", from one never set, which gets
    // the built success answer.
    m_answerSet = true;
    m_answerDelayMs = delayMs;
}

QStringList UnitronikPanel::lines() const
{
    QMutexLocker l(&m_lock);
    return m_lines;
}

QList<LineReply> UnitronikPanel::reply(const QString& line)
{
    QMutexLocker l(&m_lock);
    // Recorded before the mode is looked at, so lines() also shows lines that met a scripted
    // failure.
    m_lines << line;
    if (m_mode == Mode::WrongFirstLine)
        return {{m_firstLine.toUtf8(), 0}};
    QList<LineReply> out{{QByteArrayLiteral("ok"), 0}};
    if (m_mode == Mode::OkThenSilence)
        return out;
    if (m_mode == Mode::DropAfterOk) {
        out.push_back({{}, 20, true});
        return out;
    }
    // Tested before the answer, so setAnswer does not affect list requests.
    if (line.startsWith(QLatin1String("unitronik|getdvs|"))) {
        for (const QString& l2 : m_listLines)
            out.push_back({l2.toUtf8(), 5});
    } else if (!m_answer.isEmpty()) {
        out.push_back({m_answer.toUtf8(), m_answerDelayMs});
    } else if (!m_answerSet) {
        // A panel that carried the command out: "@", the command's ten characters, result "00",
        // the addressed device (or a check byte for a command without one).
        const QString command = line.section(QLatin1Char('|'), 1, 1);
        // For "unitronik|0100040009001A" the first ten characters are "0100040009" and the tail is
        // "001A", giving "@010004000900001A". A command of ten characters or fewer has no tail and
        // gets "A5".
        const QString tail = command.size() > 10 ? command.mid(10) : QStringLiteral("A5");
        out.push_back({(QStringLiteral("@") + command.left(10) + QStringLiteral("00") + tail).toUtf8(), m_answerDelayMs});
    }
    return out;
}

} // namespace serversim
