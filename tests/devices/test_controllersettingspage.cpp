// The controller property page as the operator uses it: a stored row shown on the tabs, the save
// through the simulated server, the parameter export and the CAN page.
#include "settingsfixture.h"

#include "devices/ui/controllersettingspage.h"
#include "platform/ui/rangeslider.h"
#include "platform/text/cp1251.h"
#include "devices/ui/devicepropertypager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace vessar::devices;
using devicetest::SettingsDb;
using serversim::ControllersBehaviour;
namespace session = vessar::session;

// Makes failed comparisons print readable text. GoogleTest finds it by the argument's namespace,
// and QString is global, so it has to stay outside the unnamed namespace below.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// One controller for each model the page treats differently; the tests pick one by the tabs and
// locks they need.
const QString k3B = QStringLiteral("00113B000010");
const QString k3C = QStringLiteral("00113C000020");
const QString k3A = QStringLiteral("00113A000030");
const QString kCan = QStringLiteral("00CA3B000040");

// Drives the real page widgets without an operator: set() changes the stored row, load() shows it,
// the test moves widgets and calls the page's slots, and script supplies file names and records
// the messages shown. Results are then read from the database and the simulator.
class SettingsPage : public SettingsDb {
protected:
    void SetUp() override
    {
        SettingsDb::SetUp();
        controller({k3B, QStringLiteral("Вход"), 0, 0, 1});
        controller({k3C, QStringLiteral("Склад"), 0, 0, 1});
        controller({k3A, QStringLiteral("Калитка"), 0, 0, 1});
        controller({kCan, QStringLiteral("Шкаф"), 5, 0, 1});
        // Must come after the four rows are inserted and before the panel is shown, so that
        // simulator and pages start from the same controllers.
        controllers->loadFromDatabase();
        shownPanel();
        page = ControllerSettingsPage::of(panel->pager);
        // Commands started by the page run in the test's own event loop, the same runner the save
        // tests use.
        page->SetTaskRunner(devicetest::RunTaskInLoop);
    }
    // The assignments are pasted into the statement as they are, while values can be bound through
    // params. The name "id" is taken by the where clause, so params must not use it.
    static void set(const QString& id, const QString& assignments, const vessar::db::Params& params = {})
    {
        vessar::db::Params p = params;
        p.set(QStringLiteral("id"), id);
        d().exec(QStringLiteral("update fb_dvs set %1 where id=:id").arg(assignments), p);
    }
    // Reads the row afresh, so call it after set(). The edit page is brought up before the
    // properties are loaded into it.
    void load(const QString& id)
    {
        const DvsRow r = LoadDvsRow(d(), id);
        panel->pager->showPage(DevicePage::Edit);
        panel->pager->loaddvsprop(id, r.name, r.stat);
    }

    // Looked up through the pager in SetUp, so it is valid only while the panel exists.
    ControllerSettingsPage* page = nullptr;
};

} // namespace

