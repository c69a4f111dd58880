#pragma once
// The stored plans as plain data: pages with their pictures and the icons placed on them, each
// icon kind kept in a map keyed by its own id so that placing, removing and painting never depend
// on positions in parallel lists.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

#include <optional>

namespace vessar::monitoring {

enum class IconKind { Controller, SubDevice, Linia, Trassir, Unitronik };

// One icon on a plan page. `id` is the controller id (12 hex digits), the full sub-device id
// ("000B3C1A2B3C_5"), the camera id or the fire-panel object id as text.
struct PlanIcon {
    IconKind kind = IconKind::Controller;
    QString id;
    int left = 0;   // position of the top-left corner on the plan picture
    int top = 0;
    int plan = 0;   // page index
    int rotate = 0; // cameras only: 0, 45, ..., 315
    QString hint{};   // shown on hover
    QString liveId{}; // what the live icon is named by (a Trassir camera's guid); empty: `id`
    int tip = 0;    // fire-panel objects: 2 device, 25 and 26 the sensor kinds
};

struct PlanPage {
    QString name;
    QString pictureKey;  // shg.id of the stored picture; empty for a page not stored yet
    QByteArray picture;  // JPEG bytes exactly as loaded or as read from the operator's file
};

// An fb_pld row the editor does not own (a controller this operator may not see, or a row of
// neither form): the save writes it back untouched.
struct ForeignPlanRow {
    QString id;
    int top = 0;
    int left = 0;
    int plan = 0;
};

struct PlanSet {
    QVector<PlanPage> pages;
    QMap<QString, PlanIcon> controllers; // by controller id
    QMap<QString, PlanIcon> subDevices;  // by full sub-device id
    QMap<QString, PlanIcon> linia;       // by camera id
    QMap<QString, PlanIcon> trassir;     // by camera id
    QMap<QString, PlanIcon> unitronik;   // by object id
    QVector<ForeignPlanRow> foreignRows;

    QMap<QString, PlanIcon>& icons(IconKind kind);
    const QMap<QString, PlanIcon>& icons(IconKind kind) const;
    // Icons of one page, every kind, in kind order.
    QVector<PlanIcon> iconsOnPage(int plan) const;
    // Deletes page `index`: its icons go, the icons of later pages move down one page.
    void removePage(int index);
};

// A controller id is a CAN controller when characters 3-4 are "CA".
bool IsCanController(const QString& controllerId);

// The fb_pld key of sub-device n of a controller: the last six digits, "_" and n ("1A2B3C_5").
QString SubDeviceKey(const QString& controllerId, int n);
// The full id ("000B3C" + stored key) and number of an fb_pld key whose first "_" is its 7th
// character; nothing for any other text.
struct SubDeviceRef {
    QString fullId;      // "000B3C1A2B3C_5"
    QString controllerId; // "000B3C1A2B3C"
    int number = 0;
};
std::optional<SubDeviceRef> SubDeviceFromKey(const QString& key);
// The fb_pld key of a full sub-device id ("000B3C1A2B3C_5" -> "1A2B3C_5").
QString SubDeviceStoredKey(const QString& fullId);

// Object names other parts of the program find icons by.
QString EditorIconName(IconKind kind, const QString& id);
// Live icons: Trassir cameras are named by their guid, which the caller passes as `id`.
QString LiveIconName(IconKind kind, const QString& id);
// Edge of the square icon in pixels.
int IconSize(IconKind kind);

} // namespace vessar::monitoring
