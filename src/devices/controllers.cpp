/*
 * Turns fb_dvs results into DvsRow values and derives from ids, stat, vtype and ctr the texts and
 * yes/no answers that the rest of the program works with. Row loading runs through one reader that
 * first finds the column positions and then fills rows by position. The overfull check joins the
 * two other halves: it counts the keys a controller must hold and compares them with the capacity
 * taken from kcap or from the model part of the id. Apart from the functions given a Session,
 * everything here works on its arguments alone, so those calls need no particular order.
 */
#include "devices/controllers.h"

#include "session/dbconnections.h"

#include <QHash>
#include <QRegularExpression>

using namespace vessar::session;

using vessar::db::DbError;
using vessar::db::Params;
using vessar::db::Result;
using vessar::db::Session;

namespace vessar::devices {

namespace {

// The columns of fb_dvs and the members they fill. A result is read by column position, found
// once per result, so that reading many rows costs no look-up by name per cell.
template <typename T>
struct DvsField {
    const char* column;
    T DvsRow::*member;
};
// A DvsRow member is filled only if it has an entry in one of these three tables, and its C++ type
// decides which. The order of entries is free, because DvsReader walks each table in the same
// order when it looks up positions and when it reads.
const DvsField<QString> kTextFields[] = {
    {"ID", &DvsRow::id},
    {"NAME", &DvsRow::name},
    {"RFID", &DvsRow::rfid},
    {"TEMP_SENS", &DvsRow::temp_sens},
    {"ASEC", &DvsRow::asec},
    {"IP", &DvsRow::ip},
};
const DvsField<int> kIntFields[] = {
    {"STAT", &DvsRow::stat},
    {"CTR", &DvsRow::ctr},
    {"VTYPE", &DvsRow::vtype},
    {"VOR", &DvsRow::vor},
    {"VGK", &DvsRow::vgk},
    {"FLAG2", &DvsRow::flag2},
    {"VBK", &DvsRow::vbk},
    {"VTI", &DvsRow::vti},
    {"VTO", &DvsRow::vto},
    {"VTC", &DvsRow::vtc},
    {"VBT", &DvsRow::vbt},
    {"VSD", &DvsRow::vsd},
    {"WINT", &DvsRow::wint},
    {"FLAG1", &DvsRow::flag1},
    {"FLAG3", &DvsRow::flag3},
    {"FLAG5", &DvsRow::flag5},
    {"FLAG6", &DvsRow::flag6},
    {"FLAG7", &DvsRow::flag7},
    {"FLAG8", &DvsRow::flag8},
    {"FLAG9", &DvsRow::flag9},
    {"VOT", &DvsRow::vot},
    {"FALARM", &DvsRow::falarm},
    {"CFR_T", &DvsRow::cfr_t},
    {"CFR_B", &DvsRow::cfr_b},
    {"CFR_T1", &DvsRow::cfr_T1},
    {"CFR_A1", &DvsRow::cfr_A1},
    {"CFR_TD", &DvsRow::cfr_td},
    {"CFR_PORT", &DvsRow::cfr_port},
    {"CFR_B2", &DvsRow::cfr_b2},
    {"CFR_T2", &DvsRow::cfr_T2},
    {"CFR_A2", &DvsRow::cfr_A2},
    {"CFR_TD2", &DvsRow::cfr_td2},
    {"CFR_PORT2", &DvsRow::cfr_port2},
    {"HST_O", &DvsRow::hst_o},
    {"HST_C", &DvsRow::hst_c},
    {"HST_U", &DvsRow::hst_u},
    {"THR", &DvsRow::thr},
    {"TDF", &DvsRow::tdf},
    {"MMACOFF", &DvsRow::mmacoff},
    {"PORT", &DvsRow::port},
    {"NMODE", &DvsRow::nmode},
    {"REMOTE", &DvsRow::remote},
    {"TPN", &DvsRow::tpn},
    {"KCAP", &DvsRow::kcap},
    {"REL", &DvsRow::rel},
};
// These are kept apart from the int columns because toInt cannot return a value above 2147483647.
const DvsField<qint64> kInt64Fields[] = {
    {"LAST_UPD_ID", &DvsRow::last_upd_id},
    {"LAST_EVN_ID", &DvsRow::last_evn_id},
    {"GROUP_ID", &DvsRow::group_id},
};

// Holds positions and no data: entry k of each vector belongs to entry k of the matching field
// table. A reader fits only results with the same column layout as the one it was built from.
class DvsReader {
public:
    explicit DvsReader(const Result& r)
    {
        for (const auto& f : kTextFields)
            m_text << r.column(QString::fromLatin1(f.column));
        for (const auto& f : kIntFields)
            m_int << r.column(QString::fromLatin1(f.column));
        for (const auto& f : kInt64Fields)
            m_int64 << r.column(QString::fromLatin1(f.column));
    }
    DvsRow read(const Result& r, int i) const
    {
        DvsRow d;
        const vessar::db::Row& row = r.rows.at(i);
        // A position below 0 or past the end of the row gives an invalid QVariant, which isNull
        // also reports as null. A column the result lacks and a NULL cell therefore take the same
        // path and leave the member at its default.
        auto at = [&row](int c) { return c >= 0 && c < row.size() ? row.at(c) : QVariant(); };
        for (qsizetype k = 0; k < m_text.size(); ++k)
            if (const QVariant v = at(m_text[k]); !v.isNull())
                d.*(kTextFields[k].member) = v.toString();
        for (qsizetype k = 0; k < m_int.size(); ++k)
            if (const QVariant v = at(m_int[k]); !v.isNull())
                d.*(kIntFields[k].member) = v.toInt();
        for (qsizetype k = 0; k < m_int64.size(); ++k)
            if (const QVariant v = at(m_int64[k]); !v.isNull())
                d.*(kInt64Fields[k].member) = v.toLongLong();
        return d;
    }

private:
    QVector<int> m_text, m_int, m_int64;
};

} // namespace

// Looks up all column positions again on each call, so a loop over many rows belongs in
// DvsRowsFromResult. The index must lie within the result.
DvsRow DvsRowFromResult(const Result& r, int i) { return DvsReader(r).read(r, i); }

QVector<DvsRow> DvsRowsFromResult(const Result& r)
{
    const DvsReader reader(r);
    QVector<DvsRow> rows;
    rows.reserve(r.size());
    for (int i = 0; i < r.size(); ++i)
        rows << reader.read(r, i);
    return rows;
}

DvsRow LoadDvsRow(Session& session, const QString& id)
{
    const Result r = DbQuery(session, QStringLiteral("SELECT * FROM fb_dvs WHERE id=:id"), {{QStringLiteral("id"), id}});
    return r.isEmpty() ? DvsRow{} : DvsRowFromResult(r, 0);
}

std::optional<QString> ControllerName(Session& session, const QString& id)
{
    const QVariant name = DbScalar(session, QStringLiteral("SELECT name FROM fb_dvs WHERE id=:id"), {{QStringLiteral("id"), id}});
    // Tests isValid and not isNull, so a valid but null name still counts as an existing
    // controller and comes back as an empty text.
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

// ---- Controller ids -------------------------------------------------------------------------

bool IsValidControllerId(const QString& id)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]{12}$"));
    return re.match(id).hasMatch();
}

