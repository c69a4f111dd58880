// Pictures of the Linia camera window (TForm50) with the stand-in's camera list, the video
// monitor (TForm35) playing a stand-in stream and a Linia pop-up playing (vessar-screenshots).
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/videoplayer.h"
#include "platform/ui/grid.h"
#include "session/camerapass.h"
#include "video/ui/liniacameradialog.h"
#include "video/ui/liniapage.h"
#include "video/ui/liniawindow.h"
#include "video/ui/videomonitorwindow.h"

#include "liniasuite.h"

#include "shots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

using namespace vessar::video;

namespace {

// Publishes two streams and a protected camera list on the simulated video server, then takes
// pictures of the windows that use them. The Linia dialog is stepped from the connection fields
// through the list to the camera fields and applied to the page. The monitor and the pop-up each
// get a database row first, because they find their stream through it, and both are pictured only
// when frames are arriving.
class VideoMonitor : public videotest::LiniaSuite {};

TEST_F(VideoMonitor, WindowsPlaying)
{
    vessar::ui::MessageScript script;
    videosim::MjpegStream stream;
    stream.size = QSize(640, 480);
    stream.label = QStringLiteral("Камера 2");
    sim.setStream(QStringLiteral("/cam"), stream);
    // The copy keeps the 640 by 480 size and changes the label and the credentials. The camera
    // list takes the same login and password, so one pair opens both the list and the stream.
    videosim::MjpegStream linia = stream;
    linia.label = QStringLiteral("Линия: Вход");
    linia.login = QStringLiteral("op");
    linia.password = QStringLiteral("pw");
    sim.setStream(QStringLiteral("/video/1"), linia);
    videosim::DigestDocument doc;
    // Вход has a still image address and a stream published above; Двор has no image address, and
    // nothing is published for its /video/2.
    doc.body = "<cameras>\n<camera>\n<name>Вход</name>\n<image-uri>/image/1</image-uri>\n<video-uri>/video/1</video-uri>\n"
               "</camera>\n<camera>\n<name>Двор</name>\n<video-uri>/video/2</video-uri>\n</camera>\n</cameras>\n";
    doc.login = linia.login;
    doc.password = linia.password;
    sim.setDocument(QStringLiteral("/cameras"), doc);

    // TForm50: the server's list, then the camera's fields.
    RegisterLiniaPage();
    // With modal runs off, onAddCamera() comes back while the dialog is open, so the test can
    // fetch the dialog and step through it. A modal loop would hold the test at that call.
    LiniaPage::setModalRuns(false);
    vessar::integration::ModulesSectionPanel panel;
    panel.resize(1000, 600);
    panel.OpenSection();
    LiniaPage* page = LiniaPage::of(panel);
    page->onAddCamera();
    LiniaCameraDialog* d = page->cameraDialog();
    d->serverEdit->setText(QStringLiteral("127.0.0.1"));
    d->webPortSpin->setValue(sim.port());
    d->loginEdit->setText(doc.login);
    d->passwordEdit->setText(doc.password);
    shots::save(d, QStringLiteral("video_tform50_server.png"));
    d->onConnectionNext();
    shots::save(d, QStringLiteral("video_tform50_list.png"));
    d->onListNext();
    d->indexSpin->setValue(1);
    shots::save(d, QStringLiteral("video_tform50_camera.png"));
    d->onApply();
    // The panel is pictured after onApply(), so the page has had the chance to take in the added
    // camera.
    shots::save(&panel, QStringLiteral("video_linia_page.png"));

    // TForm35 playing.
    Exec(QStringLiteral("INSERT INTO fb_cms (cam,dvs,url) VALUES (2,'',:url)"), {{QStringLiteral("url"), sim.address(QStringLiteral("/cam"))}});
    VideoMonitorWindow monitor;
    // The fb_cms row has to be in place before the cameras are loaded, and the cameras loaded
    // before viewing starts.
    monitor.loadCameras();
    monitor.show();
    monitor.onStartViewing();
    // Waiting for twelve frames makes sure that the picture shows running video and not the window
    // before its first image.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.player->framesReceived() >= 12; }, 15000));
    shots::save(&monitor, QStringLiteral("video_tform35_playing.png"));

    // A Linia pop-up playing.
    Exec(QStringLiteral("INSERT INTO linia_cams (id,idx,name,server,port,port2,login,pass,videouri) VALUES "
                        "(30,1,'Вход','127.0.0.1',9780,:port2,'op',:pass,'/video/1')"),
         {{QStringLiteral("port2"), QString::number(sim.port())},
          {QStringLiteral("pass"), vessar::session::EncryptCameraPass(linia.password)}});
    // The id is that of the row just inserted. Its port2 leads to the simulated server while port
    // is a fixed number, and the password was stored through EncryptCameraPass, not as plain text.
    QWidget* popup = ShowLiniaCamera(nullptr, QStringLiteral("30"), 0);
    ASSERT_NE(popup, nullptr);
    auto* player = popup->findChild<vessar::media::VideoPlayer*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->framesReceived() >= 12; }, 15000));
    shots::save(popup, QStringLiteral("video_linia_popup.png"));
    popup->close();
}

} // namespace
