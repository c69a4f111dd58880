#include "access/ui/accessregister.h"

#include "access/ui/accessschedulespanel.h"
#include "access/ui/accessschemespanel.h"
#include "access/ui/boundpeopledialog.h"
#include "access/ui/commonzonespanel.h"
#include "mainwindow/ui/sectionregistry.h"

namespace vessar::access {

void RegisterAccessSchedulesSection()
{
    mainwindow::RegisterSection(mainwindow::Section::AccessSchedules, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new AccessSchedulesPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<AccessSchedulesPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}

void RegisterAccessSchemeSections()
{
    RegisterBoundPeopleHooks();
    mainwindow::RegisterSection(mainwindow::Section::AccessSchemes, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new AccessSchemesPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<AccessSchemesPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    mainwindow::RegisterSection(mainwindow::Section::CommonZones, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new CommonZonesPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<CommonZonesPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}

} // namespace vessar::access
