// Pictures of the users section on the demo register and of its two filter dialogs, of the
// directories section, the department picker and the vehicles section (every page) (vessar-screenshots).
#include "people/ui/archivefilterdialog.h"
#include "people/ui/archivemappingdialog.h"
#include "people/ui/archivesectionpanel.h"
#include "people/ui/departmentpickerwindow.h"
#include "people/ui/employeepickerwindow.h"
#include "people/ui/vehiclepickerwindow.h"
#include "people/ui/departmentssectionpanel.h"
#include "people/ui/departmenttreewidget.h"
#include "people/ui/gridfilterdialog.h"
#include "people/ui/groupactionswizard.h"
#include "people/ui/peoplepickerdialog.h"
#include "people/ui/propertychangedialog.h"
#include "people/ui/scheduleextenddialog.h"
#include "people/ui/vehiclessectionpanel.h"
#include "people/ui/peoplefilterdialog.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/shellfixture.h"

#include "shots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vessar::people;

// Each set on the demo register, every department in view.
class PeopleWindows : public testsupport::DemoDatabasesSuite {
protected:
    // Runs before each test. The session is pointed at the test databases and the temporary
    // settings folder before the connections are opened, and the department filter is emptied so
    // that no earlier choice narrows the lists.
    void SetUp() override
    {
        testsupport::UseTestSession(*s_dbs, settings.path());
        vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
        vessar::session::state().workstation().DepartmentFilter.clear();
    }
    // Called after the test body has returned, so the panels and dialogs local to a test are
    // already destroyed when the connections close.
    void TearDown() override { vessar::session::CloseMainConnections(); }

    // Needed by the pictures that are grabbed and saved directly; shots::save is given a bare file
    // name instead.
    const QString dir = shots::folder();
    QTemporaryDir settings;
};

TEST_F(PeopleWindows, UsersSectionAndDialogs)
{

    UsersSectionPanel panel;
    panel.resize(1500, 800);
    panel.show();
    panel.OpenSection();
    panel.chooseQuickPosition(1690000000109); // "Охранник": the filter is on
    panel.table()->sortBy(7, false);
    panel.table()->sortBy(2, true);
    // The scroll handler is called directly with a position, since no scroll bar is dragged here.
    // The events are then processed so that the grab shows the new rows.
    panel.table()->onScrollReleased(12);
    QApplication::processEvents();
    EXPECT_TRUE(panel.grab().save(dir + QStringLiteral("/users-section-filtered.png")));

    panel.OpenSection();
    panel.table()->onScrollReleased(150);
    panel.editPanelButton->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand instead of being left to
    // a signal.
    panel.onEditPanelButton();
    QApplication::processEvents();
    EXPECT_TRUE(panel.grab().save(dir + QStringLiteral("/users-section-scrolled.png")));

    PeopleFilterDialog* filter = PeopleFilterDialog::instance();
    UserFilters f;
    f.setPattern(SurnameSlot, QStringLiteral("ИВАН%"));
    f.position = 1690000000105;
    f.balance = BalanceCondition{BalanceOp::Greater, 100};
    // The timer has to be armed before run, which holds the test until the dialog closes. After 50
    // ms the dialog's own event loop calls this lambda, which takes the picture and rejects the
    // dialog; without it the test would wait for a user.
    QTimer::singleShot(50, filter, [&] {
        filter->grab().save(dir + QStringLiteral("/TForm89.png"));
        filter->reject();
    });
    filter->run(f);

    GridFilterDialog* grid = GridFilterDialog::instance();
    grid->surnameField->setText(QStringLiteral("Иван*"));
    grid->show();
    grid->showDepartmentTree();
    QApplication::processEvents();
    // The first round of events lays out the opened tree, adjustSize then fits the window to it,
    // and the second round applies the new size before the grab.
    grid->adjustSize();
    QApplication::processEvents();
    EXPECT_TRUE(grid->grab().save(dir + QStringLiteral("/TForm17-tree.png")));
    // Takes the fourth child of the first top-level department, as child counts from zero. It is
    // made current first because chooseDepartment is given no argument.
    grid->departmentTree->setCurrentItem(grid->departmentTree->topLevelItem(0)->child(3));
    grid->chooseDepartment();
    grid->adjustSize();
    QApplication::processEvents();
    EXPECT_TRUE(grid->grab().save(dir + QStringLiteral("/TForm17.png")));
    // The dialog is a shared instance that is not destroyed with this test, so it is hidden
    // explicitly.
    grid->hide();
}

