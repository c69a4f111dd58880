/*
 * Gives the main window the callbacks for the database section: one creates its panel, the other
 * opens it, and leaving the section needs no step.
 */
#include "database/ui/databaseregister.h"

#include "database/ui/databasesectionpanel.h"
#include "mainwindow/ui/sectionregistry.h"

namespace vessar::database {

void RegisterDatabaseSection()
{
    mainwindow::RegisterSection(mainwindow::Section::Database, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new DatabaseSectionPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<DatabaseSectionPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}

} // namespace vessar::database