// mid counts from 0, so position 2 is the third character. These three tests do not check the id
// as a whole; one that is too short yields a shorter or empty piece and the answer false.
bool IsCanController(const QString& id) { return id.mid(2, 2) == QLatin1String("CA"); }
bool IsVirtualController(const QString& id) { return id.mid(2, 4) == QLatin1String("0BFC"); }
bool IsLeftOutOfLoadState(const QString& id) { return id.mid(4, 2) == QLatin1String("FC"); }

QString ControllerModelCode(const QString& id)
{
    // The four-character codes must be tried first, since they begin with a two-character one:
    // 00113BF00001 gives "3BF0", while 00113B200001 falls through to "3B".
    const QString four = id.mid(4, 4);
    if (four == QLatin1String("3BF0") || four == QLatin1String("3DF0"))
        return four;
    const QString two = id.mid(4, 2);
    if (two == QLatin1String("3A") || two == QLatin1String("3B") || two == QLatin1String("3C") || two == QLatin1String("3D"))
        return two;
    return {};
}

QString SecondPointId(const QString& id)
{
    // The id read as one 48-bit number plus one: the same as the last two digits plus one while
    // they are below FF, and still twelve digits after FF (the carry goes into the digits before),
    // so the first point stays the second point's id minus one.
    if (!IsValidControllerId(id))
        return {};
    // Twelve hexadecimal digits fill 48 bits, so adding one cannot overflow the 64-bit number;
    // only FFFFFFFFFFFF passes the limit tested next.
    const quint64 next = id.toULongLong(nullptr, 16) + 1;
    if (next > 0xFFFFFFFFFFFFull)
        return {};
    // The number alone would lose its leading zeros and print a to f in lower case. The width of
    // 12 and toUpper restore a form that IsValidControllerId accepts.
    return QStringLiteral("%1").arg(next, 12, 16, QLatin1Char('0')).toUpper();
}

// ---- Texts ----------------------------------------------------------------------------------

QString ControllerStateText(int stat)
{
    switch (stat) {
    case 0: return QStringLiteral("контроль");
    case 1: return QStringLiteral("открыт");
    case 2: return QStringLiteral("закрыт");
    case 3: return QStringLiteral("отключен");
    case 4: return QStringLiteral("геркон разомкнут");
    case 5: return QStringLiteral("включен");
    default: return {};
    }
}