// Shows one stored row, including values outside the allowed ranges, and then checks what a save
// without any edit would write.
TEST_F(SettingsPage, StoredRowShownOnTheTabs)
{
    set(k3B, QStringLiteral("flag8=21, flag7=72, cfr_T1=5, cfr_T2=5, cfr_port=0, cfr_port2=-7000, vgk=1, flag2=1, "
                            "tdf=-2, flag9=3, asec='01020150', vti=25"));
    d().exec(QStringLiteral("update fb_dvs set temp_sens='A0059001023C00' where id=:id"), {{"id", k3B}});
    load(k3B);
    // 21 is 1 + 4 + 16: mode 1 with the bits of PIN1 and PIN3, so the second PIN box stays empty.
    EXPECT_EQ(page->controlKeyCombo->currentText(), QStringLiteral("только на вход"));
    EXPECT_TRUE(page->pinChecks[0]->isChecked());
    EXPECT_FALSE(page->pinChecks[1]->isChecked());
    EXPECT_TRUE(page->pinChecks[2]->isChecked());
    // One byte feeds both filter lists: 72 is 0x48, and the same 0x48 must come back from
    // editedSave() below.
    EXPECT_EQ(page->filterCombos[0]->currentText(), QStringLiteral("не изымаемых ключей"));
    EXPECT_EQ(page->filterCombos[1]->currentText(), QStringLiteral("неизвестных ключей"));
    // The sign of a port says whether it is in use. 0 shows the default 7714 unticked, and -7000
    // shows 7000.
    EXPECT_EQ(page->udpPortSpins[0]->value(), 7714);
    EXPECT_FALSE(page->udpChecks[0]->isChecked());
    EXPECT_EQ(page->udpPortSpins[1]->value(), 7000);
    EXPECT_EQ(page->doorSensorCombo->currentText(), QStringLiteral("нормально-разомкнутый"));
    EXPECT_EQ(page->timeOffsetCombo->currentText(), QStringLiteral("-2 ч."));
    EXPECT_EQ(page->doorOpenMinutesSpin->value(), 5);
    // Stored in tenths of a second, so 25 is 2.5.
    EXPECT_DOUBLE_EQ(page->impulseSpin->value(), 2.5);
    // The words are stored low byte first in sixteenths of a degree: A005 is 0x05A0, 1440, which
    // is 90. That is out of range, so the slider falls back to its minimum.
    EXPECT_EQ(page->thermoRange->lower(), -40); // a lower bound of 90
    EXPECT_EQ(page->alarmOutputCombo->currentText(), QStringLiteral("сирена 2"));
    // The last byte of 01020150 is 0x50, 80 minutes, which is cut to 60 and so saved as 3C further
    // down.
    EXPECT_EQ(page->afterAlarmMinutesSpin->value(), 60);
    EXPECT_TRUE(page->settingsTabs->isTabVisible(page->settingsTabs->indexOf(page->tabGuard)));

    // Loading and saving untouched values gives the stored row back.
    const ControllerSave s = page->editedSave();
    const DvsRow stored = LoadControllerForPages(d(), k3B);
    EXPECT_EQ(s.row.flag8, 21);
    EXPECT_EQ(s.row.flag7, 0x48);
    // The stored 0 comes back as the default port marked as off, so the saved value differs from
    // the row even though nothing was edited.
    EXPECT_EQ(s.row.cfr_port, -7714);
    EXPECT_EQ(s.row.cfr_port2, -7000);
    EXPECT_EQ(s.row.tdf, -2);
    EXPECT_EQ(s.row.vti, 25);
    EXPECT_EQ(s.row.hst_o, 255);
    EXPECT_EQ(s.row.asec, QStringLiteral("0102013C"));
    // Replacing port 0 by -7714 must not count as an edit, otherwise an untouched page would send
    // the pass-through block.
    EXPECT_FALSE(s.passThroughChanged);
    EXPECT_FALSE(s.fireChanged);
    EXPECT_EQ(s.row.flag9, stored.flag9);
}

TEST_F(SettingsPage, Model3AHidesFireTabAndLocksControlKeys)
{
    load(k3A);
    // Looks the tab up on each call, so the same check works before and after the type change.
    const auto fireShown = [&] { return page->settingsTabs->isTabVisible(page->settingsTabs->indexOf(page->tabFire)); };
    EXPECT_FALSE(fireShown());
    EXPECT_FALSE(page->controlKeyCombo->isEnabled());
    EXPECT_FALSE(page->peopleSpin->isEnabled());
    page->typeCombo->setCurrentIndex(1);
    // Setting the index from code does not emit activated(), which Qt keeps for the user's choice,
    // so the slot is called by hand.
    page->dvstypecomboboxSelect(1);
    EXPECT_TRUE(fireShown());

    session::state().workstation().Velmo500Mode = true;
    // Another controller is loaded in between, so that the pages are filled again for the 3A with
    // the mode switched on.
    load(k3B);
    load(k3A);
    EXPECT_TRUE(page->controlKeyCombo->isEnabled());
    // The workstation settings are global and would carry over into later tests.
    session::state().workstation().Velmo500Mode = false;
}

