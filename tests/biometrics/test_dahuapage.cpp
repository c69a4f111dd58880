// The Dahua page in the modules section: its names and menu, the save's port default and the
// LAST_UPD_ID of new terminals (with and without the server's change queue), the device
// information, and the question when the section is left with unsaved rows.
#include "dahuafixture.h"

#include "biometrics/terminalops.h"
#include "biometrics/terminaltaskwait.h"
#include "biometrics/ui/dahuapage.h"
#include "biometrics/ui/terminaldialog.h"
#include "integration/ui/modulessectionpanel.h"
#include "people/registersuite.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "support/qstringprint.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

// One number serves both as the index into panel->pages and as the tab index of the pager.
constexpr int kDahua = static_cast<int>(ModulePage::Dahua);

vessar::db::Session& Main() { return vessar::session::pFIBDatabase1(); }

// One suite per database kind: with the server's objects (change queue, LAST_UPD_ID) or without.
template <bool ServerObjects>
class DahuaPageSuite : public peopletest::RegisterSuite {
protected:
    // The database is prepared once for the whole suite, so rows saved by one test are still there
    // for the next unless SetUp() deletes them.
    static void SetUpTestSuite() { StartSuite(ServerObjects ? testsupport::readSchemaFile(QStringLiteral("cbase_optional.sql")) : QString()); }
    void SetUp() override
    {
        OpenSession({"FB_MIN", "FB_DVS"});
        // The workstation state is shared by the whole process. It is reset first, so that a
        // module switched on by an earlier test does not carry over, and then the queue flag is
        // set to match the schema in use.
        vessar::session::state().workstation() = {};
        vessar::session::state().workstation().DahuaAutoSyncExists = ServerObjects;
        // Without the server's objects these tables may not exist yet, as the page makes its own
        // at the first switch-on, so only the other variant clears them.
        if (ServerObjects) {
            Main().exec(QStringLiteral("DELETE FROM DAHUA_BIO_DVS"));
            Main().exec(QStringLiteral("DELETE FROM DAHUA_AUTOSYNC"));
        }
        // The id is the controller's address without colons, matching the "[00:11:AA:BB:CC:DD]
        // Дверь" that addRow() puts in the controller column.
        Main().exec(QStringLiteral("INSERT INTO fb_dvs (id, name) VALUES ('0011AABBCCDD', 'Дверь')"));
        // The page type has to be registered before the panel is built and opened, so that
        // DahuaPage::of() can find the page afterwards.
        DahuaPage::Register();
        panel = std::make_unique<ModulesSectionPanel>();
        panel->OpenSection();
        panel->pager->setCurrentIndex(kDahua);
        page = DahuaPage::of(*panel);
    }
    void TearDown() override { panel.reset(); }

    // A row as the dialog leaves it, marked new.
    void addRow(const QString& name, const QString& ip, const QString& port)
    {
        // AddRow() returns the index of the new row, and the cells are filled directly, with no
        // dialog and no terminal involved.
        const int r = page->grid->AddRow();
        page->grid->SetCells(TerminalColumn::Name, r, name);
        page->grid->SetCells(TerminalColumn::Ip, r, ip);
        page->grid->SetCells(TerminalColumn::Port, r, port);
        page->grid->SetCells(TerminalColumn::Controller, r, QStringLiteral("[00:11:AA:BB:CC:DD] Дверь"));
        page->grid->SetCells(TerminalColumn::Login, r, QStringLiteral("admin"));
        page->grid->SetCells(TerminalColumn::Password, r, QStringLiteral("12345"));
        // The state is what makes save() treat the row as one to insert; filled cells alone do not
        // say that it is new.
        page->setRowState(r, RowState::New);
    }
    bool saveTicked()
    {
        // setChecked() emits no clicked signal, unlike the click() in the library test, so saving
        // here does not go through a user's tick.
        panel->pages[kDahua].switchBox->setChecked(true);
        // Lives just for the save: it takes the closing message, which would otherwise wait for a
        // user.
        MessageScript script;
        const bool saved = page->save();
        EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
        return saved;
    }

    // Owns the panel and, through it, the page's widgets.
    std::unique_ptr<ModulesSectionPanel> panel;
    // Borrowed from the panel, so it must not be used once TearDown() has reset the panel.
    DahuaPage* page = nullptr;
};

using DahuaPageWithQueue = DahuaPageSuite<true>;
using DahuaPageWithoutQueue = DahuaPageSuite<false>;

} // namespace