QString PassagePointTypeText(int vtype)
{
    switch (vtype) {
    case 1: return QStringLiteral("замок электромеханический");
    case 2: return QStringLiteral("замок электромагнитный тип1");
    case 3: return QStringLiteral("турникет");
    case 4: return QStringLiteral("шлюз электромагнитный");
    case 5: return QStringLiteral("шлюз электромеханический");
    case 6: return QStringLiteral("шлагбаум");
    case 7: return QStringLiteral("замок электромагнитный тип2");
    case 8: return QStringLiteral("плата расширения");
    case 9: return QStringLiteral("Плата контроля");
    case 10: return QStringLiteral("шлагбаум с индикацией");
    case 11: return QStringLiteral("счетчик");
    case 12: return QStringLiteral("гостиничный считыватель");
    case 13: return QStringLiteral("термодатчик");
    case 14: return QStringLiteral("шлагбаум шлюз");
    default: return {};
    }
}

// Leaving out 9 shifts the later entries, so a list position is not simply vtype minus one:
// positions 0 to 7 are types 1 to 8, but position 8 is type 10 and position 12 is type 14.
QStringList PassagePointTypeListTexts()
{
    QStringList out;
    for (int t = 1; t <= 14; ++t)
        if (t != 9)
            out << PassagePointTypeText(t);
    return out;
}

// Values outside 1 to 14, such as the 0 of a null column, also count as access points.
bool IsAccessPointType(int vtype) { return vtype != 9 && vtype != 11; }
bool IsActiveForLoadState(int stat) { return stat < 3 || stat == 5; }

// Each of the five inputs keeps its place: an inactive one is written as an empty bracket of
// blanks. With ctr 0xA1 (bits 7, 5 and 0) the plain result is "[ВХ1][   ][ВХ3][   ][   ]
// контроль".
QString ControllerInputLabels(int stat, int ctr, bool brask1507)
{
    // Only the low byte matters, so a ctr of 0x100 counts as nothing set and gives an empty text,
    // not five blank brackets.
    const int bits = ctr & 0xFF;
    if (stat == 3 || bits == 0)
        return {};
    static const char* plain[5] = {"[ВХ1]", "[ВХ2]", "[ВХ3]", "[ВХ4]", "[ВХ5]"};
    static const char* brask[5] = {"[КНП]", "[ГКН]", "[220]", "[БАТ]", "[ОХР]"};
    QString out;
    for (int k = 0; k < 5; ++k) {
        const int bit = 7 - k;
        if (bits & (1 << bit))
            out += QString::fromUtf8(brask1507 ? brask[k] : plain[k]);
        else
            out += QStringLiteral("[   ]");
    }
    if (bits & 1)
        out += QStringLiteral(" контроль");
    return out;
}

bool ControllerGuardOn(int ctr) { return (ctr & 0x01) != 0; }
// 0xF8 covers the same five bits that ControllerInputLabels shows. stat is not looked at, so this
// can be true for stat 3, where the labels are empty.
bool ControllerAlarm(int ctr) { return (ctr & 0xF8) != 0; }

// ---- Key capacity ---------------------------------------------------------------------------

int ControllerKeyCapacity(const QString& id, int kcap, int tpn, bool canStep)
{
    if (kcap != 0)
        return kcap;
    if (canStep && IsCanController(id))
        return 15000;
    const bool twoPoint = tpn > 0;
    const QString two = id.mid(4, 2);
    const QString four = id.mid(4, 4);
    if (two == QLatin1String("3C"))
        return 10000;
    if (four == QLatin1String("3BF0"))
        return twoPoint ? 5000 : 10000;
    if (two == QLatin1String("3B"))
        return twoPoint ? 1000 : 2000;
    if (four == QLatin1String("3DF0"))
        return twoPoint ? 5000 : 10000;
    if (two == QLatin1String("3D"))
        return twoPoint ? 1000 : 2000;
    if (two == QLatin1String("3A"))
        return twoPoint ? 250 : 500;
    return 10000;
}

namespace {

// Keys of people reached through access rows: a key counts for every access row of its holder
// on a scheme holding the controller whose access number is the key's (as the full load of one
// controller counts them), guest keys not included.
const char kAccessKeyCountSql[] =
    "select count(a.id) from fb_key a left join fb_tdg b ON (a.guid=b.userid) "
    "where b.td in (SELECT c.ob FROM fb_odo2 c WHERE c.kont=:dvs) AND a.flag3=0 AND b.flag1=a.dn";
const char kGuestKeyCountSql[] =
    "select count(keyid) from fb_gkey_odo where odo in (SELECT c.ob FROM fb_odo2 c WHERE c.kont=:dvs)";

} // namespace

