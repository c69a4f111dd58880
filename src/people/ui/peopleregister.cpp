#include "people/ui/peopleregister.h"

#include "accounts/ui/accountspanel.h"
#include "devices/controllerpagehooks.h"
#include "keys/keyhooks.h"
#include "mainwindow/ui/sectionregistry.h"
#include "people/ui/gridfilterdialog.h"
#include "people/ui/groupactionswizard.h"
#include "people/ui/peoplefilterdialog.h"
#include "people/ui/personcardview.h"
#include "people/ui/persondeletedialog.h"
#include "people/ui/peoplepickerservice.h"
#include "people/ui/peopletransfers.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/vehiclessectionpanel.h"
#include "platform/text/keynumbers.h"
#include "platform/ui/grid.h"
#include "mainwindow/ui/mainwindow.h"

#include <QApplication>

namespace vessar::people {

// The room owners of a controller's property pages are chosen in the picker (mode "hst").
static void RegisterRoomOwnerPicker()
{
    devices::controllerPageHooks().pickRoomOwners = [](QWidget* parent, const QString& id,
                                                       const QString& ownerList) -> std::optional<devices::RoomOwnerChoice> {
        PickerInput input;
        input.mode = pickermode::kRoomOwners;
        input.precheck = ownerList;
        input.controllerId = id;
        const PickerResult r = OpenPeoplePicker(input, parent);
        if (!r.applied)
            return std::nullopt;
        return devices::RoomOwnerChoice{r.text, r.count};
    };
}

// The people list of the reports section, in the program's main window; nullptr while that
// section has none.
static vessar::ui::StringGrid* ReportPeopleGrid()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<mainwindow::MainWindow*>(w))
            if (auto* grid = form->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid11")))
                return grid;
    return nullptr;
}

void RegisterPeopleSections()
{
    RegisterPersonCard();
    RegisterRoomOwnerPicker();
    RegisterPeopleTransfers();
    SetUsersToolbarAction(QStringLiteral("AdvToolBarButton102"), [](QWidget* panel) { OpenGroupActions(panel); });
    mainwindow::RegisterSection(mainwindow::Section::People, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new UsersSectionPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<UsersSectionPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    // The filter dialogs are made before the captions of the properties are read; they take them
    // once the main window has read them.
    mainwindow::RegisterWindowHook(mainwindow::WindowHook::Created, [](QWidget*) {
        if (auto* d = PeopleFilterDialog::instance())
            d->svrename();
        if (auto* d = GridFilterDialog::existing())
            d->svrename();
        PeoplePicker()->svrename();
    });
    // The accounts section's people button: the account's ids come ticked, the chosen ones go back.
    vessar::accounts::SetAccountsPeoplePicker(
        [](const QString& mode, QWidget* panel, const QString& personIds,
           const std::function<void(const QString&, int)>& apply) {
            PickerInput in;
            in.mode = mode;
            in.precheck = personIds;
            const PickerResult r = OpenPeoplePicker(in, panel);
            if (r.applied)
                apply(r.text, r.count);
        });
    // The keys section's batch page: its ticked keys go one each to the people ticked here.
    vessar::keys::SetKeyIssue([](const QStringList& keyNumbers, QWidget* page) {
        PickerInput in;
        in.mode = pickermode::kBatchKeys;
        in.keyTexts = keyNumbers;
        const PickerResult r = OpenPeoplePicker(in, page);
        return vessar::keys::KeyIssueOutcome{r.keysTried, r.keysGiven};
    });
    // The key card's holder and the holders of its issue history open the users section on
    // that person.
    vessar::keys::SetHolderJump([](QWidget* from, const QString& personId) { OpenPersonInUsersSection(from, personId); });
    // The client-side filter dialog works on the report people list of the main window.
    SetFilterGridSource(GridFilterDialog::kReportPeopleMode, [] { return ReportPeopleGrid(); });
}

QWidget* CreatePeopleDeleteWindow()
{
    return PersonDeleteDialog::instance();
}

QWidget* CreatePeopleFilterWindow()
{
    return PeopleFilterDialog::instance();
}

} // namespace vessar::people
