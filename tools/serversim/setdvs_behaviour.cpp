/*
 * Answers the two commands on the server thread while scripting calls arrive from other threads;
 * the outcome and the records they share are guarded by one mutex. A setdvs request passes the
 * parameter check, then the link query, then the recording, and ends as a task started on the
 * host. A settdf request is answered at once, without a task or the database.
 */
#include "serversim/setdvs_behaviour.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace serversim {

namespace {

QString param(const QJsonObject& o, int n) { return o.value(QStringLiteral("param%1").arg(n)).toString(); }

bool isHex(const QString& s)
{
    // An empty text matches too, so absent parameters get through here and the length check
    // decides on them; lower-case digits are refused.
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]*$"));
    return re.match(s).hasMatch();
}

} // namespace

SetdvsBehaviour::SetdvsBehaviour(BehaviourHost& sim, const vessar::db::ConnectionParams& database)
    : m_sim(sim), m_params(database)
{
}

SetdvsBehaviour::~SetdvsBehaviour() = default;

QStringList SetdvsBehaviour::commands() { return {QStringLiteral("setdvs"), QStringLiteral("settdf")}; }

void SetdvsBehaviour::setOutcome(End end, const QString& code)
{
    QMutexLocker l(&m_lock);
    m_end = end;
    m_code = code;
}

void SetdvsBehaviour::setSettdfRefused(bool on)
{
    QMutexLocker l(&m_lock);
    m_settdfRefused = on;
}

QStringList SetdvsBehaviour::blocks(const QString& id) const
{
    QMutexLocker l(&m_lock);
    // An unknown id gives an empty list.
    return m_blocks.value(id);
}

QStringList SetdvsBehaviour::fireLinksSeen(const QString& id) const
{
    QMutexLocker l(&m_lock);
    return m_links.value(id);
}

QStringList SetdvsBehaviour::settdfSeen() const
{
    QMutexLocker l(&m_lock);
    return m_settdf;
}

bool SetdvsBehaviour::ParamsWellFormed(const QStringList& p)
{
    if (p.size() != 7)
        return false;
    for (const QString& s : p)
        if (!isHex(s))
            return false;
    const auto oneOf = [](const QString& s, std::initializer_list<int> sizes) {
        for (int n : sizes)
            if (s.size() == n)
                return true;
        return false;
    };
    // Lengths count hexadecimal digits, two to a byte: 12 digits are 6 bytes. The fourth parameter
    // must be empty, and the last three may be.
    return p[0].size() == 12 && p[1].size() == 20 && p[2].size() == 76 && p[3].isEmpty() && oneOf(p[4], {0, 32})
        && oneOf(p[5], {0, 36, 14}) && oneOf(p[6], {0, 8});
}

Reply SetdvsBehaviour::handle(const QString& command, const QJsonObject& request)
{
    if (command == QLatin1String("settdf")) {
        QMutexLocker l(&m_lock);
        // Recorded before the outcome is chosen, so refused commands show up as well; "0A" and "3"
        // become "0A|3".
        m_settdf << param(request, 1) + QLatin1Char('|') + param(request, 2);
        return m_settdfRefused ? Reply::fail(QStringLiteral("controller not found")) : Reply::ok(QStringLiteral("ok"));
    }
    QStringList params;
    for (int n = 1; n <= 7; ++n)
        params << param(request, n);
    if (!ParamsWellFormed(params))
        return Reply::fail(QStringLiteral("invalid parameters"));
    // Taking the id out leaves six entries, so index 0 of the stored blocks is param2.
    const QString id = params.takeFirst();
    QStringList links;
    // Created by the first well-formed setdvs, and used without the mutex because only the server
    // thread touches it.
    if (!m_db)
        m_db = std::make_unique<DatabaseLink>(m_params);
    m_db->run([&](vessar::db::Session& db) {
        // Emptied inside the callback, so running it again could not double the links.
        links.clear();
        const vessar::db::Result r =
            db.query(QStringLiteral("select cdvs from fb_fal where mdvs=:m order by cdvs"), {{QStringLiteral("m"), id}});
        for (int i = 0; i < r.size(); ++i)
            links << r.value(i, 0).toString();
    });
    TaskScript script;
    {
        // The mutex is held only for the records and the outcome, not during the query above or
        // the call into the host below.
        QMutexLocker l(&m_lock);
        m_links.insert(id, links);
        switch (m_end) {
        case End::Success:
            // Kept when the task starts, not when it finishes; a failing or endless task leaves
            // the earlier blocks in place, though its links are already replaced.
            m_blocks.insert(id, params);
            script = TaskScript::success({QStringLiteral("process")});
            break;
        case End::Error: script = TaskScript::failure({QStringLiteral("process")}, m_code); break;
        case End::Never: script = TaskScript::never(); break;
        }
    }
    return Reply::ok(QStringLiteral("task"), QStringList{m_sim.startTask(QStringLiteral("setdvs"), script)});
}

} // namespace serversim
