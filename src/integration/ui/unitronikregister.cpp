/*
 * Registers the three fire panel parts with the program: the modules page extension, the plan
 * commands and the journal section. The section's load callback resets the journal's period and
 * grid, and skips a panel of another type.
 */
#include "integration/ui/unitronikregister.h"

#include "integration/ui/unitronikjournalpanel.h"
#include "integration/ui/unitronikpage.h"
#include "integration/ui/unitronikplancommands.h"
#include "mainwindow/ui/sectionregistry.h"

namespace vessar::integration {

void RegisterUnitronik()
{
    RegisterUnitronikPage();
    RegisterUnitronikPlanCommands();
    vessar::mainwindow::RegisterSection(vessar::mainwindow::Section::FirePanelJournal, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new UnitronikJournalPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<UnitronikJournalPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}

} // namespace vessar::integration
