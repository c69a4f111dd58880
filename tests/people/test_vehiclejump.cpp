// The people sections inside the main window on the demo data: a double click on a person bound
// to a vehicle takes the operator to the users section with that person selected, and only when
// the operator's menu offers the users section; a new person's card keeps the operator in it.
#include "mainwindow/keepalive.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sectionregistry.h"
#include "people/ui/departmentsregister.h"
#include "people/ui/peopleregister.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "people/ui/vehiclessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/menubar.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/shellfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vessar::people;
using vessar::mainwindow::MainWindow;
using vessar::mainwindow::Section;

namespace {

// Each test builds its own main window on the databases of the suite. Session state and the
// section registry are global to the process, so SetUp resets them and TearDown clears the
// registry again.
class VehicleJump : public testsupport::DemoDatabasesSuite {
protected:
    void SetUp() override
    {
        testsupport::UseTestSession(*s_dbs, m_settings.path());
        auto& st = vessar::session::state();
        st.setOperatorLogin(QStringLiteral("admin"));
        // Operator settings left over from another test could change what the window offers, so
        // they are emptied.
        st.setOperatorSet({});
        st.setOperatorSet2({});
        st.setOperatorSet3({});
        st.workstation().DepartmentFilter.clear();
        // Cleared before registering, so that the window sees just the sections added below.
        vessar::mainwindow::ClearRegistry();
        // The replacement does nothing when called and answers false, so no real keep-alive runs
        // during a test.
        vessar::mainwindow::SetKeepAliveFactory([] {
            return vessar::mainwindow::KeepAlive{[] {}, [] {}, [] { return false; }};
        });
        RegisterPeopleSections();
        RegisterDepartmentsSection();
    }
    void TearDown() override
    {
        // The window is destroyed before the connections are closed, because its panels work on
        // them.
        window.reset();
        vessar::session::CloseMainConnections();
        vessar::mainwindow::SetKeepAliveFactory(nullptr);
        vessar::mainwindow::ClearRegistry();
    }
    // The main window of an operator type, on a section.
    QWidget* openSection(int operatorType, Section section)
    {
        // The type has to be set before the window is created, since the menu depends on it.
        vessar::session::state().setOperatorType(quint16(operatorType));
        window = std::make_unique<MainWindow>();
        EXPECT_TRUE(window->create());
        window->show();
        window->showSectionPanel(section);
        window->openSection(section);
        return window->sectionPanel(section);
    }
    // The vehicles section with the shared vehicle chosen.
    VehiclesSectionPanel* openVehicles(int operatorType)
    {
        auto* vehicles = qobject_cast<VehiclesSectionPanel*>(openSection(operatorType, Section::Vehicles));
        EXPECT_NE(vehicles, nullptr);
        // The expectation above does not stop the function, so the null case is handled here and
        // each caller ends its test with a fatal check.
        if (!vehicles)
            return nullptr;
        vehicles->table->SetRow(vehicles->table->FindRow(0, QStringLiteral("Е777КХ99")));
        // The card is loaded for the selected row, so the row must be chosen first.
        vehicles->loadCard();
        vehicles->pager->setCurrentIndex(2); // " Пользователи "
        return vehicles;
    }

    QTemporaryDir m_settings;
    std::unique_ptr<MainWindow> window;
};

TEST_F(VehicleJump, DoubleClickOnABoundPersonOpensTheUsersSectionOnThem)
{
    vessar::ui::MessageScript script;
    VehiclesSectionPanel* vehicles = openVehicles(1);
    ASSERT_NE(vehicles, nullptr);
    // Column 6 of this grid holds the person's id. A row below 1 would mean that the person is not
    // listed, and the double click would prove nothing.
    const int row = vehicles->users->FindRow(6, QStringLiteral("1700000000003"));
    ASSERT_GE(row, 1);
    // The signal is emitted directly with the column first and then the row, so no mouse position
    // is involved.
    emit vehicles->users->cellDoubleClicked(1, row);
    EXPECT_EQ(window->visibleSection(), int(Section::People));
    auto* users = qobject_cast<UsersSectionPanel*>(window->sectionPanel(Section::People));
    ASSERT_NE(users, nullptr);
    // Cell 0 of the selected row is the id, which shows that the same person was selected and not
    // merely that the section opened.
    EXPECT_EQ(users->table()->selectedRowCells().value(0), QStringLiteral("1700000000003"));
}

TEST_F(VehicleJump, AnOperatorWithoutTheUsersSectionStaysWhereHeIs)
{
    vessar::ui::MessageScript script;
    VehiclesSectionPanel* vehicles = openVehicles(3); // observer: no people group in the menu
    ASSERT_NE(vehicles, nullptr);
    // The bound person is still listed for this operator; only the jump must not happen.
    const int row = vehicles->users->FindRow(6, QStringLiteral("1700000000003"));
    ASSERT_GE(row, 1);
    emit vehicles->users->cellDoubleClicked(1, row);
    EXPECT_EQ(window->visibleSection(), int(Section::Vehicles));
}

TEST_F(VehicleJump, ANewPersonLocksTheMenuAndTheToolbarUntilCancelledOrSaved)
{
    vessar::ui::MessageScript script;
    auto* users = qobject_cast<UsersSectionPanel*>(openSection(1, Section::People));
    ASSERT_NE(users, nullptr);
    PersonCardView* card = PersonCardView::of(users->cardHost());
    ASSERT_NE(card, nullptr);
    QWidget* menu = window->sectionMenu();
    ASSERT_NE(menu, nullptr);
    QWidget* toolbar = users->editPanelButton->parentWidget();
    // Each helper asks for all three parts, menu, toolbar and grid, to be in the same state. If
    // only some of them change, both return false and the test fails either way.
    auto locked = [&] { return !menu->isEnabled() && !toolbar->isEnabled() && !users->table()->grid()->isEnabled(); };
    auto free = [&] { return menu->isEnabled() && toolbar->isEnabled() && users->table()->grid()->isEnabled(); };
    ASSERT_TRUE(free());

    card->startNewPerson(false);
    EXPECT_TRUE(locked());
    // Cancelling is the first way out of the lock; the second round below leaves through a
    // successful save.
    card->cancelNewPerson();
    EXPECT_TRUE(free());

    // A save that stops on a check keeps the lock; the successful one lifts it.
    card->startNewPerson(true);
    EXPECT_TRUE(locked());
    // The surname is still empty, so the save stops with a message and nobody is added.
    card->save();
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите, пожалуйста, фамилию."));
    EXPECT_TRUE(locked());
    card->surname->setText(QStringLiteral("Гостев"));
    card->firstName->setText(QStringLiteral("Гость"));
    card->position->setCurrentIndex(0);
    card->save();
    EXPECT_EQ(script.lastText(), QStringLiteral("Пользователь успешно добавлен!"));
    // The lock and the card's adding state have to end together.
    EXPECT_FALSE(card->adding());
    EXPECT_TRUE(free());
}

} // namespace