TEST_F(DahuaPageWithQueue, NamesMenuAndDeviceInformation)
{
    auto& p = panel->pages[kDahua];
    EXPECT_EQ(p.widget->objectName(), QStringLiteral("AdvOfficePage64"));
    EXPECT_EQ(p.switchBox->objectName(), QStringLiteral("CheckBox75"));
    EXPECT_EQ(p.grid->objectName(), QStringLiteral("AdvStringGrid32"));
    EXPECT_NE(p.grid->ColumnSortType(0), vessar::ui::SortType::None); // every column sorts
    EXPECT_EQ(p.deleteButton->objectName(), QStringLiteral("AdvGlowButton258"));
    EXPECT_EQ(page->menu->objectName(), QStringLiteral("PopupMenu16"));
    QStringList items;
    bool settingsHidden = false;
    // findChildren() also goes down into submenus. Actions without an object name are left out of
    // the list but still have their text checked.
    for (QAction* a : page->menu->findChildren<QAction*>()) {
        if (!a->objectName().isEmpty())
            items << a->objectName();
        // The flag starts as false, so a menu with no such action fails the check as well as one
        // that shows it.
        if (a->text() == QStringLiteral("Настройки"))
            settingsHidden = !a->isVisible();
    }
    // Sorted as text to make the check independent of the order of creation; that is why
    // "MenuItem12" comes before "MenuItem5dahua".
    items.sort();
    EXPECT_EQ(items, (QStringList{"MenuItem10", "MenuItem11", "MenuItem12", "MenuItem5dahua", "N90", "N91"}));
    EXPECT_TRUE(settingsHidden);

    // Sized to the full column count so that the column constants can index it; columns not set
    // below stay empty.
    QStringList row(TerminalColumnCount);
    row[TerminalColumn::Serial] = QStringLiteral("DH-31");
    row[TerminalColumn::Firmware] = QStringLiteral("V2");
    row[TerminalColumn::Hardware] = QStringLiteral("1.0");
    row[TerminalColumn::Added] = QStringLiteral("01.12.2026 10:00:00");
    row[TerminalColumn::Changed] = QStringLiteral("02.12.2026 11:00:00");
    // The kind adds no line to the Dahua text: the expected string ends with the time of change.
    row[TerminalColumn::Kind] = QStringLiteral("2");
    EXPECT_EQ(TerminalInfoText(row, TerminalFamily::dahua().recognitionInfo),
              QStringLiteral("Серийный №: DH-31\r\nВерсия ПО: V2\r\nВерсия оборудования: 1.0\r\n"
                             "Время добавления: 01.12.2026 10:00:00\r\nВремя изменения: 02.12.2026 11:00:00"));
}

TEST_F(DahuaPageWithQueue, NewTerminalsStartAtTheNewestQueuedChange)
{
    // The mark is the highest queued ID, not the last one inserted: 55, 57, 12 gives 57. An empty
    // queue gives 0, so the terminal will take every later change.
    const struct {
        QList<int> queued;
        qint64 mark;
    } cases[] = {{{55, 57, 12}, 57}, {{}, 0}};
    int n = 0;
    for (const auto& c : cases) {
        Main().exec(QStringLiteral("DELETE FROM DAHUA_AUTOSYNC"));
        for (int id : c.queued)
            Main().exec(QStringLiteral("INSERT INTO DAHUA_AUTOSYNC (ID, UID, UTYPE, FLAG1) VALUES (:i, 1, 1, 0)"), {{"i", id}});
        const QString ip = QStringLiteral("10.0.1.%1").arg(++n);
        addRow(QStringLiteral("Терминал Dahua #%1").arg(n), ip, QStringLiteral("abc"));
        ASSERT_TRUE(saveTicked());
        const auto r = Main().query(QStringLiteral("SELECT PORT, LAST_UPD_ID FROM DAHUA_BIO_DVS WHERE IP=:ip"), {{"ip", ip}});
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r.value(0, 0).toInt(), 37777); // a port that is not a number
        EXPECT_EQ(r.value(0, 1).toLongLong(), c.mark) << n;
    }
    // Saving with the box ticked also switches the module on in the shared state, which SetUp()
    // had reset.
    EXPECT_TRUE(vessar::session::state().workstation().ModuleDahua);
}

TEST_F(DahuaPageWithoutQueue, FirstSwitchOnMakesTheTablesAndRowsGoInWithoutTheColumn)
{
    // 37778 differs from the default 37777, so the check below can tell a kept port from a
    // replaced one.
    addRow(QStringLiteral("Терминал Dahua #1"), QStringLiteral("10.0.1.9"), QStringLiteral("37778"));
    ASSERT_TRUE(saveTicked());
    EXPECT_EQ(Main().scalar(QStringLiteral("SELECT PORT FROM DAHUA_BIO_DVS WHERE IP='10.0.1.9'")).toInt(), 37778);
    // Firebird's system catalogue shows that the table made by the page has no LAST_UPD_ID, so the
    // insert had to leave that column out.
    EXPECT_EQ(Main().scalar(QStringLiteral("SELECT count(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='DAHUA_BIO_DVS' "
                                           "AND RDB$FIELD_NAME='LAST_UPD_ID'"))
                  .toInt(),
              0);
    // The face and finger tables belong to the second database, not to the one that holds the
    // terminals.
    for (const char* table : {"DAHUA_FACES", "DAHUA_FINGERS"})
        EXPECT_EQ(vessar::session::pFIBDatabase2()
                      .scalar(QStringLiteral("SELECT count(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:t"), {{"t", QLatin1String(table)}})
                      .toInt(),
                  1)
            << table;
    // The switched-on module is recorded as a single fb_min row.
    EXPECT_EQ(Main().scalar(QStringLiteral("SELECT count(*) FROM fb_min WHERE name='dahua'")).toInt(), 1);
}

