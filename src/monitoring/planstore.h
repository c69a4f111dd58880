#pragma once
// Reading and writing the plans: fb_plm and fb_pld with the position columns of linia_cams,
// trassir_cams and unitronik on the main database, the pictures in shg on the image database.
#include "monitoring/planmodel.h"
#include "platform/db/db.h"

#include <functional>
#include <optional>

namespace vessar::monitoring {

// Whether the operator may see a controller on the plans.
using ControllerFilter = std::function<bool(const QString& controllerId)>;
// The filter of the signed-in operator: AllowedDevices and entry 0 of an observer's lists.
ControllerFilter OperatorControllerFilter();

// Every stored plan in page order with its picture bytes (empty when the picture row is
// missing) and every placed icon. Controller rows the filter refuses and rows of neither form
// are kept aside as foreign rows. Throws DbError.
PlanSet LoadPlanSet(vessar::db::Session& main, vessar::db::Session& image, const ControllerFilter& mayShow);
// The placed camera or fire-panel icons of one kind (Linia, Trassir, Unitronik), as LoadPlanSet
// reads them. Throws DbError.
QMap<QString, PlanIcon> LoadPlacedIcons(vessar::db::Session& main, IconKind kind);

// What stops a save before anything is written: the first page without a name, then the first
// page whose name the database cannot store, then the first page without a picture.
struct PlanSaveProblem {
    int page = 0;
    QString message;
};
std::optional<PlanSaveProblem> CheckPlanSet(const PlanSet& set);

// Stores the whole set. New pictures go under fresh keys first (the loaded bytes, never
// re-encoded), then every main-database change runs in one transaction, and only then are the
// pictures of the old keys dropped: a failure at any point leaves the stored plans as they were
// and throws the DbError. On success the pages carry their new keys. Foreign rows are written back.
void SavePlanSet(vessar::db::Session& main, vessar::db::Session& image, PlanSet& set,
                 const std::function<QString()>& makeKey = {});

// Caption of a live page: "name (count)" with the number of controller icons on it.
QString LivePageCaption(const QString& name, int controllerCount);
// Hint of a sub-device icon: "D" + its number.
QString SubDeviceHint(const QString& fullId);

} // namespace vessar::monitoring
