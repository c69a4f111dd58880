// The modules section: each page's table from its query, the switch boxes and terminal buttons,
// the Unitronik object text and tree, and the switch write in one transaction.
#include "integration/modulepages.h"
#include "integration/ui/modulepageextension.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/camerapass.h"
#include "integrationsuite.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace vessar::integration;
using vessar::ui::MessageScript;

namespace {

class ModulesSection : public integrationtest::IntegrationSuite {
protected:
    void SetUp() override
    {
        OpenSession({"FB_MIN", "LINIA_CAMS", "ABBYY_TMPLS", "UNITRONIK", "TRASSIR_CAMS", "FB_DVS"});
    }
};

TEST_F(ModulesSection, PagesShowTheirRowsAndSwitches)
{
    Exec(QStringLiteral("INSERT INTO linia_cams (id,idx,name,server,port,port2,descr,login,pass) VALUES "
                        "(7,3,'Вход','10.0.0.5',9000,NULL,'у двери','adm',:p)"),
         {{QStringLiteral("p"), vessar::session::EncryptCameraPass(QStringLiteral("тайна"))}});
    Exec(QStringLiteral("INSERT INTO linia_cams (id,idx,name,server,port,port2) VALUES (8,4,'Склад','10.0.0.6',9000,'8080')"));
    Exec(QStringLiteral("INSERT INTO abbyy_tmpls (tmpl_id,tmpl_name,svph,svim) VALUES ('t1','Паспорт',2,1)"));
    vessar::session::state().workstation().ModuleTrassir = true;

    ModulesSectionPanel panel;
    panel.OpenSection();
    EXPECT_EQ(panel.pager->currentIndex(), 0);
    auto* linia = panel.pages[0].grid;
    ASSERT_EQ(linia->DataRowCount(), 2);
    const int first = linia->FindRow(0, QStringLiteral("Вход"));
    ASSERT_GT(first, 0);
    EXPECT_EQ(linia->Cells(3, first), QStringLiteral("9786"));
    EXPECT_EQ(linia->Cells(8, first), QStringLiteral("тайна")); // the password as the editor needs it
    EXPECT_EQ(linia->Cells(3, linia->FindRow(0, QStringLiteral("Склад"))), QStringLiteral("8080"));
    EXPECT_TRUE(linia->IsHiddenColumn(8));
    EXPECT_FALSE(panel.pages[0].switchBox->isChecked());

    panel.pager->setCurrentIndex(static_cast<int>(ModulePage::Abbyy));
    auto* abbyy = panel.pages[2].grid;
    ASSERT_EQ(abbyy->DataRowCount(), 1);
    EXPECT_EQ(abbyy->Cells(5, 1), QStringLiteral("нет")); // svph 2 is not "1"
    EXPECT_EQ(abbyy->Cells(6, 1), QStringLiteral("да"));
    EXPECT_EQ(abbyy->Cells(7, 1), QStringLiteral("t1"));

    panel.pager->setCurrentIndex(static_cast<int>(ModulePage::Trassir));
    EXPECT_TRUE(panel.pages[3].switchBox->isChecked());
    // Saving the page unchanged keeps the module on, with the empty dop1 the page writes.
    panel.SaveModulePage(3);
    const auto r = vessar::session::DbQuery(Db(), QStringLiteral("SELECT act, dop1 FROM fb_min WHERE name='trassir'"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, 0).toInt(), 1);
    EXPECT_EQ(r.value(0, 1).toString(), QString());
    EXPECT_TRUE(vessar::session::state().workstation().ModuleTrassir);
}

TEST_F(ModulesSection, TerminalPageWithoutTableAndButtonsByTheSwitch)
{
    // No hikvision_bio_dvs yet: an empty table and no error.
    MessageScript script;
    ModulesSectionPanel panel;
    const int hik = static_cast<int>(ModulePage::Hikvision);
    panel.pager->setCurrentIndex(hik);
    auto& page = panel.pages[hik];
    EXPECT_EQ(page.grid->DataRowCount(), 0);
    EXPECT_TRUE(script.records().empty());
    EXPECT_FALSE(page.addButton->isEnabled());
    EXPECT_FALSE(page.editButton->isEnabled());
    EXPECT_FALSE(page.syncButton->isEnabled());
    EXPECT_FALSE(panel.HasUnsavedChanges(hik)); // the fill itself is no change

    // An operator's click is one, and enables the buttons.
    page.switchBox->click();
    EXPECT_TRUE(panel.HasUnsavedChanges(hik));
    EXPECT_TRUE(page.addButton->isEnabled());

    // A terminal table made by the first save of the page is read with the controller's name.
    try {
        Exec(QStringLiteral("CREATE TABLE dahua_bio_dvs (ip VARCHAR(15), name VARCHAR(255), port INTEGER, login VARCHAR(64), "
                            "pass VARCHAR(64), model VARCHAR(64), sn VARCHAR(64), fw VARCHAR(64), hw VARCHAR(64), dvs VARCHAR(12), "
                            "dir SMALLINT, adddate TIMESTAMP, editdate TIMESTAMP, flag1 SMALLINT)"));
    } catch (const vessar::db::DbError&) {
        // made by an earlier run of this test on the same databases
    }
    Exec(QStringLiteral("DELETE FROM dahua_bio_dvs"));
    Exec(QStringLiteral("INSERT INTO fb_dvs (id,name) VALUES ('00003C1B2C03','Проходная')"));
    Exec(QStringLiteral("INSERT INTO dahua_bio_dvs (ip,name,port,model,dvs,adddate) VALUES "
                        "('10.1.1.9','Лицо-1',37777,'ASI7213','00003C1B2C03','2026-03-01 08:00:00')"));
    vessar::session::state().workstation().ModuleDahua = true;
    const int dahua = static_cast<int>(ModulePage::Dahua);
    panel.pager->setCurrentIndex(dahua);
    auto* grid = panel.pages[dahua].grid;
    ASSERT_EQ(grid->DataRowCount(), 1);
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("Лицо-1"));
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("ASI7213"));
    EXPECT_EQ(grid->Cells(5, 1), QStringLiteral("[00:00:3C:1B:2C:03] Проходная"));
    EXPECT_EQ(grid->Cells(12, 1), QStringLiteral("01.03.2026 08:00:00"));
    EXPECT_TRUE(panel.pages[dahua].addButton->isEnabled());
}