TEST_F(SettingsPage, SaveFromThePageReachesControllerAndDatabase)
{
    controller({QStringLiteral("00113B000050"), QStringLiteral("Ворота")});
    load(k3B);
    // The name field belongs to the pager, not to the settings page, yet the save has to pick it
    // up.
    panel->pager->nameEdit->setText(QStringLiteral("Главный вход"));
    page->fireTriggerCombo->setCurrentIndex(1);
    // Emitted by hand to act as the operator's choice, before the link list is used.
    emit page->fireTriggerCombo->activated(1);
    // Stops the test here if the list is empty, since item(0) would then be null.
    ASSERT_GE(page->fireLinksList->count(), 1);
    page->fireLinksList->item(0)->setCheckState(Qt::Checked);
    page->udpChecks[0]->setChecked(true);
    page->udpPortSpins[0]->setValue(7100);
    page->onSave();
    ASSERT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены!")) << script.lastText().toStdString();
    const DvsRow stored = LoadDvsRow(d(), k3B);
    EXPECT_EQ(stored.name, QStringLiteral("Главный вход"));
    EXPECT_EQ(stored.falarm, 1);
    EXPECT_EQ(stored.cfr_port, 7100);
    // blocks() leaves out the controller id, so index 4 is param6. Its 18 bytes make 36 digits; an
    // empty text would mean that the port change was not noticed.
    EXPECT_EQ(controllers->settings().blocks(k3B).value(4).size(), 36); // the pass-through block went
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_upd where type_upd=5")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_fal")), 1);
}

// A refusal has to come before the page adjusts anything, so the operator can correct the one
// fault and save again.
TEST_F(SettingsPage, RefusedSaveLeavesThePagesAsTheOperatorLeftThem)
{
    for (int i = 0; i < 31; ++i)
        controller({QStringLiteral("00113B0001%1").arg(i, 2, 10, QLatin1Char('0'))});
    load(k3B);
    struct Case {
        const char* name;
        int ticked; // fire links ticked
        const char* refusal;
    };
    for (const Case& c : {Case{"", 0, kSaveNameMissing}, Case{"Вход", 31, kSaveTooManyFireLinks}}) {
        // Loads again for each case, so that the name and ticks of the previous one do not remain.
        load(k3B);
        panel->pager->nameEdit->setText(QString::fromUtf8(c.name));
        page->fireTriggerCombo->setCurrentIndex(1);
        emit page->fireTriggerCombo->activated(1);
        ASSERT_GE(page->fireLinksList->count(), c.ticked);
        for (int i = 0; i < c.ticked; ++i)
            page->fireLinksList->item(i)->setCheckState(Qt::Checked);
        // Both readers on the thermo sensor: a save that goes on moves reader 2 off it.
        page->thermoCombos[0]->setCurrentIndex(1);
        page->thermoCombos[1]->setCurrentIndex(1);
        script.clear();
        page->onSave();
        // Compares the whole list of messages: the refusal must be the only one.
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.refusal)}) << c.refusal;
        EXPECT_EQ(page->thermoCombos[1]->currentIndex(), 1) << c.refusal;
        EXPECT_EQ(count(QStringLiteral("select count(*) from fb_fal")), 0);
        EXPECT_TRUE(controllers->settings().blocks(k3B).isEmpty());
    }
}

