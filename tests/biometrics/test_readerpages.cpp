// The fingerprint-reader windows: page " Smartec " with its markers and save, the reader dialog's
// check and the network settings against the simulated readers, the controller binding page, and
// the load and sync windows after a run.
#include "biometrics/ui/readerbindingpage.h"
#include "biometrics/ui/readerdialog.h"
#include "biometrics/ui/readerloadwindow.h"
#include "biometrics/ui/readermodal.h"
#include "biometrics/ui/readernetworkdialog.h"
#include "biometrics/ui/readerregister.h"
#include "biometrics/ui/readersyncwindow.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "test_readersuite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

using namespace vessar::biometrics;
using namespace readertest;
using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

// Drives the reader windows without a modal loop. A test installs a function with
// SetReaderDialogRunner; when a button or method would open a dialog, that function gets it, fills
// its fields, calls its slot and returns its result. Outcomes are then read from four places: the
// grid, the database, the simulated reader's state and the MessageScript records. The runner, the
// workstation state and the client configuration are shared by the whole process, so SetUp puts
// the last two into a known state and TearDown removes the runner.
class ReaderPages : public ReaderSuite {
protected:
    void SetUp() override
    {
        // Tables the tests insert into must be in this list, because the rows use fixed ids and
        // several checks count or read a whole table without a WHERE.
        OpenReaders({"FB_MIN", "SMARTEC_RDS", "SMARTEC_DVS", "SMARTEC_USR", "FB_DVS", "FB_ODO2", "FB_TDG", "FB_KEY", "FB_USR"});
        RegisterFingerprintReaders();
        // Has to follow OpenReaders, which replaces the workstation state with a default one and
        // would wipe the flag.
        vessar::session::state().workstation().ModuleSmartec = true;
    }
    // The runners are lambdas that capture locals of the test by reference, so one left installed
    // would refer to dead variables in the next test.
    void TearDown() override { SetReaderDialogRunner({}); }
    // The enum value serves both as the index into panel.pages and as the pager tab, so the two
    // orders must agree.
    static ModulesSectionPanel::Page& Page(ModulesSectionPanel& panel) { return panel.pages[int(ModulePage::Smartec)]; }
    // Hides the type vessar::ui::Button for plain calls inside the tests. Button::Yes still means
    // the type, because name lookup before :: ignores functions. The argument is the button's
    // object name; findChild gives null when none matches.
    static QPushButton* Button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QLatin1String(name)); }
};

