// Camera bindings: the camera a live event opens (masks, the break-in camera), the controller page
// of each system (filling, "Применить", type 9), the binding valid at a journal event's time, the
// pop-ups of both systems for an event and the journal's archive buttons.
#include "monitoring/journalrowdecoder.h"
#include "monitoring/planobjects.h"
#include "monitoring/ui/journalpanel.h"
#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"
#include "trassirsuite.h"
#include "video/camerabinding.h"
#include "video/camerapopuplinia.h"
#include "video/ui/camerabindingtab.h"
#include "video/ui/camerapopup.h"
#include "video/ui/trassirarchiveviewer.h"
#include "video/ui/trassirlivewindow.h"
#include "video/ui/trassirvideo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace vessar::video;
using vessar::monitoring::CameraAlert;
using vessar::ui::MessageScript;

namespace {

TEST(CameraAlertChoice, MasksAndTheBreakInCamera)
{
    CameraAlert a;
    a.rd1 = QStringLiteral("5");
    a.rd1w = QStringLiteral("00000001");
    a.rd2 = QStringLiteral("6");
    a.rd2w = QStringLiteral("11");
    a.alr = QStringLiteral("7");
    a.alrw = QStringLiteral("1");
    a.cwtc1 = 10;
    a.cwtca = 3;
    struct Case {
        int reader, kind;
        QString camera; // empty: nothing opens
        int seconds;
    };
    const Case cases[] = {
        {1, 8, QStringLiteral("5"), 10}, {1, 1, {}, 0}, {1, 7, {}, 0}, // position 8 only
        {2, 2, QStringLiteral("6"), 0},  {2, 3, {}, 0},                // a short mask counts as "0"
        {0, 0, QStringLiteral("7"), 3},  {3, 1, {}, 0},  {-1, 1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reader << "/" << c.kind);
        const auto got = ChooseAlertCamera(a, c.reader, c.kind);
        ASSERT_EQ(got.has_value(), !c.camera.isEmpty());
        if (got) {
            EXPECT_EQ(got->cameraId, c.camera);
            EXPECT_EQ(got->seconds, c.seconds);
        }
    }
    a.alr = QStringLiteral("0"); // break-in wanted, no camera
    EXPECT_FALSE(ChooseAlertCamera(a, 0, 0));
    a.alr = QStringLiteral("7");
    a.alrw = QStringLiteral("0"); // camera, break-in not wanted
    EXPECT_FALSE(ChooseAlertCamera(a, 0, 0));
}

class CameraBindingTest : public trassirtest::TrassirSuite {
protected:
    void SetUp() override
    {
        TrassirSuite::SetUp();
        auto& ws = vessar::session::state().workstation();
        ws.ModuleTrassir = true;
        ws.ModuleLinia = true;
        Exec(QStringLiteral("INSERT INTO fb_dvs (id,name,vtype,vor) VALUES ('0A0000000001','Проходная',1,0)"));
        Exec(QStringLiteral("INSERT INTO fb_dvs (id,name,vtype,vor) VALUES ('0A0000000009','Плата',9,1)"));
        Exec(QStringLiteral("INSERT INTO trassir_cams (id,name,guid,server,port,login,pass) VALUES "
                            "(21,'Вход','g-in','127.0.0.1',:port,'Admin','secret')"),
             {{QStringLiteral("port"), int(port)}});
        Exec(QStringLiteral("INSERT INTO trassir_cams (id,name,guid,server,port,login,pass) VALUES "
                            "(22,'Выход','g-out','127.0.0.1',:port,'Admin','secret')"),
             {{QStringLiteral("port"), int(port)}});
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TrassirLiveWindow*>(w))
                delete w;
        vessar::monitoring::SetCurrentPlanObjects({});
        cameraPopupLinia() = {};
        TrassirSuite::TearDown();
    }
    // Camera 21 as the loaded TrassirCameras list holds it.
    vessar::monitoring::CameraRow entranceCamera() const
    {
        vessar::monitoring::CameraRow cam;
        cam.id = QStringLiteral("21");
        cam.name = QStringLiteral("Вход");
        cam.guid = QStringLiteral("g-in");
        cam.server = QStringLiteral("127.0.0.1");
        cam.port = port;
        cam.login = QStringLiteral("Admin");
        cam.pass = QStringLiteral("secret");
        return cam;
    }
    static QStringList checked(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
        return out;
    }
};

