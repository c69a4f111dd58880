// Pictures of the modules section (Linia and a terminal page), the notification rules with the
// rule window, the watch list with its dialog and the photo monitor with four cells, on the demo
// databases (vessar-screenshots).
#include "integration/ui/modulessectionpanel.h"
#include "integration/ui/notificationruledialog.h"
#include "integration/ui/notificationsectionpanel.h"
#include "integration/ui/photocell.h"
#include "integration/ui/photomonitorwindow.h"
#include "integration/ui/watchentrydialog.h"
#include "integration/ui/watchlistpanel.h"
#include "mainwindow/mainwindowcreation.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/shellfixture.h"

#include "shots.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vessar::integration;

// Photographs the module pages, the notification rules, the watch list and the photo monitor, each
// opened over the fixture's databases. The test redirects the session to a temporary settings
// folder, connects, and seeds the camera and alarm device tables before the panel that shows them
// is built. Handlers and a scripted dialog runner take the place of a user. The panels stay alive
// until the test ends, and the settings folder, declared first, is removed after them.
class IntegrationWindows : public testsupport::DemoDatabasesSuite {};

TEST_F(IntegrationWindows, SectionsAndWindows)
{
    QTemporaryDir settings;
    testsupport::UseTestSession(*s_dbs, settings.path());
    vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
    vessar::ui::MessageScript script;

    // Both tables are emptied first, so the fixed ids cannot collide with rows already there. The
    // parent device 1 goes in before devices 21 and 22, which point to it through parent_id. One
    // camera has a port2 value and the other NULL, so the page is drawn with both cases.
    for (const char* sql :
         {"DELETE FROM linia_cams", "DELETE FROM unitronik",
          "INSERT INTO linia_cams (id,idx,name,server,port,port2,descr) VALUES (1,1,_UTF8 'Камера у входа','10.0.0.5',9000,NULL,_UTF8 'холл')",
          "INSERT INTO linia_cams (id,idx,name,server,port,port2,descr) VALUES (2,2,_UTF8 'Камера склада','10.0.0.6',9000,'8080',_UTF8 'рампа')",
          "INSERT INTO unitronik (id,name,parent_id,tip) VALUES (1,_UTF8 'ППК-1',0,2)",
          "INSERT INTO unitronik (id,name,parent_id,tip) VALUES (21,_UTF8 'Дымовой датчик',1,25)",
          "INSERT INTO unitronik (id,name,parent_id,tip) VALUES (22,_UTF8 'Ручной извещатель',1,26)"})
        vessar::session::DbExec(vessar::session::pFIBDatabase1(), QString::fromUtf8(sql));
    vessar::session::state().workstation().ModuleLinia = true;
    ModulesSectionPanel modules;
    modules.resize(1200, 600);
    modules.show();
    modules.OpenSection();
    shots::save(&modules, "integration_modules_linia.png");
    modules.pager->setCurrentIndex(static_cast<int>(ModulePage::Hikvision));
    shots::save(&modules, "integration_modules_hikvision.png");
    modules.pager->setCurrentIndex(static_cast<int>(ModulePage::Unitronik));
    shots::save(&modules, "integration_modules_unitronik.png");

    NotificationSectionPanel rules;
    rules.resize(1200, 600);
    rules.show();
    rules.OpenSection();
    rules.rulesGrid->SetRow(1);
    shots::save(&rules, "integration_rules.png");
    NotificationRuleDialog* dialog = rules.ruleDialog();
    // Cells takes the column first, so this reads column 0 of row 1, the row selected above. If
    // prepare refuses, the assertion ends the test before an unfilled dialog is photographed.
    ASSERT_TRUE(dialog->prepare(RuleMode::Edit, rules.rulesGrid->Cells(0, 1)));
    dialog->show();
    shots::save(dialog, "integration_rule_dialog.png");
    dialog->hide();

    WatchListPanel watch;
    watch.resize(1200, 700);
    watch.show();
    watch.OpenSection();
    // The runner acts for the user: it ticks the first controller, takes the picture, confirms and
    // hands back the dialog's result, so nothing waits for input. It has to be set before
    // onAddPerson, and the controller list needs at least one entry for item(0).
    watch.SetEntryRunner([&](WatchEntryDialog* d) {
        d->controllerList->item(0)->setCheckState(Qt::Checked);
        d->show();
        shots::save(d, "integration_watch_dialog.png");
        d->onConfirm();
        return d->result();
    });
    watch.onAddPerson(1);
    shots::save(&watch, "integration_watchlist.png");

    vessar::mainwindow::EnsureDeviceTreeTable(vessar::session::pFIBDatabase1());
    PhotoMonitorWindow photo;
    photo.rebuildCells(4);
    photo.resizeLock->setChecked(false);
    photo.show();
    const auto items = photo.controllerMenuItems(QString());
    int bound = 0;
    // Headings and disabled entries are skipped. The counter is both the next cell index and the
    // limit: with a heading followed by controllers A, B, C and D, cells 0, 1 and 2 get A, B and
    // C, while D is passed over. The fourth cell therefore stays unbound.
    for (const CellMenuItem& it : items)
        if (!it.section && it.enabled && bound < 3) {
            photo.bindCell(bound, it.id, it.caption);
            ++bound;
        }
    vessar::monitoring::PhotoMonitorEvent ev;
    ev.card.id = QStringLiteral("1");
    ev.card.lname = QStringLiteral("Иванов");
    ev.card.fname = QStringLiteral("Иван");
    ev.card.tabnum = QStringLiteral("0001");
    ev.readerText = QStringLiteral("вход");
    ev.timeText = QStringLiteral("14.12.2026 09:01:12");
    ev.code = QStringLiteral("03");
    photo.setExtraLine(ExtraTabnum);
    photo.ShowEventInCell(0, ev);
    // The same event object is reused for the second cell. Only the refusal flag, the id and the
    // names change; the personnel number, reader text, time and code carry over from the first
    // event.
    ev.refusal = true;
    ev.card.id = QStringLiteral("2");
    ev.card.lname = QStringLiteral("Петрова");
    ev.card.fname = QStringLiteral("Анна");
    photo.ShowEventInCell(1, ev);
    shots::save(&photo, "integration_photomonitor.png");
}
