// Page 8 ("Uface"): the save (tables on the first switch-on, port 8090 for a port that is not a
// number, rows removed by their stored IP and port), the switch that only enables the buttons, the
// grid menu with "Дата и время" disabled; and the pictures of the page, TForm86 and the card tab
// written to $VESSAR_SCREENSHOT_DIR for review.
#include "biometrics/terminalfamily.h"
#include "biometrics/ufaceterminals.h"
#include "biometrics/ui/terminaldialog.h"
#include "biometrics/ui/ufacepage.h"
#include "biometrics/ui/ufaceregister.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "serversim/terminal_behaviour.h"
#include "support/qstringprint.h"
#include "test_hikvisionpage_suite.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using vessar::integration::ModulePage;

namespace {

// Fixture for the page tests. SetUp() brings the databases to the state before the module was ever
// switched on, with two controllers present, and saveTwoTerminals() then performs the first
// switch-on through the same SaveTerminalPage() the tests examine. Tests that need stored
// terminals call it before opening the panel.
class UfacePageTest : public hikvisiontest::HikvisionSuite {
protected:
    void SetUp() override
    {
        HikvisionSuite::SetUp();
        // The flag chooses the database: the terminal table lives in the main one, faces and
        // fingers in the image one. Existence is checked before the drop because dropping a
        // missing table is an SQL error.
        for (auto [image, table] : {std::pair{false, "UFACE_BIO_DVS"}, std::pair{true, "UFACE_FACES"}, std::pair{true, "UFACE_FINGERS"}}) {
            auto& db = image ? Image() : Main();
            if (RelationExists(db, QLatin1String(table)))
                db.exec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
        }
        AddController(QStringLiteral("0011AABBCCDD"), QStringLiteral("Главный вход"));
        AddController(QStringLiteral("0011AABBCCEE"), QStringLiteral("Склад"));
    }
    // A complete grid row for a terminal. StoredIp and StoredPort stay empty, as for a row that
    // has never been saved; the removal test fills them in itself.
    static QStringList cells(const QString& name, const QString& ip, const QString& port, const QString& controller)
    {
        QStringList c;
        for (int i = 0; i < TerminalColumnCount; ++i)
            c << QString();
        c[TerminalColumn::Name] = name;
        c[TerminalColumn::Model] = QStringLiteral("UF-8");
        c[TerminalColumn::Ip] = ip;
        c[TerminalColumn::Port] = port;
        c[TerminalColumn::Controller] = controller;
        c[TerminalColumn::Password] = QStringLiteral("12345");
        c[TerminalColumn::Direction] = QStringLiteral("0");
        c[TerminalColumn::Kind] = QStringLiteral("7");
        return c;
    }
    // Saves two new rows with the module on. The first has the port "abc", which the save must
    // replace by the family's 8090; the second keeps its own 8091.
    static void saveTwoTerminals()
    {
        TerminalPageSave first;
        first.moduleOn = true;
        first.now = QDateTime::currentDateTime();
        first.rows = {{RowState::New, cells("Uface вход", "10.0.0.31", "abc", "[00:11:AA:BB:CC:DD] Главный вход")},
                      {RowState::New, cells("Uface склад", "10.0.0.32", "8091", "[00:11:AA:BB:CC:EE] Склад")}};
        SaveTerminalPage(TerminalFamily::uface(), Main(), Image(), first);
    }
};

} // namespace

// Two saves in a row: the first creates tables and rows, the second removes one row while
// switching the module off.
TEST_F(UfacePageTest, SaveMakesTheTablesAndKeysRowsByStoredIpAndPort)
{
    saveTwoTerminals();
    EXPECT_TRUE(RelationExists(Image(), "UFACE_FACES"));
    EXPECT_TRUE(RelationExists(Image(), "UFACE_FINGERS"));
    EXPECT_EQ(Main().scalar("SELECT act FROM fb_min WHERE name='uface'").toInt(), 1);
    const auto rows = Main().query("SELECT ip, port, login FROM UFACE_BIO_DVS ORDER BY ip");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.value(0, 1).toInt(), 8090); // not a number: the family's port
    EXPECT_TRUE(rows.value(0, 2).toString().isEmpty());
    // Removed by its stored address: the grid's IP and port may have been edited since.
    QStringList gone = cells("Uface склад", "10.0.0.99", "9999", "[00:11:AA:BB:CC:EE] Склад");
    gone[TerminalColumn::StoredIp] = "10.0.0.32";
    gone[TerminalColumn::StoredPort] = "8091";
    TerminalPageSave second;
    // Switching off must not hold back the pending removal, nor touch the remaining terminal: one
    // row stays and act becomes 0.
    second.moduleOn = false;
    second.wasOn = true;
    second.now = QDateTime::currentDateTime();
    second.rows = {{RowState::Deleted, gone}};
    SaveTerminalPage(TerminalFamily::uface(), Main(), Image(), second);
    EXPECT_EQ(Main().scalar("SELECT COUNT(*) FROM UFACE_BIO_DVS").toInt(), 1);
    EXPECT_EQ(Main().scalar("SELECT act FROM fb_min WHERE name='uface'").toInt(), 0);
}

