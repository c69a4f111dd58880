// Pictures of the users section on the demo register and of its two filter dialogs, written to
// $VESSAR_SCREENSHOT_DIR for review (skipped without it).
#include "people/ui/gridfilterdialog.h"
#include "people/ui/peoplefilterdialog.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vessar::people;

// Renders widgets off a live session and saves them as PNG files; the only checks are that most of
// the saves succeed. One test walks through the states in order: the section filtered, sorted and
// scrolled, then reopened with the edit panel out, then each dialog. The panel and both dialogs
// read through the main connections, so these open first and close last.
class PeopleScreenshots : public testsupport::DemoDatabasesSuite {
protected:
    // The demo databases are only made when pictures are asked for.
    static void SetUpTestSuite()
    {
        if (!qEnvironmentVariableIsEmpty("VESSAR_SCREENSHOT_DIR"))
            DemoDatabasesSuite::SetUpTestSuite();
    }
};

TEST_F(PeopleScreenshots, UsersSectionAndDialogs)
{
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    // Must come before s_dbs is dereferenced: without the variable the suite setup made no
    // databases.
    if (dir.isEmpty())
        GTEST_SKIP() << "VESSAR_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    QTemporaryDir settings;
    testsupport::UseTestSession(*s_dbs, settings.path());
    vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
    vessar::session::state().workstation().DepartmentFilter.clear();

    UsersSectionPanel panel;
    panel.resize(1500, 800);
    panel.show();
    panel.OpenSection();
    panel.chooseQuickPosition(1690000000109); // "Охранник": the filter is on
    panel.table()->sortBy(7, false);
    // true adds column 2 as a second sort key behind column 7; false above replaced the whole
    // list.
    panel.table()->sortBy(2, true);
    panel.table()->onScrollReleased(12);
    QApplication::processEvents();
    EXPECT_TRUE(panel.grab().save(dir + QStringLiteral("/users-section-filtered.png")));

    // Opening again drops the filter and both sort keys, so position 150 counts in the full list.
    panel.OpenSection();
    panel.table()->onScrollReleased(150);
    panel.editPanelButton->setChecked(true);
    panel.onEditPanelButton();
    QApplication::processEvents();
    EXPECT_TRUE(panel.grab().save(dir + QStringLiteral("/users-section-scrolled.png")));

    PeopleFilterDialog* filter = PeopleFilterDialog::instance();
    UserFilters f;
    f.setPattern(SurnameSlot, QStringLiteral("ИВАН%"));
    f.position = 1690000000105;
    f.balance = BalanceCondition{BalanceOp::Greater, 100};
    // Queued before run(), which blocks until the dialog closes: the timer fires inside it, takes
    // the picture, and reject() lets the test go on.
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
    grid->adjustSize();
    QApplication::processEvents();
    EXPECT_TRUE(grid->grab().save(dir + QStringLiteral("/TForm17-tree.png")));
    // Item 0 is the root, which chooses nothing, so a department below it is taken; the tree needs
    // at least four there.
    grid->departmentTree->setCurrentItem(grid->departmentTree->topLevelItem(0)->child(3));
    grid->chooseDepartment();
    // Choosing hid the tree, so the dialog is fitted to its contents again.
    grid->adjustSize();
    QApplication::processEvents();
    EXPECT_TRUE(grid->grab().save(dir + QStringLiteral("/TForm17.png")));
    grid->hide();
    vessar::session::CloseMainConnections();
}
