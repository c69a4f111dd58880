// Pictures of the controller property page for a reviewer's eyes: each settings tab of a 3B controller, the reader tab of a two-point controller and the
// CAN page after reading the device.
#include "settingsfixture.h"

#include "devices/ui/controllersettingspage.h"
#include "devices/ui/devicepropertypager.h"

#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace vessar::devices;

namespace {

// Adds to the settings database fixture a picture writer and a loader that puts one controller on
// the property page.
class ControllerSettings : public devicetest::SettingsDb {
protected:
    // Always grabs the whole devices panel, table included, whichever tab is in front. The events
    // and the 100 ms wait let a tab switch made just before be painted.
    void save(const QString& name)
    {
        QCoreApplication::processEvents();
        QTest::qWait(100);
        panel->grab().save(QDir(QString::fromLocal8Bit(qgetenv("VESSAR_SCREENSHOT_DIR"))).filePath(name));
    }
    // Reads the row anew from the database, so changes made by SQL are seen, and opens the Edit
    // page before filling it with the properties of that id.
    void load(const QString& id)
    {
        const DvsRow r = LoadDvsRow(d(), id);
        panel->pager->showPage(DevicePage::Edit);
        panel->pager->loaddvsprop(id, r.name, r.stat);
    }
};

} // namespace

TEST_F(ControllerSettings, PagesAsTheOperatorSeesThem)
{
    controller({.id = "00113B000010", .name = "Главный вход", .vtype = 1});
    controller({.id = "00113B000020", .name = "Склад", .vtype = 1});
    controller({.id = "00113D000030", .name = "Гараж", .vtype = 6});
    controller({.id = "00113B000060", .name = "Турникет вход", .vtype = 3, .tpn = 1});
    controller({.id = "00113B000061", .name = "Турникет выход", .vtype = 3, .tpn = 2});
    controller({.id = "00CA3B000040", .name = "Шкаф CAN", .stat = 5});
    // Sets columns that the controller() calls above leave alone, so that the tabs have values to
    // show. It has to come before loadFromDatabase() and load(), which read the stored rows.
    d().exec(QStringLiteral("update fb_dvs set falarm=1, cfr_T1=15, cfr_port=7100, flag8=21, asec='01020105', "
                            "rfid='00030018010000000200083001000000' where id='00113B000010'"));
    d().exec(QStringLiteral("insert into fb_fal (mdvs,cdvs) values ('00113B000010','00113D000030')"));
    controllers->loadFromDatabase();
    shownPanel();
    panel->resize(1200, 900);
    panel->FillDeviceTable(QStringLiteral("00113B000010"), false);
    auto* page = ControllerSettingsPage::of(panel->pager);
    load(QStringLiteral("00113B000010"));
    for (int i = 0; i < page->settingsTabs->count(); ++i) {
        // Hidden tabs are skipped but keep their index, so the file numbers can have gaps: with
        // tab 2 hidden, tab1 is followed by tab3.
        if (!page->settingsTabs->isTabVisible(i))
            continue;
        page->settingsTabs->setCurrentIndex(i);
        save(QStringLiteral("settings-3b-tab%1.png").arg(i));
    }
    panel->FillDeviceTable(QStringLiteral("00113B000060"), false);
    load(QStringLiteral("00113B000060"));
    // The tab is chosen by its widget, not by a number, so the picture stays right if tabs are
    // moved.
    page->settingsTabs->setCurrentWidget(page->tabReaders);
    save(QStringLiteral("settings-two-point-readers.png"));

    panel->FillDeviceTable(QStringLiteral("00CA3B000040"), false);
    page->SetCanExec({});
    load(QStringLiteral("00CA3B000040"));
    // The read comes after load(), because it works on the controller that the page currently
    // shows.
    page->onCanRead();
    save(QStringLiteral("settings-can.png"));
}
