#include "access/ui/accessregister.h"

#include "access/ui/accessschedulespanel.h"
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

} // namespace vessar::access
