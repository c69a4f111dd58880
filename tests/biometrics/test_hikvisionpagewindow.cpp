// The Hikvision page in the modules section: the switch with the server's library load, the
// local grid edits with their states and refusals, the save through the page, and the question
// when the page is left with unsaved rows.
#include "biometrics/ui/hikvisionpage.h"
#include "biometrics/ui/terminaldialog.h"
#include "biometrics/terminaltaskwait.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "support/qstringprint.h"
#include "terminaltestsupport.h"
#include "test_hikvisionpage_suite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

constexpr int kHik = static_cast<int>(ModulePage::Hikvision);

class HikvisionPageWindow : public hikvisiontest::HikvisionSuite {
protected:
    void SetUp() override
    {
        HikvisionSuite::SetUp();
        HikvisionPage::Register();
        AddController(QStringLiteral("0011AABBCCDD"), QStringLiteral("Дверь"));
        AddController(QStringLiteral("0011AABBCCEE"), QStringLiteral("Ворота"));
        panel = std::make_unique<ModulesSectionPanel>();
        panel->OpenSection();
        panel->pager->setCurrentIndex(kHik);
        page = HikvisionPage::of(*panel);
        // The dialog is answered without the server: its fields and identity as a terminal gave them.
        page->runDialog = [this](QDialog* d) {
            auto* dialog = static_cast<TerminalDialog*>(d);
            if (!nextTerminal)
                return int(QDialog::Rejected);
            dialog->nameEdit->setText(nextTerminal->name);
            dialog->ipEdit->setText(nextTerminal->ip);
            dialog->controllerBox->setCurrentIndex(nextTerminal->controller);
            dialog->identity = {QStringLiteral("SN-") + nextTerminal->name, QStringLiteral("FT-710M"), QStringLiteral("V3"),
                                QStringLiteral("1.0"), QStringLiteral("0")};
            nextTerminal.reset();
            return int(QDialog::Accepted);
        };
    }
    void TearDown() override { panel.reset(); }
    struct Next {
        QString name, ip;
        int controller = 0;
    };
    void add(const QString& name, const QString& ip, int controller = 0)
    {
        nextTerminal = Next{name, ip, controller};
        page->onAddTerminal();
    }
    // The box ticked as after the library loaded; the module is switched on by the first save.
    void tickSwitch() { panel->pages[kHik].switchBox->setChecked(true); }
    int stored() { return Main().scalar(QStringLiteral("SELECT count(*) FROM HIKVISION_BIO_DVS")).toInt(); }

    std::unique_ptr<ModulesSectionPanel> panel;
    HikvisionPage* page = nullptr;
    std::optional<Next> nextTerminal;
};

bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }

} // namespace

TEST_F(HikvisionPageWindow, LayoutAndButtonsFollowTheSwitch)
{
    auto& p = panel->pages[kHik];
    EXPECT_EQ(p.grid->objectName(), QStringLiteral("AdvStringGrid31"));
    EXPECT_EQ(p.grid->ColCount(), 17);
    EXPECT_FALSE(p.grid->IsHiddenColumn(5));
    EXPECT_TRUE(p.grid->IsHiddenColumn(16));
    EXPECT_EQ(p.grid->ColumnSortType(0), vessar::ui::SortType::None);
    EXPECT_NE(p.grid->ColumnSortType(1), vessar::ui::SortType::None);
    EXPECT_FALSE(p.addButton->isEnabled());
    EXPECT_TRUE(p.deleteButton->isEnabled()); // deleting stays possible with the module off
    EXPECT_EQ(p.deleteButton->objectName(), QStringLiteral("AdvGlowButton145"));
    EXPECT_EQ(page->menu->objectName(), QStringLiteral("PopupMenu13"));
}