TEST_F(PeopleWindows, DirectoriesPickerAndVehicles)
{

    DepartmentsSectionPanel departments;
    departments.resize(1300, 750);
    departments.show();
    departments.OpenSection();
    departments.tree->expandAll();
    departments.tree->setCurrentItem(departments.tree->root()->child(0));
    shots::save(&departments, "section8-departments.png");

    DepartmentPickerWindow picker;
    picker.prepare(0);
    picker.show();
    picker.searchEdit->setText(QStringLiteral("от"));
    // The search is started directly, so the picture does not depend on a key press or a typing
    // delay.
    picker.runSearch();
    shots::save(&picker, "tform49-picker.png");

    // The demo data carries vehicles and archived people.
    VehiclesSectionPanel vehicles;
    vehicles.resize(1400, 800);
    vehicles.show();
    vehicles.OpenSection();
    vehicles.loadCard();
    // Entry i names the picture of pager page i. Another page would need both a name here and a
    // higher loop bound.
    const char* pages[] = {"section23-page0.png", "section23-page1.png", "section23-page2.png", "section23-page3.png"};
    for (int i = 0; i < 4; ++i) {
        vehicles.pager->setCurrentIndex(i);
        shots::save(&vehicles, pages[i]);
    }

    ArchiveSectionPanel archive;
    archive.resize(1300, 600);
    archive.show();
    archive.loadList();
    shots::save(&archive, "section25-archive.png");
    // Both archive dialogs belong to the panel and are only filled and shown. Neither is
    // confirmed, so the list behind them is not filtered or mapped.
    ArchiveFilterDialog* filter = archive.filterDialog();
    filter->bySurname->setChecked(true);
    filter->surname->setText(QStringLiteral("Арх*^Пет*"));
    filter->show();
    shots::save(filter, "tform74-filter.png");
    ArchiveMappingDialog* mapping = archive.mappingDialog();
    mapping->prepare(true, QStringLiteral("Старый цех"));
    mapping->show();
    shots::save(mapping, "tform43-mapping.png");

    EmployeePickerWindow employees;
    employees.fill();
    employees.show();
    shots::save(&employees, "tform29-employees.png");
    vessar::ui::StringGrid cardVehicles;
    VehiclePickerWindow vehiclePicker;
    // The picker keeps a pointer to the grid, so the grid is declared first and outlives it. The
    // target is set before fill.
    vehiclePicker.target = &cardVehicles;
    vehiclePicker.fill();
    vehiclePicker.show();
    shots::save(&vehiclePicker, "tform64-vehicles.png");
}

TEST_F(PeopleWindows, PickerAndGroupActions)
{

    PeoplePickerDialog picker;
    // One dialog serves both modes; prepare is called again for each, and the file name follows
    // the mode.
    for (const auto& [mode, name] : {std::pair{QStringLiteral("sd3"), "TForm10-sd3.png"},
                                     std::pair{QStringLiteral("gkey"), "TForm10-gkey.png"}}) {
        PickerInput in;
        in.mode = mode;
        in.currentPerson = 1700000000001;
        picker.prepare(in);
        picker.cancelInfoBox();
        // Row 0 is the header, so the ticks go to the first three people, in column 0.
        for (int r = 1; r <= 3; ++r)
            picker.grid->SetCheckBoxState(0, r, true);
        shots::save(&picker, name);
    }

    GroupActionsWizard wizard;
    wizard.resize(1000, 750);
    wizard.prepare();
    // A condition is made of a tick and a text at the same index; both are set before onNext
    // leaves the first step.
    wizard.lineTicks[GroupSurname]->setChecked(true);
    wizard.textFields[GroupSurname]->setText(QStringLiteral("%ов%"));
    wizard.extraGroup->button(1)->setChecked(true);
    shots::save(&wizard, "TForm92-step1.png");
    wizard.onNext();
    // Ticks every other person: with five data rows, 1, 3 and 5 are toggled while 2 and 4 stay as
    // they were. This shows both row states in one picture.
    for (int r = 1; r <= wizard.grid->DataRowCount(); r += 2)
        wizard.toggleRow(r);
    shots::save(&wizard, "TForm92-step2.png");
    wizard.onNext();
    wizard.actions->setCurrentRow(GroupActionsWizard::PropertyAction);
    shots::save(&wizard, "TForm92-step3.png");

    PropertyChangeDialog property;
    property.prepare();
    property.propertyList->setCurrentIndex(int(GroupProperty::Department));
    // The list index equals the enum value, and the handler is called with that same value so the
    // dialog switches to the department input.
    property.onPropertyChosen(int(GroupProperty::Department));
    shots::save(&property, "selectdateform.png");
    ScheduleExtendDialog schedules;
    // The current year is used, so this picture changes with the year in which it is taken.
    schedules.prepare(QDate::currentDate().year());
    shots::save(&schedules, "graphupdate.png");
}