// Follows the change marker in grid column 5 through a whole session: "n" for an added row, "e"
// for an edited stored row, "d" for a deleted one, and empty again after the save. Cells takes the
// column first, then the row, and data starts at row 1.
TEST_F(ReaderPages, GridMarkersAndTheSave)
{
    // The port equals the dialog's default, so typing this row's address alone is enough to make a
    // duplicate.
    Exec("INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (5,'Склад','10.0.0.5',4370,1,0)");
    ModulesSectionPanel panel;
    panel.OpenSection();
    panel.pager->setCurrentIndex(int(ModulePage::Smartec));
    auto& p = Page(panel);
    ASSERT_EQ(p.grid->DataRowCount(), 1);

    // Add: the defaults; an address and port already listed are refused, the dialog stays open.
    MessageScript script;
    // Counts dialog openings. It must end at 1 although onConfirm is called twice, which shows
    // that the refusal kept the same dialog open.
    int runs = 0;
    SetReaderDialogRunner([&](QDialog& d) {
        auto& r = static_cast<ReaderDialog&>(d);
        ++runs;
        // One reader is listed already, so the suggested name takes number 2.
        EXPECT_EQ(r.nameEdit->text(), QStringLiteral("Биометрический считыватель #2"));
        EXPECT_EQ(r.ipEdit->text(), QStringLiteral("192.168.1.201"));
        EXPECT_EQ(r.portSpin->value(), 4370);
        r.ipEdit->setText("10.0.0.5");
        r.onConfirm();
        EXPECT_EQ(script.lastText(), QStringLiteral("Считыватель с такими параметрами уже есть в списке"));
        // Changing the address alone lifts the refusal; the port stays 4370, the same as in the
        // stored row.
        r.ipEdit->setText("10.0.0.6");
        r.ov9Box->setChecked(true);
        r.modeCombo->setCurrentIndex(1);
        r.onConfirm();
        return r.result();
    });
    // click() runs the connected slot before it returns, so the runner has finished and the new
    // row is in the grid by the next line.
    Button(p.widget, "AdvGlowButton182")->click();
    ASSERT_EQ(runs, 1);
    ASSERT_EQ(p.grid->DataRowCount(), 2);
    EXPECT_EQ(p.grid->Cells(5, 2), QStringLiteral("n"));
    EXPECT_EQ(p.grid->Cells(6, 2), QStringLiteral("1"));
    EXPECT_EQ(p.grid->Cells(7, 2), QStringLiteral("1"));
    EXPECT_EQ(p.grid->CellColor(1, 2), QColor(230, 230, 230));

    // Editing the new row keeps "n"; editing the stored row marks it "e"; deleting marks "d".
    SetReaderDialogRunner([](QDialog& d) {
        auto& r = static_cast<ReaderDialog&>(d);
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Редактировать считыватель"));
        r.nameEdit->setText(r.nameEdit->text() + "!");
        r.onConfirm();
        return r.result();
    });
    // Edit and delete act on the grid's current row, so the row is chosen before each group of
    // clicks.
    p.grid->SetRow(2);
    Button(p.widget, "AdvGlowButton183")->click();
    EXPECT_EQ(p.grid->Cells(5, 2), QStringLiteral("n"));
    p.grid->SetRow(1);
    Button(p.widget, "AdvGlowButton183")->click();
    EXPECT_EQ(p.grid->Cells(5, 1), QStringLiteral("e"));
    EXPECT_EQ(p.grid->Cells(1, 1), QStringLiteral("Склад!"));
    // Deleting a stored row replaces its "e" with "d" and leaves it in the grid, coloured, until
    // the save carries the deletion out.
    Button(p.widget, "AdvGlowButton184")->click();
    EXPECT_EQ(p.grid->Cells(5, 1), QStringLiteral("d"));
    EXPECT_EQ(p.grid->CellColor(1, 1), QColor(255, 206, 206));
    runs = 0;
    // Opening a dialog here would raise the counter, so a zero afterwards proves the button did
    // nothing.
    SetReaderDialogRunner([&](QDialog&) { return ++runs; });
    Button(p.widget, "AdvGlowButton183")->click(); // a row marked "d" is not edited
    EXPECT_EQ(runs, 0);

    // The switch is saved along with the rows: it ends up as act=1 in the 'smartec' row of fb_min.
    p.switchBox->setChecked(true);
    Button(p.widget, "AdvGlowButton185")->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
    // One row remains: the stored reader was marked "d" and is gone, and the added one is inserted
    // with the "!" from its later edit.
    const auto r = Db().query("SELECT name,server,flag,ov9 FROM smartec_rds");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("Биометрический считыватель #2!"));
    EXPECT_EQ(Db().scalar("SELECT act FROM fb_min WHERE name='smartec'").toInt(), 1);
    EXPECT_EQ(p.grid->DataRowCount(), 1);
    // Row 1 is now the former row 2. Its marker is cleared, so a second save would not treat it as
    // new.
    EXPECT_TRUE(p.grid->Cells(5, 1).isEmpty());
}

