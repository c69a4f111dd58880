// The " СВН Линия " page: the camera window against the Linia stand-in, the row states, the
// register save; the Linia client's start with its arguments; the live pop-ups and their timer.
#include "integration/modulepages.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/videoplayer.h"
#include "platform/ui/windows.h"
#include "platform/ui/grid.h"
#include "session/camerapass.h"
#include "session/settings.h"
#include "video/liniacameras.h"
#include "video/ui/liniacameradialog.h"
#include "video/ui/liniaclient.h"
#include "video/ui/liniapage.h"
#include "video/ui/liniawindow.h"

#include "liniasuite.h"
#include "support/linkfixture.h"
#include "support/liveprobe.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QPointer>

using namespace vessar::video;
using vessar::integration::ModulesSectionPanel;
using vessar::ui::MessageScript;
using D = LiniaCameraDialog;

namespace {

// The second camera has no image path. Each test that reads this list expects two entries.
const QByteArray kCameraList = "<?xml version=\"1.0\"?>\n<cameras>\n<camera>\n  <name>Вход</name>\n"
                               "  <image-uri>/image/1</image-uri>\n  <video-uri>/video/1</video-uri>\n</camera>\n"
                               "<camera>\n<name>Двор</name>\n<video-uri>/video/2</video-uri>\n</camera>\n</cameras>\n";

class LiniaPageTest : public videotest::LiniaSuite {
protected:
    void SetUp() override
    {
        LiniaSuite::SetUp();
        RegisterLiniaPage();
        // Without this the camera window would run its own modal loop, and onAddCamera() would not
        // return to the test.
        LiniaPage::setModalRuns(false);
        videosim::DigestDocument doc;
        doc.body = kCameraList;
        doc.login = QStringLiteral("op");
        doc.password = QStringLiteral("pw");
        sim.setDocument(QStringLiteral("/cameras"), doc);
        panel = std::make_unique<ModulesSectionPanel>();
        panel->OpenSection();
        page = LiniaPage::of(*panel);
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use page
        // without checking it.
        ASSERT_NE(page, nullptr);
        grid = panel->pages[0].grid;
    }
    // Panel 1 of the window filled for the stand-in.
    D* connect(const QString& password = QStringLiteral("pw"))
    {
        // The window belongs to the page and is the same object on each call. Only the fields are
        // filled here; the caller opens the window first and presses Next afterwards.
        D* d = page->cameraDialog();
        d->serverEdit->setText(QStringLiteral("127.0.0.1"));
        d->webPortSpin->setValue(sim.port());
        d->loginEdit->setText(QStringLiteral("op"));
        d->passwordEdit->setText(password);
        return d;
    }