TEST_F(CameraBindingTest, TabShowsTheNewestBindingAndAppliesANewOne)
{
    Exec(QStringLiteral("INSERT INTO trassir_cdv (dvs,rd1,rd1w,rd2,rd2w,alr,alrw,chge,cwtc1,cwtc2,cwtca) VALUES "
                        "('0A0000000001',22,'11111111',0,'',0,'0','2020-01-01 00:00:00',9,0,0)"));
    // The newest row names a camera deleted since (77): it shows "не назначена".
    Exec(QStringLiteral("INSERT INTO trassir_cdv (dvs,rd1,rd1w,rd2,rd2w,alr,alrw,chge,cwtc1,cwtc2,cwtca) VALUES "
                        "('0A0000000001',77,'00000001',21,'01',22,'1','2021-01-01 00:00:00',0,30,0)"));
    MessageScript script;
    CameraBindingTab tab(VideoSystem::Trassir);
    EXPECT_EQ(tab.applyButton->objectName(), QStringLiteral("AdvGlowButton212"));
    tab.showBinding(QStringLiteral("0A0000000001"));
    EXPECT_EQ(tab.readers[0].panel->title(), QStringLiteral(" Считыватель №1 (Выход) ")); // vor 0
    EXPECT_EQ(tab.readers[1].panel->title(), QStringLiteral(" Считыватель №2 (Вход) "));
    ASSERT_EQ(tab.readers[0].camera->count(), 3);
    EXPECT_EQ(tab.readers[0].camera->itemText(1).left(12), QStringLiteral("[127.0.0.1] "));
    EXPECT_EQ(tab.readers[0].camera->currentText(), QStringLiteral("не назначена"));
    EXPECT_EQ(tab.readers[1].camera->currentData().toString(), QStringLiteral("21"));
    EXPECT_EQ(tab.readers[2].camera->currentData().toString(), QStringLiteral("22"));
    EXPECT_EQ(checked(tab.readers[0].kinds), QString("00000001").split(QString(), Qt::SkipEmptyParts));
    EXPECT_EQ(checked(tab.readers[1].kinds), QString("01000000").split(QString(), Qt::SkipEmptyParts));
    EXPECT_TRUE(tab.readers[2].breakIn->isChecked());
    // 0 seconds: unticked, 5 shown and disabled; 30: ticked and enabled.
    EXPECT_FALSE(tab.readers[0].closeBox->isChecked());
    EXPECT_EQ(tab.readers[0].closeSeconds->value(), 5);
    EXPECT_FALSE(tab.readers[0].closeSeconds->isEnabled());
    EXPECT_TRUE(tab.readers[1].closeBox->isChecked());
    EXPECT_EQ(tab.readers[1].closeSeconds->value(), 30);
    tab.readers[0].closeBox->setChecked(true);
    EXPECT_TRUE(tab.readers[0].closeSeconds->isEnabled());
    tab.readers[0].closeSeconds->setValue(12);
    tab.readers[0].kinds->item(2)->setCheckState(Qt::Checked);

    tab.applyButton->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены"));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("СВН Trassir"));
    const auto r = vessar::session::DbQuery(
        Db(), QStringLiteral("SELECT FIRST 1 rd1,rd1w,rd2,rd2w,alr,alrw,cwtc1,cwtc2,cwtca,chge FROM trassir_cdv "
                             "ORDER BY chge DESC"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, 0).toLongLong(), 0); // the deleted camera is stored as none
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("00100001"));
    EXPECT_EQ(r.value(0, 2).toLongLong(), 21);
    EXPECT_EQ(r.value(0, 3).toString(), QStringLiteral("01000000"));
    EXPECT_EQ(r.value(0, 4).toLongLong(), 22);
    EXPECT_EQ(r.value(0, 5).toString(), QStringLiteral("1"));
    EXPECT_EQ(r.value(0, 6).toInt(), 12);
    EXPECT_EQ(r.value(0, 7).toInt(), 30);
    EXPECT_EQ(r.value(0, 8).toInt(), 0);
    EXPECT_GT(r.value(0, 9).toDateTime(), QDateTime(QDate(2021, 1, 2), QTime(0, 0)));
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT COUNT(*) FROM trassir_cdv")).toInt(), 3); // history kept
}

