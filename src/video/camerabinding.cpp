/*
 * Stores which cameras belong to a controller in either of two video systems, and picks the camera
 * for a live alert or a past event. Bindings form a history: InsertBinding adds a dated row,
 * LoadNewestBinding reads the latest, and ArchiveCameraAt reads the one in force before a given
 * moment. ChooseAlertCamera works without the database, on an alert that already carries its
 * binding. The other lookups supply an event's time, a camera's guid and name, and a controller's
 * kind.
 */
#include "video/camerabinding.h"

#include "monitoring/journaltimeedit.h"
#include "platform/db/db.h"
#include "session/dbconnections.h"

namespace vessar::video {

using vessar::db::Params;
using vessar::session::DbExec;
using vessar::session::DbQuery;

namespace {

// The table name comes from this fixed pair only, never from input.
QString bindingTable(VideoSystem system)
{
    return system == VideoSystem::Linia ? QStringLiteral("linia_cdv") : QStringLiteral("trassir_cdv");
}

} // namespace

const QStringList& BindingEventKinds()
{
    static const QStringList kinds{
        QStringLiteral("доступ разрешен"),
        QStringLiteral("проход"),
        QStringLiteral("отказ в доступе (ключ)"),
        QStringLiteral("отказ в доступе (лимит проходов)"),
        QStringLiteral("отказ в доступе (график)"),
        QStringLiteral("отказ в доступе (режим)"),
        QStringLiteral("отказ в доступе (повторный проход)"),
        QStringLiteral("неизвестный ключ"),
    };
    return kinds;
}

std::optional<CameraBinding> LoadNewestBinding(vessar::db::Session& db, VideoSystem system, const QString& dvs)
{
    // A table name cannot be a bound parameter, so it is put into the text with arg(), while dvs
    // is bound.
    const vessar::db::Result r = DbQuery(
        db,
        QStringLiteral("SELECT FIRST 1 rd1,rd1w,rd2,rd2w,alr,alrw,cwtc1,cwtc2,cwtca FROM %1 WHERE dvs=:dvs ORDER BY chge DESC")
            .arg(bindingTable(system)),
        Params{{QStringLiteral("dvs"), dvs}});
    if (r.isEmpty())
        return std::nullopt;
    CameraBinding b;
    // The indexes follow the column order of the SELECT above, so both must change together.
    b.rd1 = r.value(0, 0).toLongLong();
    b.rd1w = r.value(0, 1).toString();
    b.rd2 = r.value(0, 2).toLongLong();
    b.rd2w = r.value(0, 3).toString();
    b.alr = r.value(0, 4).toLongLong();
    b.alrw = r.value(0, 5).toString();
    b.cwtc1 = r.value(0, 6).toInt();
    b.cwtc2 = r.value(0, 7).toInt();
    b.cwtca = r.value(0, 8).toInt();
    return b;
}

void InsertBinding(vessar::db::Session& db, VideoSystem system, const QString& dvs, const CameraBinding& b)
{
    // Earlier rows are left in place because ArchiveCameraAt needs them. The database fills in
    // 'now', so chge follows its clock and not the workstation's.
    DbExec(db,
           QStringLiteral("INSERT INTO %1 (dvs,rd1,rd1w,rd2,rd2w,alr,alrw,chge,cwtc1,cwtc2,cwtca) VALUES "
                          "(:dvs,:rd1,:rd1w,:rd2,:rd2w,:alr,:alrw,'now',:c1,:c2,:ca)")
               .arg(bindingTable(system)),
           Params{{QStringLiteral("dvs"), dvs},
                  {QStringLiteral("rd1"), b.rd1},
                  {QStringLiteral("rd1w"), b.rd1w},
                  {QStringLiteral("rd2"), b.rd2},
                  {QStringLiteral("rd2w"), b.rd2w},
                  {QStringLiteral("alr"), b.alr},
                  {QStringLiteral("alrw"), b.alrw},
                  {QStringLiteral("c1"), b.cwtc1},
                  {QStringLiteral("c2"), b.cwtc2},
                  {QStringLiteral("ca"), b.cwtca}});
}

// One character per tick, in order: true, false, true gives "101".
QString BindingMask(const QVector<bool>& ticked)
{
    QString mask;
    for (bool t : ticked)
        mask += t ? QLatin1Char('1') : QLatin1Char('0');
    return mask;
}

// Kinds count from 1, characters from 0: in "101" kinds 1 and 3 are set and kind 2 is not, while 0
// and 4 fall outside and give false.
bool MaskHas(const QString& mask, int kind) { return kind >= 1 && kind <= mask.size() && mask.at(kind - 1) == QLatin1Char('1'); }

std::optional<AlertCamera> ChooseAlertCamera(const vessar::monitoring::CameraAlert& a, int reader, int kind)
{
    // A blank id and "0" both stand for no camera.
    auto bound = [](const QString& id) { return !id.trimmed().isEmpty() && id.trimmed() != QLatin1String("0"); };
    switch (reader) {
    case 0:
        // For reader 0 alrw is a single on/off flag and not a mask, so kind plays no part here.
        if (bound(a.alr) && a.alrw == QLatin1String("1"))
            return AlertCamera{a.alr.trimmed(), a.cwtca};
        break;
    case 1:
        if (bound(a.rd1) && MaskHas(a.rd1w, kind))
            return AlertCamera{a.rd1.trimmed(), a.cwtc1};
        break;
    case 2:
        if (bound(a.rd2) && MaskHas(a.rd2w, kind))
            return AlertCamera{a.rd2.trimmed(), a.cwtc2};
        break;
    default: break;
    }
    return std::nullopt;
}

std::optional<qint64> ArchiveCameraAt(vessar::db::Session& db, VideoSystem system, const QString& dvs,
                                      const QDateTime& when, const QString& reader)
{
    // The comparison is strict: with rows from 10:00 and 12:00, an event at 12:00 still gets the
    // 10:00 row, and one at 09:00 gets none.
    const vessar::db::Result r = DbQuery(
        db,
        QStringLiteral("SELECT FIRST 1 rd1,rd2,alr FROM %1 WHERE dvs=:dvs AND chge<:t ORDER BY chge DESC").arg(bindingTable(system)),
        Params{{QStringLiteral("dvs"), dvs}, {QStringLiteral("t"), when}});
    if (r.isEmpty())
        return std::nullopt;
    // The columns come as rd1, rd2, alr, so reader "0" reads index 2. A stored 0 is returned as 0;
    // nullopt means no row or another reader text.
    if (reader == QLatin1String("0"))
        return r.value(0, 2).toLongLong();
    if (reader == QLatin1String("1"))
        return r.value(0, 0).toLongLong();
    if (reader == QLatin1String("2"))
        return r.value(0, 1).toLongLong();
    return std::nullopt;
}

QDateTime JournalEventTime(vessar::db::Session& db, const QString& evid, const QString& dvs, const QString& shownTime)
{
    bool ok = false;
    // If the id is not a number, no row matches or the stored time is invalid, the time shown in
    // the journal is parsed instead.
    const qint64 id = evid.trimmed().toLongLong(&ok);
    if (ok) {
        const vessar::db::Result r = DbQuery(db, QStringLiteral("SELECT dt FROM fb_evn WHERE id=:id AND dvs=:dvs"),
                                             Params{{QStringLiteral("id"), id}, {QStringLiteral("dvs"), dvs}});
        if (!r.isEmpty() && r.value(0, 0).toDateTime().isValid())
            return r.value(0, 0).toDateTime();
    }
    return vessar::monitoring::ParseJournalTime(shownTime);
}

std::optional<TrassirCameraRef> LoadTrassirCameraRef(vessar::db::Session& db, qint64 id)
{
    const vessar::db::Result r =
        DbQuery(db, QStringLiteral("SELECT guid,name FROM trassir_cams WHERE id=:id"), Params{{QStringLiteral("id"), id}});
    if (r.isEmpty())
        return std::nullopt;
    return TrassirCameraRef{r.value(0, 0).toString().trimmed(), r.value(0, 1).toString()};
}

ControllerKind LoadControllerKind(vessar::db::Session& db, const QString& dvs)
{
    const vessar::db::Result r =
        DbQuery(db, QStringLiteral("SELECT vor,vtype FROM fb_dvs WHERE id=:id"), Params{{QStringLiteral("id"), dvs}});
    // An unknown controller gives a default-constructed kind, not an error.
    if (r.isEmpty())
        return {};
    return {r.value(0, 0).toString(), r.value(0, 1).toString()};
}

} // namespace vessar::video