TEST_F(SettingsPage, ExportFilesByteForByte)
{
    QTemporaryDir dir;
    set(k3C, QStringLiteral("falarm=0"));
    load(k3C);
    const QString file3C = dir.filePath(QStringLiteral("c.txt"));
    script.file(file3C);
    // The export asks for a file name, and the script hands over the one set just before.
    page->onExport();
    // Opened without text mode, so the \r\n line ends and the cp1251 bytes are compared as
    // written.
    QFile f(file3C);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray("00:11:3C:00:00:20\r\n//----------------------")));
    EXPECT_TRUE(bytes.endsWith(vessar::text::toCp1251(QStringLiteral("Срабатывание пожарной тревоги:\tнет\r\n"
                                                                     "Уведомлять о пожарной тревоге другие контроллеры:\t\r\n"))));
    EXPECT_TRUE(bytes.contains(vessar::text::toCp1251(QStringLiteral("Наименование контроллера:\tСклад\r\n"))));
    EXPECT_EQ(bytes.count("\r\n"), 35);

    load(k3B);
    const QString file3B = dir.filePath(QStringLiteral("b.txt"));
    script.file(file3B);
    page->onExport();
    QFile g(file3B);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // For the 3B the file ends with the trigger line; the line about notifying other controllers,
    // which closes the 3C file, does not follow it.
    EXPECT_TRUE(g.readAll().endsWith(vessar::text::toCp1251(QStringLiteral("Срабатывание пожарной тревоги:\tнет\r\n"))));

    // Cancelled: nothing written.
    const auto before = QDir(dir.path()).entryList(QDir::Files);
    // No file name was scripted for this call, so the dialog counts as cancelled.
    page->onExport();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
}

// Goes through the CAN page in the order an operator would: refused write, read, write, then bad,
// failing and slow answers. Each step relies on the state left by the one before.
TEST_F(SettingsPage, CanPageReadWriteAndNameOnlyFallback)
{
    load(kCan);
    ASSERT_TRUE(page->canShown());
    // A fresh page has no choices: a write is refused.
    page->onSave();
    EXPECT_EQ(script.lastText(), QStringLiteral("Проверьте заданные настройки."));

    page->onCanRead();
    EXPECT_EQ(script.lastText(), QStringLiteral("Настройки считаны их контроллера!"));
    EXPECT_EQ(page->canLists[CanLockType]->currentText(), QStringLiteral("электромеханический"));
    page->canImpulseSpin->setValue(1.25);
    page->canLists[CanOrientation]->setCurrentIndex(1);
    page->canNameEdit->setText(QStringLiteral("Шкаф 2"));
    page->onSave();
    EXPECT_EQ(script.lastText(), QStringLiteral("Настройки записаны в контроллер."));
    // The impulse takes eight digits from position 24, low byte first: 1.25 is sent as 12 tenths,
    // 0C000000.
    EXPECT_EQ(controllers->controller(kCan).canConfig.mid(24, 8), QStringLiteral("0C000000"));
    DvsRow stored = LoadDvsRow(d(), kCan);
    EXPECT_EQ(stored.name, QStringLiteral("Шкаф 2"));
    // The column counts from 1 while the list counts from 0, so index 1 is stored as 2.
    EXPECT_EQ(stored.vor, 2);

    // A 42-digit block is no configuration; the page stays as it was.
    controllers->setCanConfig(kCan, QStringLiteral("020101011A010301020301010A0000001E00000002"));
    page->onCanRead();
    EXPECT_EQ(script.lastText(), QStringLiteral("Некорректный ответ"));
    EXPECT_EQ(page->canLists[CanOrientation]->currentIndex(), 1);

    // A device that fails: the name alone is saved.
    controllers->setCanAnswer(kCan, ControllersBehaviour::CanAnswer::Error);
    page->canNameEdit->setText(QStringLiteral("Шкаф 3"));
    // Index 0 would be stored as 1. The check for 2 at the end of this step shows that only the
    // name was written.
    page->canLists[CanOrientation]->setCurrentIndex(0);
    script.clear();
    page->onSave();
    // Both messages in this order: first the device's error, then the notice that the name was
    // saved.
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("error"), QStringLiteral("Наименование контроллера сохранено.")}));
    stored = LoadDvsRow(d(), kCan);
    EXPECT_EQ(stored.name, QStringLiteral("Шкаф 3"));
    EXPECT_EQ(stored.vor, 2);

    // A task still running is asked again up to the time-out, not failed at once.
    controllers->setCanAnswer(kCan, ControllersBehaviour::CanAnswer::Running);
    script.clear();
    page->onCanRead();
    EXPECT_EQ(script.lastText(), QStringLiteral("Настройки считаны их контроллера!"));
}