// Walks one open page through its menu, switch, information text and leave question. The steps
// share the page and the message script, so the script is cleared before the leave question, where
// the first record is read.
TEST_F(UfacePageTest, SwitchMenuAndPictures)
{
    vessar::ui::MessageScript script;
    // Saved before the section opens, so that the grid loads the two terminals from the database.
    saveTwoTerminals();
    vessar::session::state().workstation().ModuleUface = true;
    // Registration comes before the panel is constructed, and of() then looks the page up in that
    // panel.
    UfacePage::Register();
    vessar::integration::ModulesSectionPanel panel;
    panel.resize(1100, 520);
    panel.OpenSection();
    panel.pager->setCurrentIndex(static_cast<int>(ModulePage::Uface));
    UfacePage* page = UfacePage::of(panel);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->grid->objectName(), "AdvStringGrid38");
    EXPECT_EQ(page->menu->objectName(), "PopupMenu17");
    for (const char* name : {"N191", "MenuItem15", "MenuItem20"})
        EXPECT_NE(page->menu->findChild<QAction*>(QLatin1String(name)), nullptr) << name;
    ASSERT_NE(page->clockMenu, nullptr);
    EXPECT_FALSE(page->clockMenu->isEnabled());
    // A submenu has its own enabled state and an entry in the parent menu; both have to be off for
    // the item to show as disabled.
    EXPECT_FALSE(page->clockMenu->menuAction()->isEnabled());
    // The header row plus two terminals.
    EXPECT_EQ(page->grid->RowCount(), 3);

    // The switch only enables and disables the buttons: the family has no library to load.
    auto& p = panel.pages[int(ModulePage::Uface)];
    p.switchBox->setChecked(false);
    // setChecked() does not emit clicked(), so the handler is called by hand after each change.
    page->onSwitchClicked();
    EXPECT_FALSE(p.addButton->isEnabled());
    // With the module off a terminal can still be deleted, though none can be added.
    EXPECT_TRUE(p.deleteButton->isEnabled());
    p.switchBox->setChecked(true);
    page->onSwitchClicked();
    EXPECT_TRUE(p.addButton->isEnabled());
    EXPECT_TRUE(script.records().empty());

    // "Информация об устройстве": five lines, no kind.
    page->grid->SetCells(TerminalColumn::Serial, 1, "UF8-1");
    // The menu works on the current grid row; row 0 is the header, so 1 is the first terminal.
    page->grid->SetRow(1);
    page->menu->findChild<QAction*>("N191")->trigger();
    EXPECT_TRUE(script.lastText().startsWith("Серийный №: UF8-1\r\nВерсия ПО: ")) << script.lastText().toStdString();
    // Five lines joined by four separators, with none after the last.
    EXPECT_EQ(script.lastText().count("\r\n"), 4);

    // Leaving the section through the main menu with a row not saved: the question, and Yes saves.
    page->grid->SetRow(2);
    // The deletion is pending until a save: the row is marked, changed() turns true, and the
    // database still holds both terminals.
    page->onDeleteTerminal();
    ASSERT_TRUE(page->changed());
    script.clear();
    // The answer is queued before the call, because the question is asked and answered inside
    // BeforeLeaveSection().
    script.answer(vessar::ui::Button::Yes);
    panel.BeforeLeaveSection();
    ASSERT_FALSE(script.records().empty());
    EXPECT_EQ(script.records().front().text, "Имеются несохранённые изменения. Применить изменения?");
    // Two terminals less the deleted one: answering Yes really ran the save.
    EXPECT_EQ(Main().scalar("SELECT COUNT(*) FROM UFACE_BIO_DVS").toInt(), 1);
    EXPECT_FALSE(page->changed());

    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    // Everything below just produces pictures, so an ordinary run ends here.
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    auto save = [&](QWidget* w, const QString& name) {
        w->show();
        // Pending show and layout events are handled before the grab, so the picture has the final
        // geometry.
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name));
    };
    // Added to the grid without saving. Together with the state set on row 1 it puts a new, a
    // changed and an unchanged row in one picture.
    const int added = page->grid->AddRow(cells("Uface проходная", "10.0.0.33", "8090", "[00:11:AA:BB:CC:EE] Склад"));
    page->setRowState(added, RowState::New);
    page->setRowState(1, RowState::Changed);
    save(&panel, "uface_page.png");
    TerminalDialog dialog(TerminalFamily::uface());
    dialog.editMode = 0;
    dialog.prepare(page->rows(), -1, page->grid->RowCount());
    dialog.passwordEdit->setText("12345");
    save(&dialog, "uface_tform86.png");
    // A bare widget stands for the card page, so the tab can be drawn without opening a person's
    // card.
    QWidget cardPage;
    cardPage.resize(900, 520);
    TerminalCardTab* tab = TerminalCardTab::ofPage(&cardPage, UfaceCardTabSpec());
    tab->load("1700000001001");
    tab->takeFace(QImage::fromData(serversim::TerminalBehaviour::DemoJpeg()));
    tab->faceAccess->setChecked(true);
    save(&cardPage, "uface_card_tab.png");
}

// SetUp() has dropped the terminal table, so the first call meets a missing table and the second
// an empty one. Both must end in the same notice and not in a database error.
TEST_F(UfacePageTest, PersonSyncWithoutAnyTerminalSaysThereIsNothing)
{
    vessar::ui::MessageScript script;
    // No Uface terminal at all (the table was never made, then made empty).
    SyncPersonWithUfaceTerminals(nullptr, "1700000001001", true, &Main());
    EXPECT_EQ(script.lastText(), "Отсутствуют данные для синхронизации");
    EXPECT_EQ(script.records().back().caption, "Синхронизация");
    CreateMissingTerminalTables(TerminalFamily::uface(), Main(), Image());
    // Without this the second check could be satisfied by the notice of the first call.
    script.clear();
    SyncPersonWithUfaceTerminals(nullptr, "1700000001001", true, &Main());
    EXPECT_EQ(script.lastText(), "Отсутствуют данные для синхронизации");
}
