/*
 * Gathers in one object what the plans need from the camera and fire-panel tables, and keeps the
 * latest such object for the rest of the program. A load takes the module switches as an argument
 * and stores them beside the lists, so a reader can tell an empty list from a switched-off system.
 * Loading does not publish: the result becomes current when it is handed to the setter.
 */
#include "monitoring/planobjects.h"

#include "monitoring/planstore.h"
#include "session/sessionstate.h"
#include "session/workstationstate.h"

namespace vessar::monitoring {

bool PlanModules::on(IconKind kind) const
{
    switch (kind) {
    case IconKind::Linia: return linia;
    case IconKind::Trassir: return trassir;
    case IconKind::Unitronik: return unitronik;
    default: return true; // controllers and their sub-devices belong to no module
    }
}

// The values are filled in by position and must follow the field order of PlanModules. The result
// is a copy, so later changes of the workstation do not reach it.
PlanModules CurrentPlanModules()
{
    const auto& ws = vessar::session::state().workstation();
    return {ws.ModuleLinia, ws.ModuleTrassir, ws.ModuleUnitronik};
}

const QMap<QString, PlanIcon>& PlanObjects::placed(IconKind kind) const
{
    // The method returns a reference, so the empty map for controllers and sub-devices has to
    // outlive the call.
    static const QMap<QString, PlanIcon> none;
    switch (kind) {
    case IconKind::Linia: return linia;
    case IconKind::Trassir: return trassir;
    case IconKind::Unitronik: return unitronik;
    default: return none;
    }
}

PlanObjects LoadPlanObjects(vessar::db::Session& main, const PlanModules& modules)
{
    PlanObjects o;
    o.modules = modules;
    if (modules.linia) {
        o.liniaAlerts = LoadCameraAlerts(main, VideoSystem::Linia);
        o.liniaCameras = LoadLiniaCameras(main);
    }
    if (modules.trassir) {
        o.trassirAlerts = LoadCameraAlerts(main, VideoSystem::Trassir);
        o.trassirCameras = LoadTrassirCameras(main);
    }
    if (modules.unitronik)
        o.unitronikObjects = LoadUnitronikObjects(main);
    // These three reads stand outside the switches on purpose: SavePlanSet resets the positions in
    // these tables before writing the ones it was given.
    o.linia = LoadPlacedIcons(main, IconKind::Linia);
    o.trassir = LoadPlacedIcons(main, IconKind::Trassir);
    o.unitronik = LoadPlacedIcons(main, IconKind::Unitronik);
    return o;
}

namespace {
PlanObjects& current()
{
    // Created empty on first use, so reading before the first load finds empty lists and all
    // modules off.
    static PlanObjects objects;
    return objects;
}
} // namespace

const PlanObjects& CurrentPlanObjects() { return current(); }
// Assigns into the same object: a reference from CurrentPlanObjects then shows the new data, but
// pointers or iterators into the old lists must not be kept across this call.
void SetCurrentPlanObjects(PlanObjects objects) { current() = std::move(objects); }

QVector<CameraMenuEntry> CameraMenuEntries(const QVector<CameraRow>& cameras, VideoSystem system)
{
    QVector<CameraMenuEntry> out;
    for (const CameraRow& c : cameras) {
        // A Trassir camera "Gate" on server "S1" is captioned "[S1] Gate" and hinted by its guid;
        // a Linia camera keeps its bare name.
        if (system == VideoSystem::Linia)
            out.append({c.name, c.id});
        else
            out.append({QLatin1Char('[') + c.server + QStringLiteral("] ") + c.name, c.guid});
    }
    return out;
}

} // namespace vessar::monitoring
