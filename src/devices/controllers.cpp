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

DvsRow DvsRowFromResult(const Result& r, int i)
{
    DvsRow d;
    auto text = [&](const char* col, QString& out) {
        const QVariant v = r.value(i, QString::fromLatin1(col));
        if (!v.isNull())
            out = v.toString();
    };
    auto num = [&](const char* col, int& out) {
        const QVariant v = r.value(i, QString::fromLatin1(col));
        if (!v.isNull())
            out = v.toInt();
    };
    auto num64 = [&](const char* col, qint64& out) {
        const QVariant v = r.value(i, QString::fromLatin1(col));
        if (!v.isNull())
            out = v.toLongLong();
    };
    text("ID", d.id);
    text("NAME", d.name);
    num("STAT", d.stat);
    num("CTR", d.ctr);
    num("VTYPE", d.vtype);
    num("VOR", d.vor);
    num("VGK", d.vgk);
    num("FLAG2", d.flag2);
    num("VBK", d.vbk);
    num("VTI", d.vti);
    num("VTO", d.vto);
    num("VTC", d.vtc);
    num("VBT", d.vbt);
    num("VSD", d.vsd);
    num("WINT", d.wint);
    num("FLAG1", d.flag1);
    num("FLAG3", d.flag3);
    num("FLAG5", d.flag5);
    num("FLAG6", d.flag6);
    num("FLAG7", d.flag7);
    num("FLAG8", d.flag8);
    num("FLAG9", d.flag9);
    num("VOT", d.vot);
    num("FALARM", d.falarm);
    num("CFR_T", d.cfr_t);
    num("CFR_B", d.cfr_b);
    num("CFR_T1", d.cfr_T1);
    num("CFR_A1", d.cfr_A1);
    num("CFR_TD", d.cfr_td);
    num("CFR_PORT", d.cfr_port);
    num("CFR_B2", d.cfr_b2);
    num("CFR_T2", d.cfr_T2);
    num("CFR_A2", d.cfr_A2);
    num("CFR_TD2", d.cfr_td2);
    num("CFR_PORT2", d.cfr_port2);
    text("RFID", d.rfid);
    num("HST_O", d.hst_o);
    num("HST_C", d.hst_c);
    num("HST_U", d.hst_u);
    num("THR", d.thr);
    num("TDF", d.tdf);
    text("TEMP_SENS", d.temp_sens);
    text("ASEC", d.asec);
    num("MMACOFF", d.mmacoff);
    text("IP", d.ip);
    num("PORT", d.port);
    num("NMODE", d.nmode);
    num("REMOTE", d.remote);
    num("TPN", d.tpn);
    num("KCAP", d.kcap);
    num("REL", d.rel);
    num64("LAST_UPD_ID", d.last_upd_id);
    num64("LAST_EVN_ID", d.last_evn_id);
    num64("GROUP_ID", d.group_id);
    return d;
}

DvsRow LoadDvsRow(Session& session, const QString& id)
{
    const Result r = DbQuery(session, QStringLiteral("SELECT * FROM fb_dvs WHERE id=:id"), {{QStringLiteral("id"), id}});
    return r.isEmpty() ? DvsRow{} : DvsRowFromResult(r, 0);
}

// ---- Controller ids -------------------------------------------------------------------------

bool IsValidControllerId(const QString& id)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]{12}$"));
    return re.match(id).hasMatch();
}

bool IsCanController(const QString& id) { return id.mid(2, 2) == QLatin1String("CA"); }
bool IsVirtualController(const QString& id) { return id.mid(2, 4) == QLatin1String("0BFC"); }
bool IsLeftOutOfLoadState(const QString& id) { return id.mid(4, 2) == QLatin1String("FC"); }

QString ControllerModelCode(const QString& id)
{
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
    const quint64 next = id.toULongLong(nullptr, 16) + 1;
    if (next > 0xFFFFFFFFFFFFull)
        return {};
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

QStringList PassagePointTypeListTexts()
{
    QStringList out;
    for (int t = 1; t <= 14; ++t)
        if (t != 9)
            out << PassagePointTypeText(t);
    return out;
}

bool IsAccessPointType(int vtype) { return vtype != 9 && vtype != 11; }
bool IsActiveForLoadState(int stat) { return stat < 3 || stat == 5; }

QString ControllerInputLabels(int stat, int ctr, bool brask1507)
{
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
    Params params;
    int n = 0;
    for (const QString& part : schemeList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (t.isEmpty())
            continue;
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("Неверный идентификатор схемы доступа: \"%1\"").arg(t));
        const QString name = QStringLiteral("s%1").arg(n++);
        placeholders << QLatin1Char(':') + name;
        params.set(name, v);
    }
    if (placeholders.isEmpty())
        return {};

    const Result ctrls = DbQuery(session,
        QStringLiteral("select distinct a.kont, b.kcap, b.tpn from fb_odo2 a LEFT join fb_dvs b ON (b.id=a.kont) where a.ob in (")
            + placeholders.join(QLatin1Char(',')) + QLatin1Char(')'),
        params);

    // The key count of each controller concerned, counted as ControllerKeyCount does, in one
    // statement over all of them.
    QHash<QString, qint64> counts;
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
        if (id.isEmpty() || over.contains(id))
            continue;
        const int capacity = ControllerKeyCapacity(id, ctrls.value(i, 1).toInt(), ctrls.value(i, 2).toInt(), false);
        if (counts.value(id, 0) + extraKeys > capacity)
            over << id;
    }
    return over.join(QStringLiteral(", "));
}

// ---- Temperature ----------------------------------------------------------------------------

int HexToTemperature(const QString& text)
{
    const QString t = text.rightJustified(4, QLatin1Char('0')).toUpper();
    bool ok = false;
    const int v = t.mid(1, 2).toInt(&ok, 16);
    const int value = ok ? v : 0;
    return t.at(0) == QLatin1Char('F') ? value - 256 : value;
}

} // namespace vessar::devices