TEST_F(SettingsPage, TwoPointReaderTab)
{
    const QString first = QStringLiteral("00113B000060");
    const QString second = QStringLiteral("00113B000061");
    controller({first, QStringLiteral("Турникет вход"), 0, 0, 1, 0, 0, 0, 1});
    controller({second, QStringLiteral("Турникет выход"), 0, 0, 12, 0, 0, 0, 2});
    load(first);
    EXPECT_EQ(page->readerTypeCombos[0]->currentText(), QStringLiteral("Dallas"));
    // -1 means the entry is not offered at all, not merely unselected.
    EXPECT_EQ(page->readerTypeCombos[1]->findText(QStringLiteral("Wiegand - 56")), -1);
    EXPECT_EQ(page->readerGroups[0]->title(), QStringLiteral(" Считыватель №1 (вход) "));
    // Searched by text, because the entries offered can differ and a fixed index could pick
    // another reader type.
    const int w26 = page->readerTypeCombos[0]->findText(QStringLiteral("Wiegand - 26"));
    page->readerTypeCombos[0]->setCurrentIndex(w26);
    // The slot numbers the readers from 1, the arrays count from 0.
    page->onReaderTypeChosen(1, w26);
    // Choosing Wiegand on reader 1 switches reader 2 off, so it has to be chosen again below.
    EXPECT_EQ(page->readerTypeCombos[1]->currentText(), QStringLiteral("Не используется"));
    page->readerTypeCombos[1]->setCurrentIndex(w26);
    page->onReaderTypeChosen(2, w26);
    EXPECT_EQ(page->readerTypeCombos[1]->currentText(), QStringLiteral("Wiegand - 26")); // the partner is a hotel reader
    // Both halves hold 00 03 00 18, where 0x18 is the 24 data bits of Wiegand-26. They differ in
    // the fifth byte, 01 for reader 1 and 00 for reader 2.
    EXPECT_EQ(page->editedSave().row.rfid, QStringLiteral("00030018010000000003001800000000"));
}

TEST_F(SettingsPage, RefusedTypeChangeAndUnreachableController)
{
    // A counter whose partner reads Wiegand on both inputs may not become a lock.
    const QString counter = QStringLiteral("00113B000070");
    const QString partner = QStringLiteral("00113B000071");
    controller({counter, QStringLiteral("Счетчик"), 0, 0, 11, 0, 0, 0, 1});
    controller({partner, QStringLiteral("Турникет"), 0, 0, 3, 0, 0, 0, 2});
    set(partner, QStringLiteral("rfid='00030018010000000003001801000000'"));
    load(counter);
    // Kept so that the refusal can be checked to put the old choice back, not just to show a
    // message.
    const int counterIndex = page->typeCombo->currentIndex();
    EXPECT_EQ(page->typeCombo->currentText(), QStringLiteral("счетчик"));
    page->typeCombo->setCurrentIndex(0);
    page->dvstypecomboboxSelect(0);
    EXPECT_EQ(script.lastText(), QStringLiteral("Необходимо сменить тип считывателей на контроллере\r\nТурникет (MAC=00:11:3B:00:00:71)"));
    EXPECT_EQ(page->typeCombo->currentIndex(), counterIndex);

    // The door sensor of a barrier cannot be switched off; a lock without one leaves the close wait on.
    load(k3B);
    const int barrier = page->typeCombo->findText(QStringLiteral("шлагбаум"));
    ASSERT_GE(barrier, 0);
    page->typeCombo->setCurrentIndex(barrier);
    page->dvstypecomboboxSelect(barrier);
    // No slot is called here: the page has to answer the change of index itself and move the list
    // off the first entry.
    page->doorSensorCombo->setCurrentIndex(0);
    EXPECT_EQ(page->doorSensorCombo->currentText(), QStringLiteral("нормально-замкнутый"));

    // A controller the live state calls "отключен": the settings cannot be changed.
    set(k3B, QStringLiteral("stat=3"));
    panel->FillDeviceTable(k3B, true);
    // Runs the timer's slot directly instead of waiting for it, after the table has taken in the
    // new state.
    panel->onPagesTimer();
    EXPECT_FALSE(page->saveButton->isEnabled());
    EXPECT_FALSE(page->tabMain->isEnabled());
}
