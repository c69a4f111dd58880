#pragma once
// What the loaders of camera and fire-panel icons read for the plans: per video system the
// cameras and the controllers' camera bindings, the fire panel's objects, and the placed icons of
// all three. A system whose module is switched off gets no lists and no icons on screen; its
// stored positions are still read so that a plan save keeps them.
#include "monitoring/cameraalerts.h"
#include "monitoring/planmodel.h"
#include "monitoring/planplacement.h"
#include "platform/db/db.h"

#include <QHash>

namespace vessar::monitoring {

// The module switches the loaders follow (ModuleLinia, ModuleTrassir, ModuleUnitronik).
struct PlanModules {
    bool linia = false;
    bool trassir = false;
    bool unitronik = false;
    bool on(IconKind kind) const;
};
// The switches of the signed-in workstation as they stand now.
PlanModules CurrentPlanModules();

struct PlanObjects {
    PlanModules modules;
    QHash<QString, CameraAlert> liniaAlerts;   // newest binding per controller
    QHash<QString, CameraAlert> trassirAlerts;
    QVector<CameraRow> liniaCameras;           // ascending id
    QVector<CameraRow> trassirCameras;         // ascending name, password in the clear
    QVector<UnitronikObject> unitronikObjects; // parent_id, name, id order
    QMap<QString, PlanIcon> linia;             // placed icons by id, whatever the switches
    QMap<QString, PlanIcon> trassir;
    QMap<QString, PlanIcon> unitronik;
    const QMap<QString, PlanIcon>& placed(IconKind kind) const;
};

// Reads everything above in one go; lists of switched-off systems stay empty. Throws DbError.
PlanObjects LoadPlanObjects(vessar::db::Session& main, const PlanModules& modules);

// The last lists the loaders read (user-interface thread): what the video windows open cameras
// by and what the event reactions look camera bindings up in.
const PlanObjects& CurrentPlanObjects();
void SetCurrentPlanObjects(PlanObjects objects);

// One item of a monitoring toolbar drop-down: the caption shown, and the hint that names the
// camera (a Linia camera's id, a Trassir camera's guid).
struct CameraMenuEntry {
    QString caption;
    QString hint;
};
// Every camera of the system, in the loader's order: Linia by name, Trassir as "[server] name".
QVector<CameraMenuEntry> CameraMenuEntries(const QVector<CameraRow>& cameras, VideoSystem system);

} // namespace vessar::monitoring
