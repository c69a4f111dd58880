/*
 * Runs the users section's export, import and photo import. RegisterPeopleTransfers ties each
 * action to its toolbar button; a click passes the section panel to the action, which opens a
 * dialog that is kept for the next opening. An accepted import ends by loading the table's first
 * page again.
 */
#include "people/ui/peopletransfers.h"

#include "people/ui/peopleexportdialog.h"
#include "people/ui/peoplehooks.h"
#include "people/ui/peopleimportdialog.h"
#include "people/ui/photoimportdialog.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "platform/ui/grid.h"
#include "session/sessionstate.h"

#include <QPointer>

namespace vessar::people {

void ExportPeople(UsersSectionPanel* panel)
{
    // A row count of 1 is the heading row alone, so an empty table opens no dialog.
    if (panel->table()->grid()->RowCount() <= 1)
        return;
    static QPointer<PeopleExportDialog> dialog;
    // The pointer turns null if the parent window deletes the dialog; a new one is then made.
    if (!dialog)
        dialog = new PeopleExportDialog(panel->window());
    // The table's own conditions, so the export selects exactly the people the table lists.
    dialog->conditions = [table = QPointer<UsersTable>(panel->table())] {
        return table ? BuildUserConditions(table->filters(), vessar::session::state().workstation().DepartmentFilter)
                     : SqlConditions{};
    };
    dialog->exec();
}

void ImportPeople(UsersSectionPanel* panel)
{
    static QPointer<PeopleImportDialog> dialog;
    if (!dialog)
        dialog = new PeopleImportDialog(panel->window());
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The new people show in a table started afresh.
    UsersTable* table = panel->table();
    // Filters and sorting go back to their defaults first, because loadFirstPage reads with
    // whatever is set when it runs.
    table->filters().reset();
    panel->setFilterOn(false);
    table->sortList().setText(UserSortList::defaultText());
    table->window().resetLastFound();
    table->showSortPictures();
    table->loadFirstPage();
}

void ImportPhotos(UsersSectionPanel* panel)
{
    static QPointer<PhotoImportDialog> dialog;
    if (!dialog)
        dialog = new PhotoImportDialog(vessar::session::state().workstation().ModuleDahua, panel->window());
    if (dialog->exec() == QDialog::Accepted)
        panel->table()->loadFirstPage();
}

void RegisterPeopleTransfers()
{
    // Adapts an action to the toolbar's plain widget; one that is not a section panel is ignored.
    auto on = [](void (*action)(UsersSectionPanel*)) {
        return [action](QWidget* w) {
            if (auto* panel = qobject_cast<UsersSectionPanel*>(w))
                action(panel);
        };
    };
    SetUsersToolbarAction(QStringLiteral("AdvToolBarButton18"), on(&ExportPeople));
    SetUsersToolbarAction(QStringLiteral("AdvToolBarButton19"), on(&ImportPeople));
    SetUsersToolbarAction(QStringLiteral("AdvToolBarButton61"), on(&ImportPhotos));
}

} // namespace vessar::people