// Uses one dialog against one simulated reader whose state carries over from step to step, so the
// order matters: configure, verify, spoil an option, refuse a write, lose the reader, lose the
// provider.
TEST_F(ReaderPages, CheckReadsSevenOptionsAndWritesEight)
{
    AddReader("10.0.0.7");
    MessageScript script;
    ReaderDialog d;
    d.prepareAdd(1);
    d.ipEdit->setText("10.0.0.7");
    d.ov9Box->setChecked(true);
    // The answer is queued before onCheck, because the question is asked and answered inside that
    // call.
    script.answer(Button::Yes);
    d.onCheck();
    // Searched among all records, since the reboot notice comes after the question and is the last
    // text.
    EXPECT_TRUE(script.contains(QStringLiteral("Соединение установлено, но необходимо настроить считыватель.\n"
                                               "Выполнить настройку считывателя сейчас? Потребуется перезагрузка считывателя.")));
    EXPECT_EQ(script.lastText(), QStringLiteral("Дождитесь перезагрузки считывателя."));
    const QJsonObject st = ReaderState("10.0.0.7");
    const QJsonObject o = st["options"].toObject();
    EXPECT_EQ(o["WiegandFmt"].toString(), QStringLiteral("PEEEEEEEEOOOOOOOOOOOOOOOOP"));
    EXPECT_EQ(o["ExtWiegandInFmt"].toString(), QStringLiteral("PIIIIIIIIIIIIiiiiiiiiiiiiP"));
    EXPECT_EQ(o["WGFailedID"].toString(), QStringLiteral("-1"));
    EXPECT_EQ(st["restarts"].toInt(), 1);
    EXPECT_TRUE(d.panel->isEnabled());

    // Nothing was changed in between, so this check reads back what the first one wrote and finds
    // it correct.
    d.onCheck();
    EXPECT_EQ(script.lastText(), QStringLiteral("Соединение установлено и настройки считывателя верны."));

    // Only the PIN width is off: no write is offered (the configuration cannot set it).
    Sim({{"op", "setOption"}, {"ip", "10.0.0.7"}, {"port", 4370}, {"name", "~PIN2Width"}, {"value", "5"}});
    const size_t before = script.records().size();
    d.onCheck();
    // Exactly one more record means a single message with no follow-up, and the restart count
    // below stays at 1 because nothing was written.
    EXPECT_EQ(script.records().size(), before + 1);
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("~PIN2Width")));
    EXPECT_EQ(ReaderState("10.0.0.7")["restarts"].toInt(), 1);

    // A refused write is named; the unreachable reader and the missing provider are messages.
    Sim({{"op", "setOption"}, {"ip", "10.0.0.7"}, {"port", 4370}, {"name", "WGSiteCode"}, {"value", "7"}});
    // Makes one write of WGPulseWidth fail. The message names this option although WGSiteCode was
    // the one changed, so the configuration also writes options other than the one just spoiled.
    Fail("10.0.0.7", "SetOption:WGPulseWidth", 1);
    script.answer(Button::Yes);
    d.onCheck();
    EXPECT_TRUE(script.contains(QStringLiteral("Ошибка настройки считывателя: WGPulseWidth")));
    // No reader was added at this address, so the connection itself fails.
    d.ipEdit->setText("10.9.9.9");
    d.onCheck();
    EXPECT_EQ(script.lastText(), QStringLiteral("Не удается подключиться к считывателю"));
    // Done last, because no check can reach a reader afterwards; OpenReaders sets the provider
    // path again for the next test.
    vessar::session::clientConfig().readerProvider.clear();
    d.onCheck();
    EXPECT_EQ(script.lastText(), QStringLiteral("Библиотека для работы с биометрическими считывателями не установлена"));
}