TEST_F(ModulesSection, UnitronikTextAndTree)
{
    Exec(QStringLiteral("INSERT INTO unitronik (id,name,parent_id,tip) VALUES (2,'B',1,25)"));
    Exec(QStringLiteral("INSERT INTO unitronik (id,name,parent_id,tip) VALUES (1,'A',0,2)"));
    ModulesSectionPanel panel;
    panel.pager->setCurrentIndex(static_cast<int>(ModulePage::Unitronik));
    EXPECT_EQ(panel.unitronikText->text(), QStringLiteral("1&&0&&A&&2||2&&1&&B&&25||"));
    ASSERT_EQ(panel.unitronikTree->topLevelItemCount(), 1);
    EXPECT_TRUE(panel.unitronikTree->isEnabled());
    ASSERT_EQ(panel.unitronikTree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(panel.unitronikTree->topLevelItem(0)->child(0)->text(0), QStringLiteral("B"));

    // An orphan cannot be placed: the text is dropped and the operator told.
    Exec(QStringLiteral("INSERT INTO unitronik (id,name,parent_id,tip) VALUES (5,'C',9,26)"));
    MessageScript script;
    panel.FillModulesSection(static_cast<int>(ModulePage::Unitronik));
    EXPECT_TRUE(script.contains(QStringLiteral("Невозможно построить дерево")));
    EXPECT_FALSE(panel.unitronikTree->isEnabled());
    EXPECT_EQ(panel.unitronikText->text(), QString());
}

TEST(UnitronikTree, ChildrenBeforeParentsAndBadRecords)
{
    // Children listed before their parents still find them; a record with three fields is left
    // out; a field that is not a number counts as 0 (a top node).
    const UnitronikTree t = BuildUnitronikTree(
        QStringLiteral("3&&2&&s1&&25||2&&1&&dev&&2||1&&0&&root&&2||4&&x&&top2&&7||5&&1&&bad||6&&2&&s2&&26||"));
    ASSERT_TRUE(t.complete);
    ASSERT_EQ(t.nodes.size(), 5);
    auto find = [&](int id) {
        for (int i = 0; i < t.nodes.size(); ++i)
            if (t.nodes[i].record.id == id)
                return i;
        return -1;
    };
    for (int id : {1, 2, 3, 4, 6}) {
        const int n = find(id);
        ASSERT_GE(n, 0) << id;
        if (t.nodes[n].parentNode >= 0) {
            EXPECT_LT(t.nodes[n].parentNode, n) << "parent placed first, id " << id;
        }
    }
    EXPECT_EQ(t.nodes[find(1)].picture, 76);
    EXPECT_EQ(t.nodes[find(4)].parentNode, -1);
    EXPECT_EQ(t.nodes[find(2)].picture, 46);
    EXPECT_EQ(t.nodes[find(3)].picture, 0);
    EXPECT_EQ(t.nodes[find(6)].picture, 1);
    EXPECT_EQ(t.nodes[find(3)].parentNode, find(2));

    const UnitronikTree orphan = BuildUnitronikTree(QStringLiteral("1&&0&&A&&2||9&&8&&lost&&25||"));
    EXPECT_FALSE(orphan.complete);
}

TEST_F(ModulesSection, SwitchWriteIsOneTransaction)
{
    Exec(QStringLiteral("INSERT INTO fb_min (name,act) VALUES ('linia',1)"));
    SaveModuleSwitch(Db(), QStringLiteral("linia"), false);
    auto act = [&](const QString& key) {
        return vessar::session::DbQuery(Db(), QStringLiteral("SELECT act FROM fb_min WHERE name=:n"), {{QStringLiteral("n"), key}});
    };
    ASSERT_EQ(act(QStringLiteral("linia")).size(), 1);
    EXPECT_EQ(act(QStringLiteral("linia")).value(0, 0).toInt(), 0);

    // A write that fails after the delete leaves the old row: a text too long for dop1 fails the
    // insert, and the module stays on.
    SaveModuleSwitch(Db(), QStringLiteral("trassir"), true, QString());
    EXPECT_THROW(SaveModuleSwitch(Db(), QStringLiteral("trassir"), false, QString(2000, QLatin1Char('x'))),
                 vessar::db::DbError);
    const auto r = act(QStringLiteral("trassir"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, 0).toInt(), 1);
}

// A system's page extension builds its own buttons, follows every fill, takes over the save and
// may keep the operator on its page while it holds unsaved work.
TEST_F(ModulesSection, PageExtensionBuildsFillsSavesAndKeepsThePage)
{
    int filled = 0, saved = 0;
    bool mayLeave = false;
    RegisterModulePageExtension(ModulePage::Trassir, {
        [](ModulesSectionPanel& panel, ModulePage page) {
            auto* b = new QPushButton(QStringLiteral("Просмотреть камеру"), panel.pages[int(page)].widget);
            b->setObjectName(QStringLiteral("ExtensionButton"));
            panel.pages[int(page)].buttonRow->insertWidget(0, b);
        },
        [&](ModulesSectionPanel&, ModulePage) { ++filled; },
        [&](ModulesSectionPanel&, ModulePage) { ++saved; },
        [&](ModulesSectionPanel&, ModulePage) { return mayLeave; },
    });
    {
        ModulesSectionPanel panel;
        panel.OpenSection();
        const int trassir = int(ModulePage::Trassir);
        EXPECT_NE(panel.pages[trassir].widget->findChild<QPushButton*>(QStringLiteral("ExtensionButton")), nullptr);
        panel.pager->setCurrentIndex(trassir);
        EXPECT_EQ(filled, 1);
        panel.SaveModulePage(trassir);
        EXPECT_EQ(saved, 1);
        EXPECT_TRUE(vessar::session::DbQuery(Db(), QStringLiteral("SELECT act FROM fb_min WHERE name='trassir'")).isEmpty());

        panel.pager->setCurrentIndex(0);
        EXPECT_EQ(panel.pager->currentIndex(), trassir);
        mayLeave = true;
        panel.pager->setCurrentIndex(0);
        EXPECT_EQ(panel.pager->currentIndex(), 0);
    }
    RegisterModulePageExtension(ModulePage::Trassir, {});
}

} // namespace
