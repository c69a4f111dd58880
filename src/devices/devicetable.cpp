/*
 * Turns fb_dvs records into the text cells of the devices grid, fills the choice lists of the
 * property pages, and finds controllers by part of their name or id. Table rows and search hits go
 * through the same ControllerVisible check and the same in-memory Russian sort, so both follow one
 * rule for what is shown and in which order; the choice lists are sorted by the server instead.
 * ControllerSearch runs no query itself: it takes a finished list of ids through setHits and then
 * only moves an index over it.
 */
#include "devices/devicetable.h"

#include "platform/db/russianorder.h"
#include "platform/text/network.h"
#include "platform/text/russiancompare.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <algorithm>
#include <array>

using vessar::db::Params;
using vessar::db::Result;
using vessar::db::Session;
using vessar::session::DbQuery;

namespace vessar::devices {

QStringList DeviceTableHeaders()
{
    // The list is filled with empty texts first because h[ColInputs] and the others assign to
    // existing elements; indexing past the end would be invalid.
    QStringList h;
    for (int i = 0; i < kDeviceTableColumns; ++i)
        h << QString();
    h[ColMac] = QStringLiteral("MAC адрес");
    h[ColName] = QStringLiteral("Наименование");
    h[ColState] = QStringLiteral("Режим");
    h[ColInputs] = QStringLiteral("Тревожный шлейф");
    return h;
}

bool DeviceTableColumnHidden(int col) { return (col >= 4 && col <= 41) || (col >= 43 && col <= 48); }

bool ControllerVisible(const QString& id)
{
    if (!vessar::session::DeviceAllowed(id))
        return false;
    // List 0 is the one that governs seeing a controller. It is consulted for operator type 3
    // only; other types pass once DeviceAllowed agrees.
    return vessar::session::state().operatorType() != 3 || !vessar::session::ObserverDenied(0, id);
}

namespace {

// The settings are mostly small numbers: their texts are made once and shared by every row.
QString numberText(qint64 v)
{
    // Slot i holds the text of i - 1, so the table covers -1 to 255: 0 is read from slot 1, 255
    // from slot 256, and 256 is converted afresh.
    static const std::array<QString, 257> small = [] {
        std::array<QString, 257> t;
        for (int i = 0; i < int(t.size()); ++i)
            t[size_t(i)] = QString::number(i - 1);
        return t;
    }();
    return v >= -1 && v < qint64(small.size()) - 1 ? small[size_t(v + 1)] : QString::number(v);
}

} // namespace

// A cell's position is its column number, so the order here is a contract with the readers of the
// grid. The first line fills columns 0-3, the long block the 38 columns 4-41, then come 42 and 43,
// and the last five values fill 44-48. A field added or dropped in between shifts all that follow.
QStringList DeviceRowCells(const DvsRow& d)
{
    QStringList c;
    c.reserve(kDeviceTableColumns);
    auto n = numberText;
    c << QString() << vessar::text::FormatMac(d.id) << d.name << ControllerStateText(d.stat);
    // The settings the property pages read, in the order they expect them.
    c << n(d.vtype) << n(d.vor) << n(d.vgk) << n(d.vbk) << n(d.vti) << n(d.vto) << n(d.vtc) << n(d.vbt) << n(d.vsd)
      << n(d.wint) << d.ip << n(d.flag1) << n(d.flag2) << n(d.flag3) << n(d.flag5) << n(d.cfr_b) << n(d.cfr_t)
      << n(d.cfr_T1) << n(d.cfr_T2) << n(d.cfr_A1) << n(d.cfr_A2) << n(d.vot) << n(d.flag6) << n(d.flag7)
      << n(d.flag8) << n(d.falarm) << n(d.flag9) << n(d.tpn) << d.rfid << n(d.nmode) << n(d.hst_o) << n(d.hst_c)
      << n(d.hst_u) << n(d.thr) << n(d.tdf) << n(d.cfr_port) << d.temp_sens << n(d.mmacoff);
    c << QString() << QString(); // 42 inputs (the poll writes them), 43 unused
    c << d.asec << n(d.cfr_b2) << n(d.cfr_td) << n(d.cfr_td2) << n(d.cfr_port2);
    return c;
}

QVector<QStringList> LoadDeviceTableRows(Session& session)
{
    // The rows read decide the grid's size, so a controller added meanwhile is never cut off.
    // The names are put in the Russian order here: the server's sort of the whole rows under the
    // Unicode collation cost more than the read itself.
    const QVector<DvsRow> all = DvsRowsFromResult(DbQuery(session, QStringLiteral("SELECT * FROM fb_dvs")));
    // Sorting moves pointers instead of whole records. They point into `all`, which must therefore
    // stay alive and unchanged until the cells are built.
    std::vector<const DvsRow*> shown;
    shown.reserve(size_t(all.size()));
    for (const DvsRow& d : all)
        if (ControllerVisible(d.id))
            shown.push_back(&d);
    vessar::text::SortInRussianOrder(shown, [](const DvsRow* d) -> const QString& { return d->name; });
    QVector<QStringList> rows;
    rows.reserve(qsizetype(shown.size()));
    for (const DvsRow* d : shown)
        rows << DeviceRowCells(*d);
    return rows;
}

QString DeviceFooterText(int shown)
{
    return QStringLiteral("<P align=\"right\">Показано контроллеров: <b>%1</b></p>").arg(shown);
}

namespace {

ChoiceList loadChoices(Session& session, const QString& sql, const QString& none, bool withServer)
{
    // Both lists start with the "none" entry and grow together in the loop, which keeps names and
    // ids aligned by position.
    ChoiceList list{{none}, {QStringLiteral("0")}};
    const Result r = DbQuery(session, sql);
    for (int i = 0; i < r.size(); ++i) {
        const QString name = r.value(i, 1).toString();
        // Both values go into one arg() call, so a "%1" inside a server name stays as it is and is
        // not replaced by the camera name. Column 2 is read only here, so withServer needs a query
        // that selects a third column.
        list.names << (withServer ? QStringLiteral("[%1] %2").arg(r.value(i, 2).toString(), name) : name);
        list.ids << r.value(i, 0).toString();
    }
    return list;
}

} // namespace

ChoiceList LoadLiniaCameraList(Session& session)
{
    return loadChoices(session, QStringLiteral("SELECT id,name FROM linia_cams ORDER by %1").arg(vessar::db::RussianOrder(QStringLiteral("name"))),
                       QStringLiteral("не назначена"), false);
}

ChoiceList LoadTrassirCameraList(Session& session)
{
    return loadChoices(session, QStringLiteral("SELECT id,name,server FROM trassir_cams ORDER by %1").arg(vessar::db::RussianOrder(QStringLiteral("name"))),
                       QStringLiteral("не назначена"), true);
}

ChoiceList LoadFingerprintReaderList(Session& session)
{
    return loadChoices(session, QStringLiteral("SELECT id,name FROM smartec_rds ORDER by %1").arg(vessar::db::RussianOrder(QStringLiteral("name"))),
                       QStringLiteral("не назначен"), false);
}

QStringList SearchControllers(Session& session, const QString& text)
{
    const QString t = text.trimmed();
    // A blank text has to stop here, since an empty string is contained in every name and would
    // match the whole table.
    if (t.isEmpty())
        return {};
    // CONTAINING matches without regard to letter case and takes the text as it stands: no
    // wildcard or quote of the operator's text reaches the statement.
    // Ordered by name here, as the table is.
    const Result r = DbQuery(session, QStringLiteral("SELECT id, name FROM fb_dvs WHERE name CONTAINING :t1 OR id CONTAINING :t2"),
                             {{QStringLiteral("t1"), t}, {QStringLiteral("t2"), t}});
    std::vector<std::pair<QString, QString>> hits; // name, id
    hits.reserve(size_t(r.size()));
    for (int i = 0; i < r.size(); ++i) {
        const QString id = r.value(i, 0).toString();
        if (ControllerVisible(id))
            hits.emplace_back(r.value(i, 1).toString(), id);
    }
    vessar::text::SortInRussianOrder(hits, [](const auto& h) -> const QString& { return h.first; });
    QStringList ids;
    ids.reserve(qsizetype(hits.size()));
    for (const auto& h : hits)
        ids << h.second;
    return ids;
}

void ControllerSearch::setHits(const QStringList& ids)
{
    m_hits = ids;
    // m_index is -1 exactly when there are no hits; a new list starts again at its first entry.
    m_index = ids.isEmpty() ? -1 : 0;
}

void ControllerSearch::clear() { setHits({}); }

QString ControllerSearch::current() const { return m_index < 0 ? QString() : m_hits.value(m_index); }

QString ControllerSearch::next()
{
    if (m_hits.isEmpty())
        return {};
    // With three hits, index 2 gives (2 + 1) % 3 = 0. The check for an empty list above also keeps
    // the modulus from being zero.
    m_index = (m_index + 1) % m_hits.size();
    return current();
}

QString ControllerSearch::previous()
{
    if (m_hits.isEmpty())
        return {};
    // With three hits, index 0 goes to 2, and index 2 goes to 1.
    m_index = m_index <= 0 ? m_hits.size() - 1 : m_index - 1;
    return current();
}

QString ControllerSearch::counterText() const
{
    // The index counts from 0 and the operator from 1: index 0 of three hits reads "1 из 3".
    return m_hits.isEmpty() ? QString() : QStringLiteral("%1 из %2").arg(m_index + 1).arg(m_hits.size());
}

} // namespace vessar::devices