TEST_F(HikvisionPageWindow, TickingLoadsTheServersLibraryFirst)
{
    terminaltest::SimWithTerminals s;
    MessageScript script;
    auto& p = panel->pages[kHik];
    page->initLibTimeoutMs = 100000; // 20 s of the fast clock: room for a loaded machine

    // The library loads: the buttons come on, the box stays ticked, nothing is stored yet.
    p.switchBox->click();
    EXPECT_FALSE(panel->isEnabled()); // the section waits for the server
    ASSERT_TRUE(waitFor([&] { return !page->initWait()->isRunning(); }));
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(p.switchBox->isChecked());
    EXPECT_TRUE(p.addButton->isEnabled());
    EXPECT_TRUE(script.records().empty());
    EXPECT_EQ(Main().scalar(QStringLiteral("SELECT count(*) FROM fb_min WHERE name='hikvision'")).toInt(), 0);

    const struct {
        serversim::TerminalBehaviour::Script script;
        const char* message;
    } failures[] = {
        {serversim::TerminalBehaviour::Script::Failure, "lib_error"},
        {serversim::TerminalBehaviour::Script::Never, "Превышен интервал ожидания для запроса"},
        {serversim::TerminalBehaviour::Script::CommandError, "library busy"},
    };
    for (const auto& f : failures) {
        script.clear();
        if (p.switchBox->isChecked())
            p.switchBox->click(); // off; after a refusal the box is unticked already
        EXPECT_FALSE(p.switchBox->isChecked());
        EXPECT_FALSE(p.addButton->isEnabled());
        s.terminals->setScript(QStringLiteral("initlib"), f.script, QStringLiteral("library busy"));
        // Only the task that never ends waits out its (shorter) limit.
        page->initLibTimeoutMs = f.script == serversim::TerminalBehaviour::Script::Never ? 10000 : 100000;
        p.switchBox->click(); // on again
        ASSERT_TRUE(waitFor([&] { return !page->initWait()->isRunning(); })) << f.message;
        EXPECT_FALSE(p.switchBox->isChecked()) << f.message;
        EXPECT_FALSE(p.addButton->isEnabled()) << f.message;
        ASSERT_EQ(script.records().size(), 1u) << f.message;
        EXPECT_TRUE(script.lastText().contains(QString::fromUtf8(f.message))) << script.lastText().toStdString();
        EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка"));
    }
    // With the module already on a tick asks nothing.
    vessar::session::state().workstation().ModuleHikvision = true;
    s.sim->clearRequests();
    p.switchBox->click();
    EXPECT_TRUE(p.addButton->isEnabled());
    EXPECT_TRUE(s.sim->requestsOf(QStringLiteral("hikvision")).isEmpty());
}

