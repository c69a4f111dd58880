#include "devices/ui/controllerreplaceregister.h"

#include "devices/ui/controllerreplacepanel.h"
#include "mainwindow/ui/sectionregistry.h"

namespace vessar::devices {

void RegisterControllerReplaceSection()
{
    vessar::mainwindow::RegisterSection(vessar::mainwindow::Section::Utilities, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new ControllerReplacePanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<ControllerReplacePanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}

} // namespace vessar::devices
