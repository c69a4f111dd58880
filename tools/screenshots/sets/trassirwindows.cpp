// Pictures of the Trassir windows: the register page with the discovery window's channel list,
// the archive viewer with a loaded clip, a live pop-up playing the stand-in's stream, and the
// controller binding page (vessar-screenshots).
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/videoplayer.h"
#include "platform/ui/grid.h"
#include "trassirsuite.h"
#include "videosim/mjpegserver.h"
#include "video/ui/camerabindingtab.h"
#include "video/ui/trassirarchiveviewer.h"
#include "video/ui/trassircamerawindow.h"
#include "video/ui/trassirlivewindow.h"
#include "video/ui/trassirpage.h"
#include "video/ui/trassirvideo.h"

#include "shots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace vessar::video;

namespace {

// Fills the register and binding tables and takes the Trassir windows through their ordinary
// steps, saving a picture after each. The camera search goes from the connection fields to the
// channel list and back to the register page. The live window is reached through the shared video
// service, whose camera lookup is swapped for the time of that part. The archive viewer plays a
// short clip from a separate local stream server, and the binding page reads the controller row
// inserted at the start. The rows must exist before the windows that show them are opened.
class TrassirWindows : public trassirtest::TrassirSuite {};

TEST_F(TrassirWindows, Windows)
{
    vessar::ui::MessageScript script;
    vessar::session::state().workstation().ModuleTrassir = true;
    // Both cameras point at the suite's own server, so the port is bound as a parameter; it is a
    // run-time value and cannot stand in the text.
    Exec(QStringLiteral("INSERT INTO trassir_cams (id,name,guid,descr,server,port,login,pass) VALUES "
                        "(1,'Коридор','g1','у поста охраны','127.0.0.1',:p,'Admin','secret')"),
         {{QStringLiteral("p"), int(port)}});
    Exec(QStringLiteral("INSERT INTO trassir_cams (id,name,guid,descr,server,port,login,pass) VALUES "
                        "(2,'Склад','g2','','127.0.0.1',:p,'Admin','secret')"),
         {{QStringLiteral("p"), int(port)}});
    Exec(QStringLiteral("INSERT INTO fb_dvs (id,name,vtype,vor) VALUES ('00003A1B2C01','Главный вход',1,1)"));
    Exec(QStringLiteral("INSERT INTO trassir_cdv (dvs,rd1,rd1w,rd2,rd2w,alr,alrw,chge,cwtc1,cwtc2,cwtca) VALUES "
                        "('00003A1B2C01',1,'11000001',2,'00100000',0,'0','2024-01-01 00:00:00',15,0,0)"));
    // Only g1 is also in trassir_cams. g3 and g4 are channels the register does not have yet, and
    // the registered g2 is absent from the server's answer.
    sim->setChannels({{QStringLiteral("Коридор"), QStringLiteral("g1")},
                      {QStringLiteral("Парковка"), QStringLiteral("g3")},
                      {QStringLiteral("Касса"), QStringLiteral("g4")}});

    // The register page and the discovery's second panel.
    RegisterTrassirPage();
    // The page is registered before the panel is built and opened, so that the pager has a Trassir
    // page to switch to.
    vessar::integration::ModulesSectionPanel panel;
    panel.resize(1000, 420);
    panel.OpenSection();
    panel.pager->setCurrentIndex(int(vessar::integration::ModulePage::Trassir));
    panel.show();
    onAddTrassirCamera(panel);
    TrassirCameraWindow* add = trassirCameraWindow(panel);
    add->serverEdit->setText(QStringLiteral("127.0.0.1"));
    add->portSpin->setValue(port);
    add->passEdit->setText(QStringLiteral("secret"));
    add->onNext();
    // The channel list is filled by a request that runs on after onNext(), so its first item may
    // be touched only when the window is no longer busy.
    QTRY_VERIFY(!add->busy());
    add->channelList->item(0)->setCheckState(Qt::Checked);
    shots::save(add, "trassir_form62.png");
    add->onAdd();
    shots::save(&panel, "trassir_page.png");

    // A live pop-up playing the stand-in's stream.
    QSignalSpy done(&TrassirVideoService::instance(), &TrassirVideoService::finished);
    // The lookup returns the suite's server whatever guid is asked for, so the live request does
    // not depend on a loaded camera list. The lambda holds this fixture and therefore must not
    // stay in the shared service after the test.
    TrassirVideoService::instance().findCamera = [this](const QString&) { return std::optional(server()); };
    TrassirVideoService::instance().ShowTrassirVideo(QStringLiteral("g1"), 0, QStringLiteral("[127.0.0.1] Коридор"), false, {});
    ASSERT_TRUE(done.wait(5000));
    TrassirLiveWindow* live = TrassirLiveWindow::find(QStringLiteral("g1"));
    ASSERT_NE(live, nullptr);
    // More than three frames means that video is really arriving and the picture will not show an
    // empty player. A timeout is recorded as a failure, but the picture is still taken.
    EXPECT_TRUE(QTest::qWaitFor([&] { return live->player()->framesReceived() > 3; }, 15000));
    shots::save(live, "trassir_live.png");
    // The window goes before the lookup is put back and the archive part starts; the pointer is
    // not used after this.
    delete live;
    TrassirVideoService::instance().findCamera = &TrassirVideoService::loadedCamera;

    // The archive viewer with a loaded clip, moved to the event moment.
    videosim::MjpegServer streams;
    ASSERT_TRUE(streams.start());
    videosim::MjpegStream clip;
    // 40 frames at 20 per second make a clip of two seconds.
    clip.frames = 40;
    clip.framesPerSecond = 20;
    clip.label = QStringLiteral("Коридор");
    streams.setStream(QStringLiteral("/clip"), clip);
    TrassirArchiveViewer viewer;
    viewer.setEventInfo({QStringLiteral("Главный вход"), QStringLiteral("14.01.2022 10:00:00"),
                         QStringLiteral("Проход (считыватель 1)"), QStringLiteral("Иванов Иван Иванович")});
    viewer.openClip(QUrl(streams.address(QStringLiteral("/clip"))));
    // The slider is moved only after loading has ended, since its maximum is read for the middle
    // position.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.loaded(); }, 20000));
    viewer.trackBar->setValue(viewer.trackBar->maximum() / 2);
    shots::save(&viewer, "trassir_form63.png");
    viewer.close();

    // The controller's binding page.
    CameraBindingTab tab(VideoSystem::Trassir);
    tab.resize(900, 360);
    tab.show();
    // This is the controller inserted above; its rd1 and rd2 hold 1 and 2, the ids of the two
    // registered cameras.
    tab.showBinding(QStringLiteral("00003A1B2C01"));
    shots::save(&tab, "trassir_binding.png");
}

} // namespace