TEST_F(CameraBindingTest, NoControllerAndControlBoards)
{
    MessageScript script;
    CameraBindingTab tab(VideoSystem::Linia);
    EXPECT_EQ(tab.applyButton->objectName(), QStringLiteral("AdvGlowButton173"));
    tab.showBinding(QString());
    EXPECT_FALSE(tab.applyButton->isEnabled());
    EXPECT_FALSE(tab.readers[2].panel->isEnabled());
    tab.showBinding(QStringLiteral("0A0000000009"));
    EXPECT_EQ(tab.readers[0].panel->title(), QStringLiteral(" Считыватель №1 (Вход) ")); // vor 1
    tab.onApply();
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT COUNT(*) FROM linia_cdv")).toInt(), 0);
    EXPECT_TRUE(script.records().empty());
    // With the module off the page is left as it was.
    vessar::session::state().workstation().ModuleLinia = false;
    tab.showBinding(QStringLiteral("0A0000000001"));
    EXPECT_EQ(tab.controller(), QStringLiteral("0A0000000009"));
}

TEST_F(CameraBindingTest, JournalUsesTheBindingValidAtTheEvent)
{
    Exec(QStringLiteral("INSERT INTO trassir_cdv (dvs,rd1,rd1w,rd2,rd2w,alr,alrw,chge,cwtc1,cwtc2,cwtca) VALUES "
                        "('0A0000000001',21,'',22,'',0,'0','2024-03-01 09:00:00',0,0,0)"));
    Exec(QStringLiteral("INSERT INTO trassir_cdv (dvs,rd1,rd1w,rd2,rd2w,alr,alrw,chge,cwtc1,cwtc2,cwtca) VALUES "
                        "('0A0000000001',22,'',21,'',0,'0','2024-03-01 10:00:00',0,0,0)"));
    Exec(QStringLiteral("INSERT INTO fb_evn (id,dt,dvs) VALUES (500,'2024-03-01 09:59:00','0A0000000001')"));
    auto& db = Db();
    const QDateTime at959 = JournalEventTime(db, QStringLiteral("500"), QStringLiteral("0A0000000001"), QStringLiteral("01.01.2000 00:00:00"));
    EXPECT_EQ(at959, QDateTime(QDate(2024, 3, 1), QTime(9, 59)));
    EXPECT_EQ(ArchiveCameraAt(db, VideoSystem::Trassir, QStringLiteral("0A0000000001"), at959, QStringLiteral("1")), 21);
    const QDateTime at1001(QDate(2024, 3, 1), QTime(10, 1));
    EXPECT_EQ(ArchiveCameraAt(db, VideoSystem::Trassir, QStringLiteral("0A0000000001"), at1001, QStringLiteral("1")), 22);
    EXPECT_EQ(ArchiveCameraAt(db, VideoSystem::Trassir, QStringLiteral("0A0000000001"), at1001, QStringLiteral("0")), 0);
    EXPECT_FALSE(ArchiveCameraAt(db, VideoSystem::Trassir, QStringLiteral("0A0000000001"), at1001, QStringLiteral("3")));
    EXPECT_FALSE(ArchiveCameraAt(db, VideoSystem::Trassir, QStringLiteral("0A0000000001"),
                                 QDateTime(QDate(2024, 3, 1), QTime(8, 0)), QStringLiteral("1")));
    // An archive or terminal row without an fb_evn row takes the time it shows.
    EXPECT_EQ(JournalEventTime(db, QStringLiteral("777"), QStringLiteral("0A0000000001"), QStringLiteral("01.03.2024 10:30:00")),
              QDateTime(QDate(2024, 3, 1), QTime(10, 30)));
}

