/*
 * Moves a whole plan set between memory and two databases: pages and icon positions live in the
 * main one, the pictures in the image one. Loading sorts each stored icon row into controllers,
 * sub-devices or foreign rows, and saving clears the tables and writes all three groups back, so
 * whatever loading left out would be lost at the next save. The two databases commit separately,
 * so saving adds new pictures first, then switches the plans to them, then drops the old ones. The
 * set is to be checked before it is saved, as the save does no checking of its own.
 */
#include "monitoring/planstore.h"

#include "monitoring/log.h"
#include "platform/text/timeidsource.h"
#include "session/sessionstate.h"
#include "session/workstationstate.h"
#include "platform/text/storabletext.h"

#include <QSet>

namespace vessar::monitoring {

namespace db = vessar::db;

// The returned function captures nothing and asks the session at each call, so it follows the
// rights in force at that moment.
ControllerFilter OperatorControllerFilter()
{
    return [](const QString& id) {
        return vessar::session::DeviceAllowed(id) && !vessar::session::ObserverDenied(0, id);
    };
}

namespace {

QString plansSql() { return QStringLiteral("SELECT name,filename FROM fb_plm ORDER by pos"); }
QString pictureSql() { return QStringLiteral("SELECT cnt FROM shg WHERE id=:id"); }
// The left join keeps rows without a matching controller. They arrive with a null name, and
// LoadPlanSet uses that to recognise sub-devices and foreign rows.
QString iconRowsSql()
{
    return QStringLiteral("SELECT a.id,b.name,a.top_pos,a.left_pos,a.plan_id FROM fb_pld a "
                          "LEFT JOIN fb_dvs b ON (b.id=a.id)");
}

} // namespace

// Columns 0 to 5 mean the same in all three queries, so one loop reads them; from column 6 on they
// differ by kind. A plan_id of -1 marks an object that lies on no plan. Meant for the two camera
// kinds and the fire panel: any other kind would end up reading the fire-panel table.
QMap<QString, PlanIcon> LoadPlacedIcons(db::Session& main, IconKind kind)
{
    QMap<QString, PlanIcon> placed;
    QString sql;
    switch (kind) {
    case IconKind::Linia:
        sql = QStringLiteral("SELECT id,posx,posy,plan_id,rotate,name FROM linia_cams WHERE plan_id>=0");
        break;
    case IconKind::Trassir:
        sql = QStringLiteral("SELECT id,posx,posy,plan_id,rotate,'[' || server || '] ' || name,guid FROM trassir_cams "
                             "WHERE plan_id>=0");
        break;
    default:
        // The constant 0 stands in the rotate column, which keeps the shared column order. The
        // table is joined to itself to get the parent's name.
        sql = QStringLiteral("SELECT a.id,a.posx,a.posy,a.plan_id,0,a.name,b.name,a.tip FROM unitronik a "
                             "LEFT JOIN unitronik b ON (b.id=a.parent_id) WHERE a.plan_id>=0");
        break;
    }
    const db::Result r = main.query(sql);
    for (const db::Row& row : r.rows) {
        PlanIcon icon;
        icon.kind = kind;
        icon.id = row.value(0).toString();
        icon.left = row.value(1).toInt();
        icon.top = row.value(2).toInt();
        icon.plan = row.value(3).toInt();
        icon.rotate = row.value(4).toInt();
        icon.hint = row.value(5).toString();
        if (kind == IconKind::Trassir)
            icon.liveId = row.value(6).toString();
        if (kind == IconKind::Unitronik) {
            icon.tip = row.value(7).toInt();
            // A device shows its own name, anything else "[parent] name".
            if (icon.tip != 2)
                icon.hint = QLatin1Char('[') + row.value(6).toString() + QStringLiteral("] ") + icon.hint;
        }
        placed.insert(icon.id, icon);
    }
    return placed;
}

// The page order by pos is what plan_id counts in, so the position of a page in the list must
// match the index its icons carry.
PlanSet LoadPlanSet(db::Session& main, db::Session& image, const ControllerFilter& mayShow)
{
    PlanSet set;
    const db::Result plans = main.query(plansSql());
    for (const db::Row& row : plans.rows) {
        PlanPage page;
        page.name = row.value(0).toString();
        page.pictureKey = row.value(1).toString();
        const db::Result pic = image.query(pictureSql(), {{QStringLiteral("id"), page.pictureKey}});
        // A page whose picture row is gone stays in the set with no key and no picture.
        // CheckPlanSet then refuses the set until a picture is loaded for it.
        if (!pic.isEmpty())
            page.picture = pic.value(0, 0).toByteArray();
        else
            page.pictureKey.clear();
        set.pages.append(page);
    }

    const db::Result rows = main.query(iconRowsSql());
    for (const db::Row& row : rows.rows) {
        // Trimmed before use, because this text becomes the map key and is compared with ids from
        // elsewhere.
        const QString id = row.value(0).toString().trimmed();
        const QString name = row.value(1).toString();
        PlanIcon icon;
        icon.id = id;
        icon.top = row.value(2).toInt();
        icon.left = row.value(3).toInt();
        icon.plan = row.value(4).toInt();
        // A row with a name is a controller. If the filter hides it, it drops to the foreign rows
        // without being tried as a sub-device. A row without a name is tried as a sub-device key:
        // "1A2B3C_5" becomes "000B3C1A2B3C_5" with the hint "D5".
        if (!row.value(1).isNull() && !name.isEmpty()) {
            // An empty filter lets every controller through.
            if (!mayShow || mayShow(id)) {
                icon.kind = IconKind::Controller;
                icon.hint = name;
                set.controllers.insert(id, icon);
                continue;
            }
        } else if (const auto sub = SubDeviceFromKey(id)) {
            icon.kind = IconKind::SubDevice;
            icon.id = sub->fullId;
            icon.hint = SubDeviceHint(icon.id);
            set.subDevices.insert(icon.id, icon);
            continue;
        }
        // SavePlanSet deletes all of fb_pld, so a row that is not kept here would vanish from the
        // database.
        set.foreignRows.append({id, icon.top, icon.left, icon.plan});
    }

    for (IconKind kind : {IconKind::Linia, IconKind::Trassir, IconKind::Unitronik})
        set.icons(kind) = LoadPlacedIcons(main, kind);
    return set;
}

// Three passes, so the kind of problem decides before the page number does: if page 0 lacks a
// picture and page 1 a name, page 1 is reported. The last pass can quote the name because the
// first one made sure it is there.
std::optional<PlanSaveProblem> CheckPlanSet(const PlanSet& set)
{
    for (int i = 0; i < set.pages.size(); ++i)
        if (set.pages[i].name.isEmpty())
            return PlanSaveProblem{i, QStringLiteral("Необходимо присвоить название плану перед сохранением")};
    for (int i = 0; i < set.pages.size(); ++i)
        if (QString why = vessar::text::StorableTextError(set.pages[i].name, QStringLiteral("Название плана"), 255); !why.isEmpty())
            return PlanSaveProblem{i, why};
    for (int i = 0; i < set.pages.size(); ++i)
        if (set.pages[i].picture.isEmpty())
            return PlanSaveProblem{i, QStringLiteral("Необходимо загрузить изображение для плана ") + set.pages[i].name};
    return std::nullopt;
}

namespace {

void insertPlanRow(db::Session& main, const QString& id, int top, int left, int plan)
{
    main.exec(QStringLiteral("INSERT INTO fb_pld (id,top_pos,left_pos,plan_id)  VALUES (:id,:top,:left,:plan_id)"),
              {{QStringLiteral("id"), id}, {QStringLiteral("top"), top}, {QStringLiteral("left"), left},
               {QStringLiteral("plan_id"), plan}});
}

// Resets the whole table first, so an object taken off the plans ends up with plan_id -1 without
// being listed. This has to run in the caller's transaction, or a failure midway would leave
// positions wiped. The table name goes straight into the SQL text, so pass fixed names only.
void writePositions(db::Session& main, const QString& table, const QMap<QString, PlanIcon>& icons, bool withRotate)
{
    main.exec(QStringLiteral("UPDATE %1 SET posx=0,posy=0,plan_id=-1").arg(table));
    const QString sql = withRotate
        ? QStringLiteral("UPDATE %1 SET posx=:v1,posy=:v2,plan_id=:v3,rotate=:v4 WHERE id=:id").arg(table)
        : QStringLiteral("UPDATE %1 SET posx=:v1,posy=:v2,plan_id=:v3 WHERE id=:id").arg(table);
    for (const PlanIcon& icon : icons) {
        // The map holds ids as text while the query gets a number; text that is not a number would
        // become 0.
        db::Params p{{QStringLiteral("v1"), icon.left}, {QStringLiteral("v2"), icon.top},
                     {QStringLiteral("v3"), icon.plan}, {QStringLiteral("id"), icon.id.toLongLong()}};
        if (withRotate)
            p.set(QStringLiteral("v4"), icon.rotate);
        main.exec(sql, p);
    }
}

void dropPictures(db::Session& image, const QStringList& keys)
{
    db::Transaction tx(image);
    for (const QString& key : keys)
        image.exec(QStringLiteral("DELETE FROM SHG WHERE id=:id"), {{QStringLiteral("id"), key}});
    tx.commit();
}

} // namespace

// Until the main database commits, its plans point at the old pictures, which are still there;
// afterwards they point at the new ones, which are already stored. Changing the order of the three
// stages would open a gap where a plan names a missing picture.
void SavePlanSet(db::Session& main, db::Session& image, PlanSet& set, const std::function<QString()>& makeKey)
{
    QStringList newKeys;
    // Each page gets a fresh key even if its picture did not change, so old and new pictures can
    // exist side by side. The maker can be passed in; without one the time-based id is used.
    for (int i = 0; i < set.pages.size(); ++i)
        newKeys.append(makeKey ? makeKey() : vessar::text::MakeTimeId());

    // Read before the new pictures go in. It takes in the entire table, not just the pictures of
    // this set, so leftovers of an earlier save whose cleanup failed are dropped by the next one
    // that succeeds.
    const db::Result stored = image.query(QStringLiteral("SELECT id FROM SHG"));
    QStringList oldKeys;
    for (const db::Row& row : stored.rows)
        if (!newKeys.contains(row.value(0).toString()))
            oldKeys.append(row.value(0).toString());

    {
        // The inner block ends this transaction before the main one begins. An error here leaves
        // the function with the plans untouched.
        db::Transaction tx(image);
        for (int i = 0; i < set.pages.size(); ++i)
            image.exec(QStringLiteral("INSERT INTO SHG (id,cnt)  VALUES (:id2,:img)"),
                       {{QStringLiteral("id2"), newKeys[i]}, {QStringLiteral("img"), set.pages[i].picture}});
        tx.commit();
    }

    try {
        db::Transaction tx(main);
        main.exec(QStringLiteral("DELETE FROM fb_plm"));
        // The loop index is stored as pos, the same number the icons hold as their plan.
        for (int i = 0; i < set.pages.size(); ++i)
            main.exec(QStringLiteral("INSERT INTO fb_plm (pos,name,filename)  VALUES (:id,:name, :filename)"),
                      {{QStringLiteral("id"), i}, {QStringLiteral("name"), set.pages[i].name},
                       {QStringLiteral("filename"), newKeys[i]}});
        main.exec(QStringLiteral("DELETE FROM fb_pld"));
        for (const PlanIcon& icon : set.controllers)
            insertPlanRow(main, icon.id, icon.top, icon.left, icon.plan);
        // The map uses full ids, but the table stores the short form, so the prefix is cut off
        // again.
        for (const PlanIcon& icon : set.subDevices)
            insertPlanRow(main, SubDeviceStoredKey(icon.id), icon.top, icon.left, icon.plan);
        for (const ForeignPlanRow& row : set.foreignRows)
            insertPlanRow(main, row.id, row.top, row.left, row.plan);
        writePositions(main, QStringLiteral("unitronik"), set.unitronik, false);
        writePositions(main, QStringLiteral("linia_cams"), set.linia, true);
        writePositions(main, QStringLiteral("trassir_cams"), set.trassir, true);
        tx.commit();
    } catch (const db::DbError&) {
        // Has its own handler so that a second failure during cleanup does not hide the first one.
        try {
            dropPictures(image, newKeys);
        } catch (const db::DbError& e) {
            // The stored plans still point at the old pictures; the unused new ones only take space.
            qCWarning(lcMonitoring) << "new plan pictures left behind after a failed save:" << e.message();
        }
        // The inner handler has finished by now, so this passes on the original error of the
        // failed save.
        throw;
    }

    // Done after the main commit, so a failed save leaves the set with the keys that are still
    // stored.
    for (int i = 0; i < set.pages.size(); ++i)
        set.pages[i].pictureKey = newKeys[i];
    try {
        dropPictures(image, oldKeys);
    } catch (const db::DbError& e) {
        // The plans are saved and point at the new pictures; the old ones are merely unused now.
        qCWarning(lcMonitoring) << "old plan pictures not dropped:" << e.message();
    }
}

// A page "Hall" with three controllers is shown as "Hall (3)".
QString LivePageCaption(const QString& name, int controllerCount)
{
    return name + QStringLiteral(" (") + QString::number(controllerCount) + QLatin1Char(')');
}

// Takes what follows the first underscore. Without one, indexOf gives -1 and the whole id is kept
// behind the "D".
QString SubDeviceHint(const QString& fullId)
{
    return QStringLiteral("D") + fullId.mid(fullId.indexOf(QLatin1Char('_')) + 1);
}

} // namespace vessar::monitoring