// The two sums come from separate tables and are added without comparing keys. A key whose holder
// has two matching access rows on schemes of this controller adds 2, because the join yields one
// row for each.
qint64 ControllerKeyCount(Session& session, const QString& id)
{
    const Params p{{QStringLiteral("dvs"), id}};
    const qint64 keys = DbScalar(session, QString::fromLatin1(kAccessKeyCountSql), p, 0).toLongLong();
    const qint64 guests = DbScalar(session, QString::fromLatin1(kGuestKeyCountSql), p, 0).toLongLong();
    return keys + guests;
}

QString FindOverfullControllers(Session& session, const QString& schemeList, int extraKeys)
{
    // Every scheme id is a whole number and is bound, never pasted into the statement.
    QStringList placeholders;
    // Names and values grow together, skipping blank parts: "3, 5,,7" gives :s0, :s1, :s2 bound to
    // 3, 5 and 7. Both statements below reuse the same set.
    Params params;
    int n = 0;
    for (const QString& part : schemeList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (t.isEmpty())
            continue;
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        // Thrown before any query runs, so one unreadable id stops the whole check instead of
        // being left out of it.
        if (!ok)
            throw DbError(QStringLiteral("Неверный идентификатор схемы доступа: \"%1\"").arg(t));
        const QString name = QStringLiteral("s%1").arg(n++);
        placeholders << QLatin1Char(':') + name;
        params.set(name, v);
    }
    // An empty "in ()" is not valid standard SQL, so the function has to leave before building the
    // statements.
    if (placeholders.isEmpty())
        return {};

    // The left join keeps a controller that has no fb_dvs row. Its kcap and tpn then read as 0,
    // and its capacity follows from the id alone as for a one-point controller.
    const Result ctrls = DbQuery(session,
        QStringLiteral("select distinct a.kont, b.kcap, b.tpn from fb_odo2 a LEFT join fb_dvs b ON (b.id=a.kont) where a.ob in (")
            + placeholders.join(QLatin1Char(',')) + QLatin1Char(')'),
        params);

    // The key count of each controller concerned, counted as ControllerKeyCount does, in one
    // statement over all of them.
    QHash<QString, qint64> counts;
    // The given schemes only select the controllers. The inner counts run over all schemes of each
    // k.kont, since keys from schemes outside the list take up room in it too. A change to the
    // counting here must also be made in the two statements of ControllerKeyCount, or the results
    // will differ.
    const Result countRows = DbQuery(session, QStringLiteral(
        "select k.kont, "
        "(select count(a.id) from fb_key a left join fb_tdg b ON (a.guid=b.userid) "
        "where b.td in (SELECT c.ob FROM fb_odo2 c WHERE c.kont=k.kont) AND a.flag3=0 AND b.flag1=a.dn), "
        "(select count(g.keyid) from fb_gkey_odo g where g.odo in (SELECT c.ob FROM fb_odo2 c WHERE c.kont=k.kont)) "
        "from (select distinct d.kont from fb_odo2 d where d.ob in (")
            + placeholders.join(QLatin1Char(',')) + QStringLiteral(")) k"),
        params);
    for (int i = 0; i < countRows.size(); ++i)
        counts[countRows.value(i, 0).toString()] = countRows.value(i, 1).toLongLong() + countRows.value(i, 2).toLongLong();

    QStringList over;
    for (int i = 0; i < ctrls.size(); ++i) {
        const QString id = ctrls.value(i, 0).toString();
        // The rows are distinct over id, kcap and tpn together, so the same id could come twice;
        // it is reported once.
        if (id.isEmpty() || over.contains(id))
            continue;
        // The CAN step is off here, so a CAN id without a kcap is measured by its model code and
        // not by 15000.
        const int capacity = ControllerKeyCapacity(id, ctrls.value(i, 1).toInt(), ctrls.value(i, 2).toInt(), false);
        // extraKeys is added once per controller, however many of the given schemes hold it.
        // Reaching the capacity exactly still fits: with room for 500, a count of 490 plus 10
        // passes and plus 11 is reported.
        if (counts.value(id, 0) + extraKeys > capacity)
            over << id;
    }
    return over.join(QStringLiteral(", "));
}

// ---- Temperature ----------------------------------------------------------------------------

int HexToTemperature(const QString& text)
{
    // Padding makes the first character exist even for an empty text, which reads as 0. "190"
    // becomes "0190", whose middle digits 19 are 25.
    const QString t = text.rightJustified(4, QLatin1Char('0')).toUpper();
    bool ok = false;
    const int v = t.mid(1, 2).toInt(&ok, 16);
    const int value = ok ? v : 0;
    // The last digit is not used, so the result is in whole degrees. "F9C0" has the middle digits
    // 9C, which is 156, and gives 156 - 256 = -100.
    return t.at(0) == QLatin1Char('F') ? value - 256 : value;
}

} // namespace vessar::devices