    // Owns the page and the grid; the two raw pointers below are valid only as long as this panel
    // lives.
    std::unique_ptr<ModulesSectionPanel> panel;
    LiniaPage* page = nullptr;
    vessar::ui::StringGrid* grid = nullptr;
};

TEST_F(LiniaPageTest, AddFromTheServersListRefusesDuplicates)
{
    // Collects the message texts so that no box waits for an answer; it has to exist before the
    // first handler that may report something.
    MessageScript script;
    page->onAddCamera();
    D* d = connect();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Добавить камеру"));
    d->onConnectionNext();
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    // The window's panels count from 0: connection, server list, camera details.
    ASSERT_EQ(d->panels->currentIndex(), 1);
    ASSERT_EQ(d->cameraList->count(), 2);
    EXPECT_TRUE(d->cameraList->isEnabled());
    d->cameraList->setCurrentRow(1);
    d->onListNext();
    EXPECT_EQ(d->nameEdit->text(), QStringLiteral("Двор"));
    EXPECT_EQ(d->videoEdit->text(), QStringLiteral("/video/2"));
    // The server's list carries no index, so it is entered by hand. The value 3 is used again
    // below to provoke the duplicate.
    d->indexSpin->setValue(3);
    d->onApply();
    ASSERT_EQ(grid->DataRowCount(), 1);
    // Row 0 is the header, so the first camera is row 1.
    const QStringList row = grid->RowCells(1);
    EXPECT_EQ(row.value(D::Name), QStringLiteral("Двор"));
    // connect() did not touch this port; 9780 is what the window offers for a new camera.
    EXPECT_EQ(row.value(D::Port), QStringLiteral("9780"));
    EXPECT_EQ(row.value(D::WebPort), QString::number(sim.port()));
    // The grid holds the password in clear; it is encrypted only when the register is saved.
    EXPECT_EQ(row.value(D::Password), QStringLiteral("pw"));
    EXPECT_EQ(row.value(D::State), QStringLiteral("n"));
    // A new row gets its id when it is added, before anything is saved.
    EXPECT_FALSE(row.value(D::Id).isEmpty());
    EXPECT_EQ(grid->CellColor(0, 1), QColor(230, 230, 230));

    // The same server, port and index again, even once marked for deletion: refused.
    grid->SetRow(1);
    page->onDeleteCamera();
    // Deleting only marks and recolours the row. It stays in the grid until the save, which is why
    // it still blocks a duplicate below.
    EXPECT_EQ(grid->CellColor(0, 1), QColor(255, 206, 206));
    page->onAddCamera();
    EXPECT_TRUE(d->nameEdit->text().isEmpty());
    EXPECT_EQ(d->serverEdit->text(), QStringLiteral("127.0.0.1")); // kept from last time
    d->nameEdit->setText(QStringLiteral("Копия"));
    d->indexSpin->setValue(3);
    d->onApply();
    EXPECT_EQ(script.lastText(), QStringLiteral("Камера с такими параметрами уже есть в списке"));
    EXPECT_EQ(grid->DataRowCount(), 1);

    struct Case { QString server, name, password; QString message; };
    const Case cases[] = {
        {QString(), QStringLiteral("x"), QStringLiteral("pw"), QStringLiteral("Укажите сервер")},
        {QStringLiteral("127.0.0.1"), QString(), QStringLiteral("wrong"),
         QStringLiteral("Не удалось подключиться к серверу СВН Линия. Ошибка: 401")},
    };
    for (const Case& c : cases) {
        page->onAddCamera();
        connect(c.password);
        d->serverEdit->setText(c.server);
        d->onConnectionNext();
        EXPECT_EQ(script.lastText(), c.message);
    }
    EXPECT_FALSE(d->cameraList->isEnabled());
    // Panel 3 checks: no name, then no server.
    d->onListNext();
    // No camera could be picked after the failed login, so the name is still blank while the
    // server is filled. Below it is the other way round, so each check is met on its own.
    d->onApply();
    EXPECT_EQ(script.lastText(), QStringLiteral("Заполните поле \"Наименование\""));
    d->nameEdit->setText(QStringLiteral("x"));
    d->serverEdit->clear();
    d->onApply();
    EXPECT_EQ(script.lastText(), QStringLiteral("Заполните поле \"Сервер\""));
}

TEST_F(LiniaPageTest, EditDeleteAndSaveInOneGo)
{
    // The switch starts at 0 so that the save can be seen to turn it to 1.
    Exec(QStringLiteral("INSERT INTO fb_min (name,act) VALUES ('linia',0)"));
    Exec(QStringLiteral("INSERT INTO linia_cams (id,idx,name,server,port,port2,login,pass,videouri,plan_id) VALUES "
                        "(10,1,'Первая','srv',9780,'',  'op','x','/v/1',-1)"));
    Exec(QStringLiteral("INSERT INTO linia_cams (id,idx,name,server,port,port2,login,pass,videouri,plan_id) VALUES "
                        "(11,2,'Вторая','srv',9780,'81','op','x','/v/2',-1)"));
    // SetUp() opened the section before these rows were inserted, so the page has to be filled
    // again.
    panel->FillModulesSection(0);
    ASSERT_EQ(grid->DataRowCount(), 2);
    MessageScript script;
    // Rows are found by name so that the test does not depend on the grid's order. The numbers
    // stay good until the save, because deleting does not remove a row.
    const int first = grid->FindRow(D::Name, QStringLiteral("Первая"));
    const int second = grid->FindRow(D::Name, QStringLiteral("Вторая"));
    // An empty second port in the table is shown as the default 9786.
    EXPECT_EQ(grid->Cells(D::WebPort, first), QStringLiteral("9786"));

    grid->SetRow(second);
    page->onEditCamera();
    D* d = page->cameraDialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Редактировать камеру"));
    EXPECT_EQ(d->nameEdit->text(), QStringLiteral("Вторая"));
    d->onConnectionNext();
    EXPECT_EQ(d->panels->currentIndex(), 2); // no list read in edit mode
    d->videoEdit->setText(QStringLiteral("/v/22"));
    d->onApply();
    // The edit goes into the selected row only, and its state becomes "e" so that the save knows
    // to update it.
    EXPECT_EQ(grid->Cells(D::Video, second), QStringLiteral("/v/22"));
    EXPECT_EQ(grid->Cells(D::Video, first), QStringLiteral("/v/1"));
    EXPECT_EQ(grid->Cells(D::State, second), QStringLiteral("e"));

    grid->SetRow(first);
    page->onDeleteCamera();
    page->onEditCamera(); // a row to be deleted is not edited
    // The window still shows the camera edited before, which proves that the call for the marked
    // row never loaded it.
    EXPECT_EQ(d->nameEdit->text(), QStringLiteral("Вторая"));

    panel->pages[0].switchBox->setChecked(true);
    // This one call writes the deletion of id 10, the edit of id 11 and the module switch; none of
    // them has reached the database before.
    panel->SaveModulePage(0);
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
    // The save also updates the running session, so the module counts as switched on without a
    // restart.
    EXPECT_TRUE(vessar::session::state().workstation().ModuleLinia);
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT act FROM fb_min WHERE name='linia'")).toInt(), 1);
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT COUNT(*) FROM linia_cams")).toInt(), 1);
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT videouri FROM linia_cams WHERE id=11")).toString(), QStringLiteral("/v/22"));
    // Refilled: the states are gone, a second save writes nothing twice.
    ASSERT_EQ(grid->DataRowCount(), 1);
    EXPECT_TRUE(grid->Cells(D::State, 1).isEmpty());
}

// A stand-in Linia client that writes its arguments, one a line, beside itself.
QString FakeObserver(const QString& dir)
{
    const QString path = dir + QStringLiteral("/observer.exe");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The quoted "$@" keeps each argument whole and printf repeats its format for each, so "srv;
    // rm -rf /" arrives as one line. The output goes beside the script, whatever the working
    // directory is.
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
    f.close();
    // Without the execute bit the script cannot be started; the client test takes the bit away
    // again to provoke that failure.
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

QStringList WaitForArgs(const QString& dir)
{
    QFile f(dir + QStringLiteral("/args.txt"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.exists() && f.size() > 0; }, 10000));
    QTest::qWait(50); // the script may still be writing its last line
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The text ends in a newline, so the split leaves an empty last element: "-s\nsrv\n" gives
    // "-s", "srv" and "". Only that one is dropped.
    lines.removeLast();
    // Removed so that the next call waits for a new start instead of reading the old arguments.
    f.remove();
    return lines;
}

TEST_F(LiniaPageTest, LiniaClientGetsItsArgumentsOneByOne)
{
    QTemporaryDir dir;
    const QString observer = FakeObserver(dir.path());
    // The server holds shell characters that must arrive as a single argument, which shows that no
    // shell parses the command line. The password is stored encrypted because the archive call
    // decrypts it.
    Exec(QStringLiteral("INSERT INTO linia_cams (id,idx,name,server,port,port2,login,pass,videouri) VALUES "
                        "(20,4,'Склад','srv; rm -rf /',9780,'','op --x',:pass,'/v')"),
         {{QStringLiteral("pass"), vessar::session::EncryptCameraPass(QStringLiteral("p w\"d"))}});
    MessageScript script;
    // No path known: the operator is asked; cancelling ends with the message.
    ShowLiniaArchive(nullptr, QStringLiteral("20"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Файл observer.exe не найден"));
    // Queues the answer to the question for the file, which the next call asks.
    script.file(observer);
    ShowLiniaArchive(nullptr, QStringLiteral("20"));
    EXPECT_EQ(WaitForArgs(dir.path()),
              (QStringList{"-s", "srv; rm -rf /", "-l", "op --x", "--pwd", "p w\"d", "-c", "4", "-m", "-a"}));
    // The chosen path is kept in the session and in the settings, so the later starts in this test
    // need no second answer.
    EXPECT_EQ(vessar::session::state().workstation().LiniaObserverPath, observer);
    EXPECT_EQ(vessar::session::Settings::text(vessar::session::SettingKey::LiniaObserver), observer);
    // A camera that is gone does nothing.
    script.clear();
    ShowLiniaArchive(nullptr, QStringLiteral("99"));
    EXPECT_TRUE(script.texts().isEmpty());
    // The time form of the arguments (the event journal's).
    EXPECT_TRUE(StartLiniaClient(nullptr, LiniaArchiveArgumentsAt({QStringLiteral("s"), QStringLiteral("l"), {}, QStringLiteral("4")},
                                                                  QDateTime(QDate(2026, 3, 1), QTime(9, 59, 0)))));
    EXPECT_EQ(WaitForArgs(dir.path()), (QStringList{"-s", "s", "-l", "l", "-c", "4", "-t", "2026-03-01", "09:59:00", "-a"}));

    // A client that cannot be run is reported, not ignored.
    QFile(observer).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The result is true here as well, so it does not say that the program is running; the message
    // is what tells the operator.
    EXPECT_TRUE(StartLiniaClient(nullptr, {}));
    EXPECT_EQ(script.lastText(), QStringLiteral("Не удалось запустить программу observer.exe"));
}

TEST_F(LiniaPageTest, PopUpPlaysOncePerCameraAndClosesOnItsTimer)
{
    videosim::MjpegStream stream;
    stream.login = QStringLiteral("op");
    stream.password = QStringLiteral("секрет");
    sim.setStream(QStringLiteral("/video/1"), stream);
    Exec(QStringLiteral("INSERT INTO linia_cams (id,idx,name,server,port,port2,login,pass,videouri) VALUES "
                        "(30,1,'Вход','HTTP://127.0.0.1',9780,:port2,'op',:pass,'/video/1')"),
         {{QStringLiteral("port2"), QString::number(sim.port())},
          {QStringLiteral("pass"), vessar::session::EncryptCameraPass(stream.password)}});
    // Parent of the pop-ups. An open one is looked up among its children by name, "lwind_" plus
    // the camera id.
    QWidget main;
    QWidget* w = ShowLiniaCamera(&main, QStringLiteral("30"), 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("lwind_30"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Вход"));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    auto* player = w->findChild<vessar::media::VideoPlayer*>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->source(), QStringLiteral("http://127.0.0.1:%1/video/1").arg(sim.port()));
    // A second frame shows that the stream goes on after the first picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->framesReceived() >= 2; }, 15000));
    auto* timer = w->findChild<QTimer*>(QStringLiteral("closetimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive()); // 0 seconds: open until closed

    // A second request for the camera only (re)starts the timer of the open window.
    EXPECT_EQ(ShowLiniaCamera(&main, QStringLiteral("30"), 1), w);
    EXPECT_TRUE(timer->isActive());
    // Seconds are turned into milliseconds: 1 becomes 1000.
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(main.findChildren<QWidget*>(QStringLiteral("lwind_30")).size(), 1);
    // A QPointer becomes null when its object is destroyed, so the wait sees the window freed and
    // not merely hidden. The raw pointer w must not be used after this.
    QPointer<QWidget> guard(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000)); // closed and freed
    EXPECT_EQ(ShowLiniaCamera(&main, QStringLiteral("404"), 5), nullptr);
}

TEST_F(LiniaPageTest, APopUpNeverHidesAnOpenQuestionNorTakesTheKeyboard)
{
    QWidget main;
    main.resize(800, 600);
    main.show();
    main.activateWindow();
    // Activation is up to the window system and comes later; without the wait the checks of the
    // active window would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const QString address = QStringLiteral("http://127.0.0.1:9/none");

    // No question open: the pop-up stays on top but the operator keeps typing in the main window.
    QWidget* first = ShowLiniaWindow(&main, address, {}, {}, QStringLiteral("Вход"), QStringLiteral("31"), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(QApplication::activeWindow(), &main);

    // A modal question is open: the pop-up goes below it and the question keeps the keyboard.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Подтверждение"),
                         QStringLiteral("Вы действительно хотите выполнить полную синхронизацию?"),
                         QMessageBox::Yes | QMessageBox::No, &main);
    // The question is shown with show() and not exec(), so that the test goes on, and its modality
    // has to be set by hand before that.
    question.setWindowModality(Qt::ApplicationModal);
    // A question opened over a pop-up that stays on top stays on top too (the message boxes do so).
    vessar::ui::KeepAboveOpenPopUps(&question);
    // The first pop-up is still open on top, hence the flag. It is set before show() because
    // changing window flags hides a visible window.
    EXPECT_TRUE(question.windowFlags() & Qt::WindowStaysOnTopHint);
    question.show();
    question.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&question));
    QWidget* second = ShowLiniaWindow(&main, address, {}, {}, QStringLiteral("Выход"), QStringLiteral("32"), 0);
    ASSERT_NE(second, nullptr);
    // Gives the window system time to move the focus; checked at once, the question could still
    // look active by luck.
    QTest::qWait(50);
    EXPECT_TRUE(second->isVisible());
    // The same call as for the first pop-up, but the open question takes the stay-on-top flag
    // away.
    EXPECT_FALSE(second->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(QApplication::activeModalWidget(), &question);
    EXPECT_EQ(QApplication::activeWindow(), &question);
    // Opened with 0 seconds, neither window closes by itself.
    first->close();
    second->close();
}

} // namespace

// The server's camera list is read on a worker: with the server answering after 3 s, or never
// (the request times out), the window keeps turning (a live frame sent meanwhile is handled
// before the list is shown) and the list or the message is the one a quick server gives.
TEST_F(LiniaPageTest, ASlowOrSilentServerLeavesTheWindowTurning)
{
    auto server = linktest::startLoggedIn();
    testsupport::LiveProbe probe(*server);
    ASSERT_TRUE(probe.open());
    MessageScript script;
    struct Case {
        const char* what;
        int delayMs;
        int cameras;
        QString message;
    };
    // 3000 ms is within the request's time limit and 60000 ms is beyond it. A request that times
    // out is reported as 500.
    const Case cases[] = {
        {"server answering after 3 s", 3000, 2, QString()},
        {"server stopped", 60000, 0, QStringLiteral("Не удалось подключиться к серверу СВН Линия. Ошибка: 500")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        videosim::DigestDocument doc;
        doc.body = kCameraList;
        doc.login = QStringLiteral("op");
        doc.password = QStringLiteral("pw");
        doc.answerDelayMs = c.delayMs;
        // Replaces the document that SetUp() put under the same path; only the delay differs.
        sim.setDocument(QStringLiteral("/cameras"), doc);
        script.clear();
        page->onAddCamera();
        D* d = connect();
        // The probe sends its frame and counts ticks while onConnectionNext() is at work. If the
        // read blocked the window's thread, the frame would go unhandled and the ticks would stay
        // at 0.
        const auto live = probe.run(QStringLiteral("Linia camera list, %1").arg(QString::fromLatin1(c.what)),
                                    testsupport::LiveProbe::atOnce(), [&] { d->onConnectionNext(); });
        EXPECT_TRUE(live.frameHandledDuring);
        EXPECT_GT(live.ticksDuring, 0);
        // The window is reused, so the second case also shows that the two cameras of the first do
        // not stay in the list.
        EXPECT_EQ(d->cameraList->count(), c.cameras);
        if (c.message.isEmpty())
            EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
        else
            EXPECT_EQ(script.lastText(), c.message);
    }
    // The link is shared beyond this fixture, so it is put back for the tests that follow.
    linktest::resetLink();
}