TEST_F(HikvisionPageWindow, LocalEditsRefusalsAndTheSave)
{
    MessageScript script;
    tickSwitch();
    add(QStringLiteral("Вход"), QStringLiteral("10.0.0.5"));
    auto* grid = page->grid;
    ASSERT_EQ(grid->DataRowCount(), 1);
    EXPECT_EQ(page->rowState(1), RowState::New);
    EXPECT_TRUE(page->changed());
    EXPECT_EQ(grid->Cells(TerminalColumn::Controller, 1), QStringLiteral("[00:11:AA:BB:CC:EE] Ворота")); // ordered by name
    EXPECT_EQ(grid->Cells(TerminalColumn::Serial, 1), QStringLiteral("SN-Вход"));

    // A second add or an edit waits for the save; a delete does not.
    add(QStringLiteral("Выход"), QStringLiteral("10.0.0.6"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Необходимо сохранить изменения перед добавлением нового терминала"));
    EXPECT_EQ(grid->DataRowCount(), 1);
    grid->SetRow(1);
    page->onEditTerminal();
    EXPECT_EQ(script.lastText(), QStringLiteral("Необходимо сохранить изменения перед редактированием терминала"));
    // A row that is not stored has no device menu yet.
    script.clear();
    page->onGridMenu(grid->visualRect(grid->model()->index(0, 1)).center());
    EXPECT_EQ(script.lastText(), QStringLiteral("Необходимо сохранить изменения"));

    script.clear();
    panel->pages[kHik].saveButton->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
    EXPECT_EQ(stored(), 1);
    EXPECT_FALSE(page->changed());
    ASSERT_EQ(grid->DataRowCount(), 1);
    EXPECT_EQ(page->rowState(1), RowState::Stored);
    EXPECT_EQ(grid->Cells(TerminalColumn::StoredIp, 1), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(grid->Cells(TerminalColumn::StoredPort, 1), QStringLiteral("80"));

    // Edit the stored row to a new address, then flag it: the save deletes it by its stored key.
    grid->SetRow(1);
    nextTerminal = Next{QStringLiteral("Вход 2"), QStringLiteral("10.0.0.50"), 1};
    page->onEditTerminal();
    EXPECT_EQ(page->rowState(1), RowState::Changed);
    EXPECT_EQ(grid->Cells(TerminalColumn::StoredIp, 1), QStringLiteral("10.0.0.5"));
    page->onDeleteTerminal();
    EXPECT_EQ(page->rowState(1), RowState::Deleted);
    page->save();
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(grid->DataRowCount(), 0);
}

TEST_F(HikvisionPageWindow, AFailedSaveKeepsStatesFlagAndSwitch)
{
    MessageScript script;
    panel->pages[kHik].switchBox->setChecked(true);
    // A name the table cannot take makes the row write fail after the tables were made.
    add(QString(300, QLatin1Char('x')), QStringLiteral("10.0.0.5"));
    EXPECT_FALSE(page->save());
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Изменения не сохранены: ")));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(page->changed());
    EXPECT_EQ(page->rowState(1), RowState::New);
    EXPECT_FALSE(vessar::session::state().workstation().ModuleHikvision);
    EXPECT_EQ(stored(), 0); // the tables stand, empty
    EXPECT_EQ(Main().scalar(QStringLiteral("SELECT count(*) FROM fb_min WHERE name='hikvision'")).toInt(), 0);

    // Leaving asks; Yes runs the save, which fails again: the operator stays on the page.
    script.clear();
    script.answer(Button::Yes);
    panel->pager->setCurrentIndex(kHik + 1);
    EXPECT_EQ(script.records().front().text, QStringLiteral("Имеются несохранённые изменения. Применить изменения?"));
    EXPECT_EQ(panel->pager->currentIndex(), kHik);
    EXPECT_EQ(page->rowState(1), RowState::New);
}

TEST_F(HikvisionPageWindow, LeavingWithUnsavedRows)
{
    MessageScript script;
    tickSwitch();
    add(QStringLiteral("Вход"), QStringLiteral("10.0.0.5"));
    // No: the changes are dropped and the page comes back from the database.
    script.answer(Button::No);
    panel->pager->setCurrentIndex(kHik + 1);
    EXPECT_EQ(script.lastText(), QStringLiteral("Имеются несохранённые изменения. Применить изменения?"));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Внимание"));
    EXPECT_FALSE(page->changed());
    panel->pager->setCurrentIndex(kHik);
    EXPECT_EQ(page->grid->DataRowCount(), 0);
    EXPECT_FALSE(panel->pages[kHik].switchBox->isChecked()); // the unsaved tick went too

    // Yes saves first; the main menu asks the same when the section is left.
    tickSwitch();
    add(QStringLiteral("Вход"), QStringLiteral("10.0.0.5"));
    script.clear();
    script.answer(Button::Yes);
    panel->BeforeLeaveSection();
    EXPECT_EQ(script.records().front().text, QStringLiteral("Имеются несохранённые изменения. Применить изменения?"));
    EXPECT_EQ(stored(), 1);
    EXPECT_FALSE(page->changed());
    script.clear();
    panel->BeforeLeaveSection();
    EXPECT_TRUE(script.records().empty());
}
