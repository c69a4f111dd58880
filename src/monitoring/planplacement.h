#pragma once
// What the plan editor offers for placing and how an icon moves: the placement entries of the two
// camera systems and the fire panel, the names of new pages, centring and dragging.
#include "monitoring/planmodel.h"
#include "platform/db/db.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::monitoring {

// One Unitronik object as the plans use it.
struct UnitronikObject {
    int id = 0;
    int parentId = 0;
    QString name;
    QString parentName;
    int tip = 0;          // 2 device, 25 and 26 the sensor kinds
    int parentDevice = 0; // parentId when the parent is a device, else 0
};
// "SELECT id,name,parent_id,tip,plan_id,posx,posy FROM unitronik order by parent_id,name,id"
// with parent names and devices filled in. Throws DbError.
QVector<UnitronikObject> LoadUnitronikObjects(vessar::db::Session& main);

struct CameraRow {
    QString id;
    QString name;
    QString server; // Trassir only
    QString guid;   // Trassir only
    int port = 0;   // Trassir only, with login and the password in the clear
    QString login{};
    QString pass{};
};
// Linia cameras in ascending id, Trassir cameras in ascending name (with their server access,
// the stored password decrypted). Throws DbError.
QVector<CameraRow> LoadLiniaCameras(vessar::db::Session& main);
QVector<CameraRow> LoadTrassirCameras(vessar::db::Session& main);

// One entry of a placement submenu.
struct PlacementEntry {
    QString caption;
    QString id;          // what is placed (camera or object id)
    int menuPicture = -1; // 46 device, 0 and 1 the sensor kinds
    bool sensor = false;
};
// Cameras without an editor icon; Trassir entries are captioned "[server] name" for the loader
// and `name` alone when the editor rebuilds the menu.
QVector<PlacementEntry> CameraPlacementEntries(const QVector<CameraRow>& cameras, const QMap<QString, PlanIcon>& placed,
                                               bool withServer);
// Fire-panel devices and their sensors without icons. A placed device hides its sensors. With
// `dropBareDevices` (the loader) a device whose sensors offer nothing is left out as well.
QVector<PlacementEntry> UnitronikPlacementEntries(const QVector<UnitronikObject>& objects,
                                                  const QMap<QString, PlanIcon>& placed, bool dropBareDevices);
// The refusal when a device is to be placed while one of its sensors lies on a plan; empty when
// it may be placed.
QString UnitronikPlacementRefusal(const QVector<UnitronikObject>& objects, const QMap<QString, PlanIcon>& placed,
                                  const QString& id);

// "Безымянный" + n, n one more than the pages already so named.
QString NewPlanPageName(const QStringList& captions);
// The icon's position when placed at a click: centred on it.
QPoint CentredPosition(const QPoint& click, IconKind kind);
// One axis of a drag: the new stored value, or the old one when it would go below -1.
int DragAxis(int stored, int delta);
// The next camera angle, clockwise or anticlockwise by 45 degrees.
int RotateAngle(int angle, bool clockwise);

} // namespace vessar::monitoring