TEST_F(CameraBindingTest, LiveEventOpensTheBoundCamerasOfBothSystems)
{
    vessar::monitoring::PlanObjects objects;
    objects.modules.trassir = true;
    objects.modules.linia = true;
    CameraAlert t;
    t.dvs = QStringLiteral("0A0000000001");
    t.rd1 = QStringLiteral("21");
    t.rd1w = QStringLiteral("00000001");
    t.cwtc1 = 15;
    objects.trassirAlerts.insert(t.dvs, t);
    CameraAlert l = t;
    l.rd1 = QStringLiteral("31");
    l.cwtc1 = 0;
    objects.liniaAlerts.insert(l.dvs, l);
    objects.trassirCameras << entranceCamera();
    vessar::monitoring::SetCurrentPlanObjects(objects);
    QStringList linia;
    cameraPopupLinia().showLiniaCamera = [&](const QString& id, int seconds) { linia << id << QString::number(seconds); };

    MessageScript script;
    QSignalSpy done(&TrassirVideoService::instance(), &TrassirVideoService::finished);
    showliniaalarm(QStringLiteral("0A0000000001"), 1, 3); // kind 3 is not in the masks
    EXPECT_EQ(TrassirVideoService::instance().pending(), 0);
    EXPECT_TRUE(linia.isEmpty());
    showliniaalarm(QStringLiteral("0A0000000001"), 1, 8);
    EXPECT_EQ(linia, (QStringList{"31", "0"}));
    ASSERT_TRUE(done.wait(5000));
    TrassirLiveWindow* w = TrassirLiveWindow::find(QStringLiteral("g-in"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Вход"));
    EXPECT_EQ(w->closeTimer()->interval(), 15000);
    EXPECT_TRUE(w->closeTimer()->isActive());
    // With the module off nothing opens.
    vessar::session::state().workstation().ModuleLinia = false;
    linia.clear();
    showliniaalarm(QStringLiteral("0A0000000001"), 1, 8);
    EXPECT_TRUE(linia.isEmpty());
    EXPECT_TRUE(script.records().empty());
}

} // namespace

namespace {

TEST_F(CameraBindingTest, JournalButtonsOpenTheArchiveOfTheBoundCamera)
{
    Exec(QStringLiteral("INSERT INTO trassir_cdv (dvs,rd1,rd1w,rd2,rd2w,alr,alrw,chge,cwtc1,cwtc2,cwtca) VALUES "
                        "('0A0000000001',21,'',0,'',0,'0','2024-03-01 09:00:00',0,0,0)"));
    Exec(QStringLiteral("INSERT INTO linia_cdv (dvs,rd1,rd1w,rd2,rd2w,alr,alrw,chge,cwtc1,cwtc2,cwtca) VALUES "
                        "('0A0000000001',0,'',31,'',0,'0','2024-03-01 09:00:00',0,0,0)"));
    Exec(QStringLiteral("INSERT INTO fb_evn (id,dt,dvs) VALUES (500,'2024-03-01 10:00:00','0A0000000001')"));
    vessar::monitoring::PlanObjects objects;
    objects.trassirCameras << entranceCamera();
    vessar::monitoring::SetCurrentPlanObjects(objects);
    QStringList started;
    cameraPopupLinia().startLiniaArchiveAt = [&](const QString& id, const QDateTime& when) {
        started << id << when.toString(Qt::ISODate);
        return id == QLatin1String("31"); // the only camera of the Linia register
    };

    MessageScript script;
    vessar::monitoring::JournalPanel journal;
    auto* g = journal.grid;
    g->SetRowCount(2);
    using namespace vessar::monitoring;
    g->SetCells(kJcTime, 1, QStringLiteral("01.03.2024 10:00:00"));
    g->SetCells(kJcController, 1, QStringLiteral("Проходная"));
    g->SetCells(kJcEvent, 1, QStringLiteral("проход"));
    g->SetCells(kJcPerson, 1, QStringLiteral("Иванов"));
    g->SetCells(kJcDvs, 1, QStringLiteral("0A0000000001"));
    g->SetCells(kJcReaderSide, 1, QStringLiteral("1"));
    g->SetRow(1);
    onTrassirJournalArchive(journal); // no event id: nothing
    EXPECT_TRUE(sim->requests().isEmpty());
    EXPECT_TRUE(script.records().empty());

    g->SetCells(kJcEventId, 1, QStringLiteral("500"));
    QSignalSpy done(&TrassirVideoService::instance(), &TrassirVideoService::finished);
    onTrassirJournalArchive(journal);
    ASSERT_TRUE(done.wait(5000));
    const auto& play = sim->requests().last();
    EXPECT_EQ(play.path, QStringLiteral("/archive_command"));
    EXPECT_EQ(play.value(QStringLiteral("start")), QStringLiteral("20240301T095955"));
    TrassirArchiveViewer* viewer = TrassirVideoService::instance().archiveViewer();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->eventInfo().controller, QStringLiteral("Проходная"));
    EXPECT_EQ(viewer->eventInfo().user, QStringLiteral("Иванов"));
    viewer->close();

    // Reader 1 has no Linia camera then (0 is no camera of the register): the message.
    onLiniaJournalArchive(journal);
    EXPECT_EQ(script.lastText(), QStringLiteral("Параметры камеры не найдены"));
    g->SetCells(kJcReaderSide, 1, QStringLiteral("2"));
    onLiniaJournalArchive(journal);
    EXPECT_EQ(started, (QStringList{"0", "2024-03-01T10:00:00", "31", "2024-03-01T10:00:00"}));
    // Before any binding: the message.
    g->SetCells(kJcTime, 1, QStringLiteral("01.01.2024 10:00:00"));
    g->SetCells(kJcEventId, 1, QStringLiteral("501"));
    onTrassirJournalArchive(journal);
    EXPECT_EQ(script.lastText(), QStringLiteral("Камера не была закреплена за данным контроллером в запрашиваемый период времени"));
}

} // namespace
