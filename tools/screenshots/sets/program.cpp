// Pictures of the assembled program for a look at what the operator sees: the key batch page
// after a key was captured at a reader (through the simulator's event link), the person card
// with the further properties 5 to 12 in their columns, the side menu over the users table, the
// keys sorted by number and the synchronisation status window. Makes its own demo databases (with eight
// further person columns) in a temporary folder of the local Firebird server, starts the server
// simulator on the loopback, registers every module as the program does and logs in as "admin".
#include "shots.h"
#include "app/modules.h"
#include "app/programstart.h"
#include "keys/ui/keybatchpage.h"
#include "keys/ui/keycard.h"
#include "keys/ui/keysectionpanel.h"
#include "mainwindow/section.h"
#include "mainwindow/ui/mainwindow.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/menubar.h"
#include "serversim/eventlink.h"
#include "serversim/serversim.h"
#include "session/clientconfig.h"
#include "session/eventlink.h"
#include "session/loginprocess.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"
#include "session/ui/logindialog.h"
#include "support/fbfixture.h"
#include "support/programsession.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using vessar::mainwindow::MainWindow;
using vessar::mainwindow::Section;

namespace {


const char* kPropertyValuesSql = R"SQL(
UPDATE FB_USR SET DOP5='Группа A', DOP6='Корпус 2', DOP7='Этаж 3', DOP8='Кабинет 315', DOP9='Смена 1',
  DOP10='Допуск II', DOP11='Парковка 14', DOP12='Без ограничений' WHERE ID=1700000000001;
)SQL";

bool run(const QDir& out)
{
    testsupport::TestDatabases dbs(true, QString::fromUtf8(testsupport::kFurtherPersonColumnsSql) + QString::fromUtf8(kPropertyValuesSql));
    serversim::Options o;
    o.dbLocation = dbs.location();
    o.dbPassword = testsupport::fbPassword();
    serversim::ServerSim sim(o);
    QString error;
    if (!sim.start(&error))
        return shots::fail(QStringLiteral("simulator: ") + error);
    QTemporaryDir settings;
    vessar::ui::MessageScript answers; // the version warning of a differing client library: go on
    answers.onMessage = [](const vessar::ui::MessageRecord& r) {
        return r.caption.startsWith(QStringLiteral("ВНИМАНИЕ!")) ? vessar::ui::Button::Yes : vessar::ui::Button::None;
    };
    vessar::app::RegisterModules();
    auto& s = vessar::session::state();
    s.setClientIdent(vessar::session::clientConfig().clientIdent);
    s.setDbPassword(vessar::session::clientConfig().defaultDbPassword);
    testsupport::UsePrivateProgramFolders(settings.path());
    s.setServerPort(sim.cmdPort());
    testsupport::writeSetting(QStringLiteral("trespass"), QStringLiteral("bad_resolution"), QStringLiteral("1"));
    vessar::session::SetJsonRequestTimeoutMs(15000);
    s.setEventPort(sim.eventPort());
    QString status;
    vessar::app::StartedWindows started;
    if (testsupport::StartThroughTheLoginWindow(started, QStringLiteral("admin"), QStringLiteral("admin"), &status)
        != vessar::app::StartupEnd::Running)
        return shots::fail(QStringLiteral("start-up: ") + status + QLatin1Char(' ') + answers.lastText());
    auto* w = qobject_cast<MainWindow*>(started.mainWindow.get());
    if (!w)
        return shots::fail(QStringLiteral("main window: ") + answers.lastText());
    w->resize(1440, 900);
    w->show();

    // The key batch page receiving a captured key.
    testsupport::OpenSectionByMenu(w, Section::Keys);
    auto* keys = qobject_cast<vessar::keys::KeySectionPanel*>(w->sectionPanel(Section::Keys));
    keys->card->showPage(vessar::keys::KeyCard::BatchPage);
    vessar::keys::KeyBatchPage* page = keys->card->batchPage;
    page->captureButton->click();
    if (!testsupport::waitUntil([&] {
            auto* link = vessar::session::EventLink::current();
            return link && link->CaptureKeyClientConnected() && sim.events().welcomedLinks() > 0;
        }))
        return shots::fail(QStringLiteral("the key-capture link did not open"));
    for (const char* key : {"98765432", "12340077"}) {
        serversim::EventFrameFields e;
        e.time = QDateTime::currentDateTime();
        e.dvs = QStringLiteral("00003A1B2C01");
        e.key = QString::fromLatin1(key);
        sim.events().push(serversim::EventLinkServer::eventFrame(e));
    }
    testsupport::waitUntil([&] { return page->keyList->DataRowCount() == 2; }, 10000);
    shots::saveTo(w, out, QStringLiteral("program_keys_batch_captured.png"));
    page->captureButton->click();
    testsupport::waitUntil([&] { return !vessar::session::EventLink::current()->CaptureKeyClientConnected(); }, 5000);

    // The person card with the further properties.
    testsupport::OpenSectionByMenu(w, Section::People);
    auto* users = qobject_cast<vessar::people::UsersSectionPanel*>(w->sectionPanel(Section::People));
    if (auto* edit = users->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton24")); edit && !edit->isChecked())
        edit->click();
    users->table()->jumpTo(QStringLiteral("1700000000001"));
    testsupport::waitUntil([&] { return !users->cardHost().caption->text().isEmpty(); }, 5000);
    testsupport::waitUntil([&] {
        auto* e = users->findChild<QLineEdit*>(QStringLiteral("dopsvvoedit12"));
        return e && !e->text().isEmpty();
    }, 5000);
    shots::saveTo(w, out, QStringLiteral("program_person_card_properties.png"));

    // Whole texts: the side menu with its longest captions, the users table, the keys sorted by
    // number (a click on the key column's title) and the synchronisation status window.
    if (auto* edit = users->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton24")); edit && edit->isChecked())
        edit->click();
    w->sectionMenu()->OpenGroup(1);
    testsupport::waitUntil([] { return false; }, 300); // the grid sizes its columns for the taller view
    shots::saveTo(w, out, QStringLiteral("program_users_and_menu.png"));
    testsupport::OpenSectionByMenu(w, Section::Keys);
    keys->card->showPage(vessar::keys::KeyCard::EditPage);
    QHeaderView* keyHeader = keys->keyGrid->horizontalHeader();
    emit keyHeader->sectionClicked(vessar::keys::ColKey);
    testsupport::waitUntil([&] { return keys->keyGrid->DataRowCount() > 0; }, 5000);
    shots::saveTo(w, out, QStringLiteral("program_keys_by_number.png"));
    testsupport::OpenSectionByMenu(w, Section::Devices);
    // Two controllers behind on their synchronisation, one with an error.
    sim.setReply(QStringLiteral("syncrostat"),
                 serversim::Reply::ok(QStringLiteral("00003A1B2C01,1250,34,1,0,;00003C1B2C03,0,7,0,5,Нет связи с контроллером")));
    QTimer::singleShot(0, [&] {
        // The modal window: pictured once its list is filled, then closed.
        testsupport::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        QWidget* status = QApplication::activeModalWidget();
        if (!status)
            return;
        auto* list = status->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid10"));
        testsupport::waitUntil([&] { return list && list->DataRowCount() > 0; }, 5000);
        shots::saveTo(status, out, QStringLiteral("program_sync_status.png"));
        status->close();
    });
    if (auto* sync = w->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton78")))
        sync->click();

    w->shutDown();
    return true;
}

} // namespace

TEST(Program, KeysBatchAndPersonCard)
{
    EXPECT_TRUE(run(QDir(qEnvironmentVariable("VESSAR_SCREENSHOT_DIR"))));
}
