/*
 * Fills the workstation state and the session state from the database and the settings before the
 * main window is used. RunCreationSteps calls the readers in a fixed order, and step() turns a
 * failure into a CreationError with the step's name; Created becomes true only after the last
 * step, while values written before a failure stay. The readers fetch rows and leave the parsing
 * to helpers that work on plain strings and lists without the database. JournalLogin is not part
 * of the sequence and is called on its own.
 */
#include "mainwindow/mainwindowcreation.h"

#include "platform/db/db.h"
#include "session/sessionstate.h"
#include "session/journal.h"
#include "session/settings.h"

#include <QSet>

#include <soci/soci.h>

#include <cmath>
#include <functional>

using namespace vessar::session;

using vessar::db::DbError;
using vessar::db::Params;
using vessar::db::Session;

namespace vessar::mainwindow {

namespace {

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

bool on(vessar::session::SettingKey key)
{
    return vessar::session::Settings::isExactlyOne(key);
}

// Runs one step; a database (or any other) error becomes a CreationError naming the step.
void step(const QString& name, const std::function<void()>& body)
{
    try {
        body();
    } catch (const CreationError&) {
        // CreationError derives from std::exception, so it must be caught first; passed on
        // unchanged, it keeps the name of the inner step.
        throw;
    } catch (const DbError& e) {
        throw CreationError(name, e.message());
    } catch (const std::exception& e) {
        throw CreationError(name, QString::fromUtf8(e.what()));
    }
}

} // namespace

// ---- captions ------------------------------------------------------------------------------

void ReadPropCaptions(Session& db)
{
    const auto r = db.query(QStringLiteral("SELECT * FROM fb_inm"));
    for (int i = 0; i < r.size(); ++i) {
        const QString par = text(r.value(i, QStringLiteral("PAR")));
        const QString val = text(r.value(i, QStringLiteral("VAL")));
        // An empty value leaves the caption already in the session state.
        if (val.isEmpty())
            continue;
        if (par == QStringLiteral("sv1"))
            vessar::session::state().setPropCaption1(val);
        else if (par == QStringLiteral("sv2"))
            vessar::session::state().setPropCaption2(val);
        else if (par == QStringLiteral("sv3"))
            vessar::session::state().setPropCaption3(val);
        else if (par == QStringLiteral("sv4"))
            vessar::session::state().setPropCaption4(val);
    }
}

// ---- device section table ------------------------------------------------------------------

bool TableExists(Session& db, const QString& upperName)
{
    // Firebird stores unquoted names in capitals, so the name must come in upper case to match.
    const QVariant v = db.scalar(QStringLiteral("select 1 from RDB$RELATIONS r WHERE r.RDB$RELATION_NAME=:name"),
                                 Params{{QStringLiteral("name"), upperName}});
    return !v.isNull() && v.toInt() == 1;
}

namespace {
// One DDL statement that commits on its own.
void execDdl(Session& db, const QString& sql)
{
    vessar::db::Transaction t(db);
    try {
        db.raw() << sql.toStdString();
    } catch (const soci::soci_error& e) {
        throw DbError(QString::fromUtf8(e.what()));
    }
    // Committed per statement, because the CREATE INDEX that follows CREATE TABLE has to find the
    // table in place.
    t.commit();
}
} // namespace

// True only when this call made the table; an existing one is left as it is, without a look at its
// columns.
bool EnsureDeviceTreeTable(Session& db)
{
    if (TableExists(db, QStringLiteral("FB_DVS_TREE")))
        return false;
    execDdl(db, QStringLiteral("CREATE TABLE FB_DVS_TREE (NAME VARCHAR(100),HINT VARCHAR(100), ID BIGINT, PARENT BIGINT, "
                               "DTYPE SMALLINT, HASDVS SMALLINT, HASDIR SMALLINT, FLAG SMALLINT)"));
    execDdl(db, QStringLiteral("CREATE INDEX FB_DVS_TREE_IDX1 ON FB_DVS_TREE (PARENT)"));
    return true;
}

// ---- further person columns ----------------------------------------------------------------

QVector<int> ReadDopColumnNumbers(Session& db)
{
    const auto r = db.query(QStringLiteral(
        "select R.RDB$FIELD_NAME from RDB$FIELDS F, RDB$RELATION_FIELDS R where F.RDB$FIELD_NAME = "
        "R.RDB$FIELD_SOURCE and R.RDB$SYSTEM_FLAG = 0 and RDB$RELATION_NAME = 'FB_USR' and R.RDB$FIELD_NAME "
        "LIKE 'DOP%' order by R.RDB$RELATION_NAME, R.RDB$FIELD_POSITION"));
    QVector<int> out;
    for (int i = 0; i < r.size(); ++i) {
        // System tables pad names with spaces, which would spoil the number parsed below.
        QString name = text(r.value(i, 0)).trimmed();
        name.replace(QStringLiteral("DOP"), QString(), Qt::CaseInsensitive);
        bool ok = false;
        const int n = name.toInt(&ok);
        // "DOP7" gives 7; "DOP3" is dropped for its number and "DOPX" for having none.
        if (ok && n > 4)
            out << n;
    }
    return out;
}

QString DopColumnsText(const QVector<int>& numbers)
{
    // Numbers 5 and 7 give "DOP5,DOP7"; no numbers give an empty string.
    QStringList parts;
    for (int n : numbers)
        parts << QStringLiteral("DOP%1").arg(n);
    return parts.join(QLatin1Char(','));
}

QPoint DopLabelPos(int i)
{
    // Five fields to a column, filled downwards: i = 7 is column 1, row 2, which gives (1152,
    // 132).
    return QPoint((i / 5) * 228 + 924, (i % 5) * 48 + 36);
}

QPoint DopEditPos(int i)
{
    // The same cell as the label, 16 lower: i = 7 gives (1152, 148).
    return QPoint((i / 5) * 228 + 924, (i % 5) * 48 + 52);
}

// ---- limits --------------------------------------------------------------------------------

quint8 DeleteArchiveModeFrom(int operatorType, const QString& set3)
{
    if (operatorType != 2 || set3.isEmpty())
        return 0;
    bool ok = false;
    // Only the part before the first "|" counts: "2|x" gives 2, while "5|x", "-1" and text that is
    // no number give 0.
    const int v = set3.section(QLatin1Char('|'), 0, 0).trimmed().toInt(&ok);
    return (ok && v >= 0 && v <= 3) ? static_cast<quint8>(v) : 0;
}

QStringList ObserverListsFromHex(const QString& hex)
{
    // Less than one whole record gives no lists at all, not six lists holding only their prefix.
    if (hex.size() <= 15)
        return {};
    QStringList lists(6, QStringLiteral("B,"));
    // A record is 16 hex digits, 12 of id and 4 of flags; an incomplete one at the end is ignored.
    for (int pos = 0; pos + 16 <= hex.size(); pos += 16) {
        const QString id = hex.mid(pos, 12);
        bool ok = false;
        const uint flags = hex.mid(pos + 12, 4).toUInt(&ok, 16);
        if (!ok)
            continue; // a damaged record grants nothing and denies nothing
        // A clear bit puts the id on the list of that bit. Flags 0005 have bits 0 and 2 set, so
        // the id goes to lists 1, 3, 4 and 5.
        for (int bit = 0; bit < 6; ++bit)
            if (!(flags & (1u << bit)))
                lists[bit] += id + QLatin1Char(',');
    }
    return lists;
}

namespace {
// Trims and upper-cases the entries, so lookups must upper-case their side too; empty entries are
// dropped.
QSet<QString> idSet(const QString& commaList)
{
    QSet<QString> s;
    for (const QString& p : commaList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed().toUpper();
        if (!t.isEmpty())
            s.insert(t);
    }
    return s;
}
} // namespace

QString FilterAllowedDevices(const QStringList& existingIds, const QString& allowed)
{
    const QSet<QString> set = idSet(allowed);
    QString out;
    // Order and letter case follow existingIds, not the allowed list: ids a1 and B2 against
    // "A1,C3" give "a1,".
    for (const QString& id : existingIds) {
        const QString t = id.trimmed();
        if (!t.isEmpty() && set.contains(t.toUpper()))
            out += t + QLatin1Char(',');
    }
    return out;
}

QString RestrictedSchemesFrom(const QVector<std::pair<QString, QString>>& schemeDevices, const QString& allowed)
{
    // A scheme is restricted as soon as one of its controllers is not allowed. With "A" allowed,
    // the rows (S1,A), (S1,C), (S2,A) give "S1,".
    const QSet<QString> set = idSet(allowed);
    QString out;
    QString current;
    bool restricted = false;
    bool any = false;
    // Closes the scheme collected so far; any is false until the first row, so nothing is written
    // for an empty input.
    auto flush = [&] {
        if (any && restricted)
            out += current.left(13) + QLatin1Char(',');
    };
    for (const auto& [ob, kont] : schemeDevices) {
        // Relies on the rows being grouped by scheme; a scheme split over two groups would be
        // judged twice, each time on part of its controllers.
        if (!any || ob != current) {
            flush();
            current = ob;
            restricted = false;
            any = true;
        }
        const QString k = kont.trimmed().toUpper();
        if (!k.isEmpty() && !set.contains(k))
            restricted = true;
    }
    // The last scheme has no following row to close it.
    flush();
    return out;
}

void ReadDeviceLimits(Session& db, const QString& login, int operatorType, vessar::session::WorkstationState& s)
{
    // Cleared first, so that an operator with no record does not keep the limits of an earlier
    // one.
    s.AllowedDevices.clear();
    s.RestrictedSchemes.clear();
    s.ObserverDeviceLists.clear();
    const Params who{{QStringLiteral("v1"), login.toUpper()}};
    // Type 3 gets only the observer lists: AllowedDevices stays empty and the function returns
    // before the schemes are read.
    if (operatorType == 3) {
        const auto r = db.query(QStringLiteral("SELECT u_dvsr FROM fb_uzp WHERE UPPER(u_login)=:v1"), who);
        if (!r.isEmpty()) {
            const QVariant v = r.value(0, 0);
            // The column may arrive as bytes or as text, and text is taken as one byte per
            // character. Eight bytes become the 16 hex digits of one record.
            const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1();
            s.ObserverDeviceLists = ObserverListsFromHex(QString::fromLatin1(bytes.toHex()).toUpper());
        }
    } else {
        const auto r = db.query(QStringLiteral("SELECT u_dlist FROM fb_uzp WHERE UPPER(u_login)=:v1"), who);
        if (!r.isEmpty())
            s.AllowedDevices = text(r.value(0, 0)).trimmed();
    }
    if (s.AllowedDevices.isEmpty())
        return;
    QStringList ids;
    const auto dvs = db.query(QStringLiteral("SELECT id FROM fb_dvs"));
    for (int i = 0; i < dvs.size(); ++i)
        ids << text(dvs.value(i, 0));
    // Narrowed to controllers that still exist, since the stored list may name deleted ones.
    const QString before = s.AllowedDevices;
    s.AllowedDevices = FilterAllowedDevices(ids, before);
    if (s.AllowedDevices.isEmpty()) {
        // Every controller of the operator's list is gone. An empty list would mean "all
        // controllers", so the operator keeps a list that matches none.
        s.AllowedDevices = QStringLiteral("-,");
    }
    QVector<std::pair<QString, QString>> rows;
    // The order by ob provides the grouping that RestrictedSchemesFrom relies on.
    const auto odo = db.query(QStringLiteral("SELECT ob,kont FROM fb_odo2 ORDER BY ob,kont"));
    for (int i = 0; i < odo.size(); ++i)
        rows.push_back({text(odo.value(i, 0)), text(odo.value(i, 1))});
    // Uses the narrowed list, so it must follow the fallback above: with "-," each scheme that
    // names a controller becomes restricted.
    s.RestrictedSchemes = RestrictedSchemesFrom(rows, s.AllowedDevices);
}

// ---- departments ---------------------------------------------------------------------------

QString DepartmentSubtreeIds(Session& db, qint64 departmentId)
{
    QStringList out;
    QSet<qint64> seen;
    // Depth first, the department before its children, with one query per department. The seen set
    // ends the recursion if parent links loop; the starting id is output even when it has no
    // children.
    std::function<void(qint64)> walk = [&](qint64 id) {
        if (seen.contains(id))
            return;
        seen.insert(id);
        out << QString::number(id);
        const auto r = db.query(QStringLiteral("SELECT id FROM fb_pod WHERE parent=:parent"),
                                Params{{QStringLiteral("parent"), QString::number(id)}});
        for (int i = 0; i < r.size(); ++i)
            walk(r.value(i, 0).toLongLong());
    };
    walk(departmentId);
    return out.join(QLatin1Char(','));
}

QVector<qint64> DepartmentIdsOf(const QString& list)
{
    QVector<qint64> out;
    for (const QString& part : list.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 v = part.trimmed().toLongLong(&ok);
        // "12, x,0,7" gives 12 and 7: blanks around a number are accepted, while zero and text are
        // skipped.
        if (ok && v != 0)
            out << v;
    }
    return out;
}

QString DepartmentFilterFor(Session& db, int operatorType, const QString& accountList, const QString& sdoList)
{
    // Other operator types get an empty filter without a query.
    if (operatorType != 2 && operatorType != 4)
        return {};
    // Expands each id to its whole subtree. Subtrees may overlap, as when a department and its
    // child are both listed, so an id is kept only at its first place.
    auto subtrees = [&](const QVector<qint64>& ids) {
        QStringList ordered;
        QSet<QString> seen;
        for (qint64 id : ids)
            for (const QString& d : DepartmentSubtreeIds(db, id).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!seen.contains(d)) {
                    seen.insert(d);
                    ordered << d;
                }
        return ordered;
    };
    const QStringList account = subtrees(DepartmentIdsOf(accountList));
    const QVector<qint64> sdoIds = DepartmentIdsOf(sdoList);
    if (sdoIds.isEmpty())
        return account.join(QLatin1Char(','));
    const QStringList wanted = subtrees(sdoIds);
    // Without account departments there is nothing to narrow, so the setting's list is used alone.
    if (account.isEmpty())
        return wanted.join(QLatin1Char(','));
    const QSet<QString> accountSet(account.begin(), account.end());
    QStringList narrowed;
    for (const QString& d : wanted)
        if (accountSet.contains(d))
            narrowed << d;
    // The setting can narrow the account's list but not empty it. Account 1,2,3 with wanted 2,9
    // gives "2"; with wanted 9 alone it gives "1,2,3".
    return (narrowed.isEmpty() ? account : narrowed).join(QLatin1Char(','));
}

// ---- module switches and options -------------------------------------------------------------

void ReadModuleSwitches(Session& db, vessar::session::WorkstationState& s)
{
    auto active = [&](const char* name) {
        const auto r = db.query(QStringLiteral("SELECT act FROM fb_min WHERE name='%1'").arg(QLatin1String(name)));
        // A missing row, a null and a value other than 1 all mean off.
        return !r.isEmpty() && !r.value(0, 0).isNull() && r.value(0, 0).toInt() == 1;
    };
    s.ModuleAbbyy = active("abbyy");
    s.ModulePassVis = active("passvis");
    s.ModuleSmartec = active("smartec");
    s.ModuleHikvision = active("hikvision");
    s.ModuleDahua = active("dahua");
    s.ModuleUface = active("uface");
    s.ModuleTank = active("tank");
    s.ModuleLinia = active("linia");
    // The path here and the host and port below are read whether or not their modules are on; host
    // and port go to the session state instead of s.
    s.LiniaObserverPath = vessar::session::Settings::text(vessar::session::SettingKey::LiniaObserver);
    vessar::session::state().setEventImageHost(vessar::session::Settings::text(vessar::session::SettingKey::DahuaEventHost));
    vessar::session::state().setEventImagePort(vessar::session::Settings::text(vessar::session::SettingKey::DahuaEventPort));
    s.ModuleTrassir = active("trassir");
    s.ModuleUnitronik = active("unitronik496");
}

quint8 PhotoSizeFactorFrom(const QString& text)
{
    bool ok = false;
    // Limited to 1..3: "0" and "abc" give 1, "2" gives 2, "9" gives 3. The 64-bit parse lets
    // 5000000000 give 3 as well, where a 32-bit one would fail and give 1.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 1)
        return 1;
    return v > 3 ? 3 : static_cast<quint8>(v);
}

void ReadOptionFlags(vessar::session::WorkstationState& s)
{
    using vessar::session::SettingKey;
    s.WiegandKeyView = on(SettingKey::KeyView3b);
    // This host and the photo factor go to the shared session state, the switches around them to
    // s.
    vessar::session::state().setVideoServerHost(vessar::session::Settings::text(vessar::session::SettingKey::VideoServerHost));
    vessar::session::state().setPhotoSizeFactor(PhotoSizeFactorFrom(vessar::session::Settings::text(vessar::session::SettingKey::PhotoSize)));
    s.TimeCheatEnabled = on(SettingKey::TimeCheater);
    s.NullKeyColumn = on(SettingKey::NullKey);
    s.ConfirmShortText = on(SettingKey::Dops7218);
    s.DepartmentRequired = on(SettingKey::Dops7620);
    s.Brask1507Mode = on(SettingKey::Brask1507);
    s.ForcedLoadPanel = on(SettingKey::Dops8756);
    s.Velmo500Mode = on(SettingKey::Velmo500ControlKey);
    s.VirtualSchemesEnabled = on(SettingKey::Dalmarsk);
    s.HoneywellKeyMode = on(SettingKey::HoneywellKey);
    s.TarvelpromMode = on(SettingKey::Tarvelprom);
}

// ---- reminders -------------------------------------------------------------------------------

QString DateTimeText(const QDateTime& t)
{
    // Midnight is taken as a date without a time, so a moment at exactly 00:00 shows its date
    // only.
    if (t.time() == QTime(0, 0))
        return t.toString(QStringLiteral("dd.MM.yyyy"));
    return t.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
}

QString ReminderText(const std::optional<QDateTime>& lastBackup, const QDateTime& now, const QString& notice)
{
    if (!notice.isEmpty())
        return {};
    if (lastBackup && lastBackup->isValid()) {
        const double days = lastBackup->secsTo(now) / 86400.0;
        // Truncated to whole months of 30.4375 days: 30 days give 0 and no reminder, 45 days give
        // 1. A backup dated after now gives zero or less, so no reminder either.
        const auto months = static_cast<long long>(std::trunc(days / 30.4375));
        if (months > 0)
            return QStringLiteral("Рекомендуется произвести резервирование базы данных. Последние резервирование выполнено ")
                + DateTimeText(*lastBackup);
    }
    // Reached only when no backup reminder is due, so an overdue backup hides this one. A missing
    // backup date also leads here.
    if (now.date().month() == 12)
        return QStringLiteral("Не забудьте подготовить графики на следующий год.");
    return {};
}

QString ReadReminder(Session& db, const QDateTime& now)
{
    const QString notice = vessar::session::Settings::text(vessar::session::SettingKey::Notice);
    // Answered before the query, so a set notice spares the database read.
    if (!notice.isEmpty())
        return {};
    std::optional<QDateTime> last;
    const auto r = db.query(QStringLiteral("select lastr from fb_bkp"));
    // Without a row, or with a null date, last stays empty and only the December reminder can
    // apply.
    if (!r.isEmpty() && !r.value(0, 0).isNull())
        last = r.value(0, 0).toDateTime();
    return ReminderText(last, now, notice);
}

// ---- the sequence ------------------------------------------------------------------------------

void RunCreationSteps(Session& db, const CreationInput& in, vessar::session::WorkstationState& s)
{
    // Reset first, so a step that throws leaves the state marked as not created.
    s.Created = false;
    step(QStringLiteral("подписи дополнительных свойств"), [&] { ReadPropCaptions(db); });
    step(QStringLiteral("таблица разделов устройств"), [&] { EnsureDeviceTreeTable(db); });
    step(QStringLiteral("дополнительные поля пользователей"), [&] {
        s.UserDopNumbers = ReadDopColumnNumbers(db);
        // Built from the numbers just read, as are the edit names below, so all three lists keep
        // the same order.
        s.UserDopColumns = DopColumnsText(s.UserDopNumbers);
        s.UserDopEdits.clear();
        for (int n : s.UserDopNumbers)
            s.UserDopEdits << QStringLiteral("dopsvvoedit%1").arg(n);
    });
    step(QStringLiteral("необязательные таблицы"), [&] {
        s.DahuaEventsExists = TableExists(db, QStringLiteral("DAHUA_EVENTS"));
        s.DahuaAutoSyncExists = TableExists(db, QStringLiteral("DAHUA_AUTOSYNC"));
    });
    // Works on the input alone, without the database, and falls back to 0 on bad text, so it needs
    // no step().
    s.DeleteArchiveMode = DeleteArchiveModeFrom(in.operatorType, in.set3);
    step(QStringLiteral("ограничения по контроллерам"), [&] { ReadDeviceLimits(db, in.login, in.operatorType, s); });
    step(QStringLiteral("модули"), [&] { ReadModuleSwitches(db, s); });
    step(QStringLiteral("настройки рабочего места"), [&] { ReadOptionFlags(s); });
    step(QStringLiteral("видеокамеры"), [&] {
        const auto r = db.query(QStringLiteral("SELECT cam,dvs,url FROM fb_cms ORDER BY cam"));
        s.VideoMonitorAvailable = false;
        // One camera with a non-empty url is enough.
        for (int i = 0; i < r.size(); ++i)
            if (!text(r.value(i, 2)).isEmpty())
                s.VideoMonitorAvailable = true;
    });
    step(QStringLiteral("напоминания"), [&] { s.BackupReminder = ReadReminder(db, in.now); });
    step(QStringLiteral("ограничения по подразделениям"), [&] {
        const QString sdo = vessar::session::Settings::text(vessar::session::SettingKey::ReportDepartments);
        s.DepartmentFilter = DepartmentFilterFor(db, in.operatorType, in.set2, sdo);
    });
    // Window state starts afresh, so nothing of an earlier creation stays in s.
    s.MonitoringFilterOn = false;
    s.SchemeClipboard.clear();
    s.MonitorIconIds.clear();
    s.PlanIconLeft.clear();
    s.PlanIconTop.clear();
    // Must stay last, since it vouches for all the steps above.
    s.Created = true;
}

void JournalLogin(Session& db)
{
    // Run through step() as well, so a failed journal write also reaches the caller as a
    // CreationError.
    step(QStringLiteral("журнал оператора"), [&] { LogOperatorActionOn(db, QString::fromUtf8(kJournalLoginText), 1); });
}

} // namespace vessar::mainwindow