TEST_F(DahuaPageWithQueue, LeavingTheSectionOffersUnsavedRows)
{
    panel->pages[kDahua].switchBox->setChecked(true);
    // The dialog answered as a terminal that gave its identity; its proposals are the family's.
    QString proposedName;
    int proposedPort = 0;
    // Takes the place of showing the dialog: it notes what was proposed, fills in the fields and
    // returns the code that an accepted dialog would.
    page->runDialog = [&](QDialog* d) {
        auto* dialog = static_cast<TerminalDialog*>(d);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm47"));
        proposedName = dialog->nameEdit->text();
        proposedPort = dialog->portSpin->value();
        EXPECT_EQ(dialog->portSpin->minimum(), 1000);
        dialog->ipEdit->setText(QStringLiteral("10.0.1.41"));
        // Set directly, so accepting the dialog needs no terminal to answer.
        dialog->identity = {QStringLiteral("DH-41"), QStringLiteral("ASI"), QStringLiteral("V2"), QStringLiteral("1.0"),
                            QStringLiteral("2")};
        return int(QDialog::Accepted);
    };
    page->onAddTerminal();
    // The number is 1 because SetUp() emptied the terminal table and the grid has no rows yet.
    EXPECT_EQ(proposedName, QStringLiteral("Терминал Dahua #1"));
    EXPECT_EQ(proposedPort, 37777);
    ASSERT_TRUE(page->changed());
    MessageScript script;
    // The answer must be queued before BeforeLeaveSection(), which asks its question at once.
    script.answer(Button::Yes);
    panel->BeforeLeaveSection();
    ASSERT_FALSE(script.records().empty());
    // The question is the first record; the save that follows a Yes may add its own message after
    // it.
    EXPECT_EQ(script.records().front().text, QStringLiteral("Имеются несохранённые изменения. Применить изменения?"));
    EXPECT_EQ(Main().scalar(QStringLiteral("SELECT count(*) FROM DAHUA_BIO_DVS WHERE IP='10.0.1.41'")).toInt(), 1);
    // A successful save clears the unsaved state, so leaving again would have nothing to ask.
    EXPECT_FALSE(page->changed());
}

TEST_F(DahuaPageWithQueue, TickingLoadsTheServersDahuaLibraryFirst)
{
    // No databases are passed, as this test only needs the answer to "initlib".
    dahuatest::DahuaSim s;
    MessageScript script;
    auto& p = panel->pages[kDahua];
    page->initLibTimeoutMs = 100000; // 20 s of the fast clock: room for a loaded machine
    // click() acts as the user does and starts the wait, so the timeout above has to be set before
    // it.
    p.switchBox->click();
    // The answer arrives through the event loop, which qWaitFor() keeps turning until the wait has
    // ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->initWait()->isRunning(); }, 30000));
    EXPECT_EQ(s.sent(), QStringList{"initlib"});
    EXPECT_TRUE(p.switchBox->isChecked());
    EXPECT_TRUE(p.addButton->isEnabled());
    EXPECT_TRUE(p.syncButton->isEnabled());
    EXPECT_TRUE(script.records().empty());

    // The library refused: the box unticked, the buttons off, the server's text shown.
    p.switchBox->click(); // untick
    // Scripted only now, so the first load succeeded and the next one is refused.
    s.dahua->setScript(QStringLiteral("initlib"), serversim::TerminalBehaviour::Script::Failure, QStringLiteral("no library"));
    p.switchBox->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->initWait()->isRunning(); }, 30000));
    EXPECT_FALSE(p.switchBox->isChecked());
    EXPECT_FALSE(p.addButton->isEnabled());
    ASSERT_FALSE(script.records().empty());
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("lib_error"))) << script.lastText().toStdString();

    // With the module already on, ticking only enables the buttons.
    vessar::session::state().workstation().ModuleDahua = true;
    // The refusal left the box unticked, so this click ticks it again.
    p.switchBox->click();
    EXPECT_TRUE(p.addButton->isEnabled());
    // Still the two loads from before, one accepted and one refused: the third tick sent nothing.
    EXPECT_EQ(s.sent().size(), 2);
}