TEST_F(ReaderPages, NetworkSettingsMoveTheReader)
{
    AddReader("10.0.0.8");
    MessageScript script;
    ReaderDialog d;
    d.prepareEdit("R", "10.0.0.8", "4370", "0", "1");
    // The same runner hook serves the network dialog, hence the different cast. It stays installed
    // for the later calls below.
    SetReaderDialogRunner([&](QDialog& dlg) {
        auto& n = static_cast<ReaderNetworkDialog&>(dlg);
        // Compared with the field and not with a fixed address, so the check still holds on the
        // second call, when the reader has moved to 10.0.0.18.
        EXPECT_EQ(n.addressEdit->text(), d.ipEdit->text()); // the reader's own address
        EXPECT_FALSE(n.maskEdit->isEnabled());
        EXPECT_EQ(n.gatewayEdit->text(), QStringLiteral("0.0.0.0"));
        n.addressEdit->setText("10.0.0.18");
        n.onWrite();
        return n.result();
    });
    d.onNetworkSettings();
    EXPECT_EQ(script.lastText(), QStringLiteral("Настройки успешно записаны."));
    // A successful write also updates the reader dialog, so its next connection goes to the new
    // address.
    EXPECT_EQ(d.ipEdit->text(), QStringLiteral("10.0.0.18"));
    EXPECT_TRUE(ReaderState("10.0.0.18")["ok"].toBool());
    // The simulated reader has really moved: it answers at the new address and no longer at the
    // old one.
    EXPECT_FALSE(ReaderState("10.0.0.8")["ok"].toBool());

    // Set on the new address, where the reader now lives. The connection succeeds and the address
    // write alone is refused.
    Fail("10.0.0.18", "SetIp", 1);
    d.onNetworkSettings();
    EXPECT_EQ(script.lastText(), QStringLiteral("Не удалось записать новые настройки"));
    d.ipEdit->setText("10.0.0.99");
    d.onNetworkSettings();
    EXPECT_EQ(script.lastText(), QStringLiteral("Не удается подключиться к считывателю"));
}

// The lists hold "не назначен" at index 0, then Альфа (11) and Бета (12). The captions depend on
// vor: with 0 the first reader is the exit, with 1 it is the entrance.
TEST_F(ReaderPages, BindingPageCaptionsRefusalsAndSave)
{
    Exec("INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (11,'Альфа','10.0.0.1',4370,0,1)");
    Exec("INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (12,'Бета','10.0.0.2',4370,0,0)");
    Exec("INSERT INTO fb_dvs (id,name,vor,vtype) VALUES ('AABBCCDDEEFF','Вход',0,1)");
    Exec("INSERT INTO fb_dvs (id,name,vor,vtype) VALUES ('AABBCCDDEE09','Плата',1,9)");
    // A zero in rd1 or rd2 means no reader, so the first list shows "не назначен" and the second
    // shows Бета.
    Exec("INSERT INTO smartec_dvs (dvs,rd1,rd2) VALUES ('AABBCCDDEEFF',0,12)");
    MessageScript script;
    ReaderBindingPage page;
    page.showsmartecdvs("AABBCCDDEEFF");
    EXPECT_EQ(page.firstBox->title(), QStringLiteral(" Считыватель №1 (Выход) "));
    EXPECT_EQ(page.secondBox->title(), QStringLiteral(" Считыватель №2 (Вход) "));
    EXPECT_EQ(page.firstReader->currentText(), QStringLiteral("не назначен"));
    EXPECT_EQ(page.secondReader->currentText(), QStringLiteral("Бета"));

    // Index 2 is Бета, already chosen for the other side. The save is refused and rd1 stays 0 in
    // the table.
    page.firstReader->setCurrentIndex(2);
    page.onApply();
    EXPECT_EQ(script.lastText(), QStringLiteral("Считыватель на Вход совпадает со считывателем на Выход"));
    EXPECT_EQ(Db().scalar("SELECT rd1 FROM smartec_dvs").toLongLong(), 0);
    page.firstReader->setCurrentIndex(1);
    page.onApply();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены"));
    EXPECT_EQ(Db().scalar("SELECT rd1 FROM smartec_dvs WHERE dvs='AABBCCDDEEFF'").toLongLong(), 11);

    // With neither side assigned the row is removed, not stored with two zeros.
    page.firstReader->setCurrentIndex(0);
    page.secondReader->setCurrentIndex(0);
    page.onApply();
    EXPECT_EQ(Db().scalar("SELECT count(*) FROM smartec_dvs").toInt(), 0);

    page.showsmartecdvs("AABBCCDDEE09");
    EXPECT_EQ(page.firstBox->title(), QStringLiteral(" Считыватель №1 (Вход) "));
    page.firstReader->setCurrentIndex(1);
    // The record count and the empty table together show that the apply neither reported nor
    // stored anything.
    const size_t before = script.records().size();
    page.onApply(); // a control board has no readers
    EXPECT_EQ(script.records().size(), before);
    EXPECT_EQ(Db().scalar("SELECT count(*) FROM smartec_dvs").toInt(), 0);
}

