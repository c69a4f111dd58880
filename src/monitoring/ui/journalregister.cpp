/*
 * Registers the event journal with the main window: a factory for its panel, a load step that
 * forwards to the panel, no leave step, and a hook that applies workstation settings after window
 * creation.
 */
#include "monitoring/ui/journalregister.h"

#include "monitoring/ui/journalpanel.h"
#include "mainwindow/ui/sectionregistry.h"

namespace vessar::monitoring {

void RegisterJournalSection()
{
    mainwindow::RegisterSection(mainwindow::Section::EventJournal, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new JournalPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<JournalPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    // The terminal item and the property captions follow what the window's creation found.
    mainwindow::RegisterWindowHook(mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        // The search yields nullptr when the window holds no journal panel, and the hook then does
        // nothing.
        if (JournalPanel* panel = JournalPanel::of(mainWindow))
            panel->ApplyWorkstation();
    });
}

} // namespace vessar::monitoring
