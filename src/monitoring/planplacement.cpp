/*
 * Reads cameras and fire-panel objects and works out which of them can still be put on a plan. The
 * loaders fill plain rows; the entry builders then compare those rows with the icons already
 * placed, whose maps are keyed by id text, so numeric ids are turned into text before each lookup.
 * For the fire panel the builders and the refusal check work from opposite ends: a placed device
 * hides its sensors, and a placed sensor blocks its device. The remaining functions are small
 * arithmetic for page names, positions and angles.
 */
#include "monitoring/planplacement.h"

#include "session/camerapass.h"

#include <QHash>

namespace vessar::monitoring {

namespace db = vessar::db;

QVector<UnitronikObject> LoadUnitronikObjects(db::Session& main)
{
    QVector<UnitronikObject> out;
    const db::Result r = main.query(
        QStringLiteral("SELECT id,name,parent_id,tip,plan_id,posx,posy FROM unitronik order by parent_id,name,id"));
    for (const db::Row& row : r.rows) {
        UnitronikObject o;
        o.id = row.value(0).toInt();
        o.name = row.value(1).toString();
        o.parentId = row.value(2).toInt();
        o.tip = row.value(3).toInt();
        out.append(o);
    }
    // Parents are resolved in a second pass because the rows are sorted by parent_id, and a parent
    // may come after its children. The map holds pointers into the list, so nothing may be
    // appended to it from here on.
    QHash<int, const UnitronikObject*> byId;
    for (const UnitronikObject& o : out)
        byId.insert(o.id, &o);
    for (UnitronikObject& o : out) {
        // An id not in the map yields a null pointer; such an object keeps an empty parent name
        // and parent device 0.
        if (const UnitronikObject* parent = byId.value(o.parentId)) {
            o.parentName = parent->name;
            // parentDevice is set for a parent of kind 2 only, which is what
            // UnitronikPlacementRefusal relies on.
            if (parent->tip == 2)
                o.parentDevice = parent->id;
        }
    }
    return out;
}

QVector<CameraRow> LoadLiniaCameras(db::Session& main)
{
    QVector<CameraRow> out;
    for (const db::Row& row : main.query(QStringLiteral("SELECT id,name FROM linia_cams ORDER BY id")).rows) {
        CameraRow c;
        c.id = row.value(0).toString();
        c.name = row.value(1).toString();
        out.append(c);
    }
    return out;
}

QVector<CameraRow> LoadTrassirCameras(db::Session& main)
{
    QVector<CameraRow> out;
    const db::Result r = main.query(
        QStringLiteral("SELECT id,name,server,guid,port,login,pass FROM trassir_cams ORDER BY name"));
    for (const db::Row& row : r.rows) {
        CameraRow c;
        c.id = row.value(0).toString();
        c.name = row.value(1).toString();
        c.server = row.value(2).toString();
        c.guid = row.value(3).toString();
        c.port = row.value(4).toInt();
        c.login = row.value(5).toString();
        c.pass = vessar::session::DecryptCameraPass(row.value(6).toString());
        out.append(c);
    }
    return out;
}

QVector<PlacementEntry> CameraPlacementEntries(const QVector<CameraRow>& cams, const QMap<QString, PlanIcon>& placed,
                                               bool withServer)
{
    QVector<PlacementEntry> out;
    // Keeps the order of the cameras given. The entries leave the picture at -1 and the sensor
    // flag off, their defaults.
    for (const CameraRow& c : cams)
        if (!placed.contains(c.id))
            out.append({withServer ? QLatin1Char('[') + c.server + QStringLiteral("] ") + c.name : c.name, c.id});
    return out;
}

// Take device 7 with sensor 8 of kind 25 and sensor 9 of kind 26, where 9 is already placed: the
// result is device 7 with picture 46, then sensor 8 with picture 0. Each device is followed
// directly by its own sensors.
QVector<PlacementEntry> UnitronikPlacementEntries(const QVector<UnitronikObject>& objects,
                                                  const QMap<QString, PlanIcon>& placed, bool dropBareDevices)
{
    QVector<PlacementEntry> out;
    for (const UnitronikObject& device : objects) {
        // Skipping a placed device here also skips the inner loop, and that is what hides its
        // sensors.
        if (device.tip != 2 || placed.contains(QString::number(device.id)))
            continue;
        // Collected apart from the result because whether the device is listed at all can depend
        // on this list being empty.
        QVector<PlacementEntry> sensors;
        for (const UnitronikObject& s : objects) {
            if (s.parentId != device.id || (s.tip != 25 && s.tip != 26) || placed.contains(QString::number(s.id)))
                continue;
            sensors.append({QStringLiteral("  —  [") + s.parentName + QStringLiteral("] ") + s.name, QString::number(s.id),
                            s.tip == 25 ? 0 : 1, true});
        }
        if (dropBareDevices && sensors.isEmpty())
            continue;
        out.append({device.name, QString::number(device.id), 46, false});
        out += sensors;
    }
    return out;
}

QString UnitronikPlacementRefusal(const QVector<UnitronikObject>& objects, const QMap<QString, PlanIcon>& placed,
                                  const QString& id)
{
    // Looks at the children of the id, not at the object itself. An id that is not a device has no
    // child with parentDevice set, so it gets the empty answer.
    for (const UnitronikObject& o : objects)
        if (QString::number(o.parentId) == id && o.parentDevice != 0 && placed.contains(QString::number(o.id)))
            return QStringLiteral("Невозможно разместить УПА при размещенных дочерних устройствах!");
    return {};
}

// Any caption that begins with the word counts, whatever follows it; with two such pages the new
// one gets number 3.
QString NewPlanPageName(const QStringList& captions)
{
    int n = 1;
    for (const QString& c : captions)
        if (c.startsWith(QStringLiteral("Безымянный")))
            ++n;
    return QStringLiteral("Безымянный") + QString::number(n);
}

// A 32-pixel icon clicked at (100, 50) lands at (84, 34).
QPoint CentredPosition(const QPoint& click, IconKind kind)
{
    const int h = IconSize(kind) / 2;
    return click - QPoint(h, h);
}

// A move too far is dropped whole, not cut to the limit: from 10, a delta of -11 gives -1, while
// -12 leaves 10.
int DragAxis(int stored, int delta)
{
    const int moved = stored + delta;
    return moved >= -1 ? moved : stored;
}

// Adding 315 is a turn back by 45 without going negative: 0 anticlockwise gives 315, and 315
// clockwise gives 0. The second remainder brings a negative input into range as well, so -90
// clockwise gives 315.
int RotateAngle(int angle, bool clockwise)
{
    return ((angle + (clockwise ? 45 : 315)) % 360 + 360) % 360;
}

} // namespace vessar::monitoring