// The inserts form one chain: reader 11 is bound to the controller, the controller to point 100,
// the person has access to that point, and key 500 and a template belong to the person. The load
// finds one user through it.
TEST_F(ReaderPages, LoadAndSyncWindowsLogTheirRuns)
{
    Exec("INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (11,'OV9','10.0.0.1',4370,0,1)");
    Exec("INSERT INTO fb_dvs (id,name) VALUES ('AABBCCDDEEFF','Вход')");
    Exec("INSERT INTO smartec_dvs (dvs,rd1,rd2) VALUES ('AABBCCDDEEFF',11,0)");
    Exec("INSERT INTO fb_odo2 (ob,kont) VALUES (100,'AABBCCDDEEFF')");
    Exec("INSERT INTO fb_tdg (userid,td,flag1) VALUES (1000000000001,100,1)");
    Exec("INSERT INTO fb_key (id,guid,dn) VALUES (500,1000000000001,1)");
    Exec("INSERT INTO smartec_usr (usr,fpr,fdx) VALUES (1000000000001,'TPL',4)");
    AddReader("10.0.0.1");
    MessageScript script;

    ReaderLoadWindow load;
    ASSERT_TRUE(load.prepare({"11", "OV9", "10.0.0.1", "4370", "", "0", "1"}));
    EXPECT_EQ(load.readerLabel->text(), QStringLiteral("OV9"));
    load.onStart();
    EXPECT_TRUE(load.optionsPanel->isHidden());
    // Called directly; the run is complete when it returns, so the log can be read at once.
    load.runLoad();
    QStringList lines;
    for (int i = 0; i < load.log->count(); ++i)
        lines << load.log->item(i)->text();
    // The full list is compared, so an added, missing or reordered log line fails the test.
    EXPECT_EQ(lines, (QStringList{"Идет подсчет пользователей для загрузки", "Необходимо загрузить пользователей: 1", "Подключаемся к считывателю.",
                                  "Очищаем память считывателя.", "Начинаем загрузку пользователей.", "Пользователь 1000000000001 загружен.",
                                  "Окончание загрузки. Загружено пользователей 1 из 1"}));
    EXPECT_EQ(load.progress->value(), 1);
    // The reader knows the person by the key id, 500, and not by the long person id shown in the
    // log.
    EXPECT_EQ(Users(ReaderState("10.0.0.1")), QStringList{"500:00000001:0"});

    ReaderLoadWindow unbound;
    // Id 99 has no row in smartec_dvs, while the address is that of a working reader. The refusal
    // therefore comes from the missing binding and not from the connection.
    ASSERT_TRUE(unbound.prepare({"99", "X", "10.0.0.1", "4370", "", "0", "1"}));
    unbound.onStart();
    unbound.runLoad();
    EXPECT_EQ(script.lastText(), QStringLiteral("Данный считыватель не закреплен за контроллером"));

    ReaderSyncWindow sync;
    // A fixed clock makes the time prefix of the log lines predictable.
    sync.now = [] { return QTime(10, 11, 12); };
    ASSERT_TRUE(sync.prepare("1000000000001"));
    sync.runSync();
    // Stops the test before the first and last items are read from a log that is too short. The
    // lines between them are not compared.
    ASSERT_GE(sync.log->count(), 3);
    EXPECT_EQ(sync.log->item(0)->text(), QStringLiteral("[10:11:12] Начинаем синхронизацию."));
    EXPECT_EQ(sync.log->item(sync.log->count() - 1)->text(), QStringLiteral("[10:11:12] Синхронизация завершена."));

    vessar::session::clientConfig().readerProvider.clear();
    ReaderSyncWindow none;
    // Without a provider prepare itself reports the error and returns false, so no run is started.
    EXPECT_FALSE(none.prepare("1000000000001"));
    EXPECT_EQ(script.lastText(), QStringLiteral("ОШИБКА: Библиотека для работы с биометрическими считывателями не установлена"));
}

} // namespace
