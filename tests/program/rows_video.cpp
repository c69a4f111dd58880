// The video windows in the assembled program against the Trassir stand-in: the cameras bound to a
// controller on its pages " СВН Trassir " and " СВН Линия", the live Trassir window from the tool
// bar's camera menu, and the Trassir archive of a pass the event journal found.
#include "programfixture.h"
#include "journalsteps.h"

#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicessectionpanel.h"
#include "monitoring/ui/cameratoolbarmenus.h"
#include "monitoring/ui/monitoringpanel.h"
#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "session/camerapass.h"
#include "support/trassircert.h"
#include "video/ui/camerabindingtab.h"
#include "videosim/trassirsim.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace wholeprogram;

namespace {

// The DVS of the controller under test. The SQL of the undo and of the inserted pass spell it out
// again, so a change here has to be made there too.
constexpr char kMainEntrance[] = "00003A1B2C01";

// The row of the section's grid that shows `text` in one of its cells, chosen as a click does.
void pickRowShowing(Section section, const char* gridName, const QString& text)
{
    auto* grid = sectionPanel(section)->findChild<vessar::ui::StringGrid*>(QString::fromLatin1(gridName));
    ASSERT_NE(grid, nullptr) << gridName;
    // Data rows count from 1 up to and including DataRowCount(), columns from 0. The whole cell
    // must equal the text, and the topmost match wins if a text occurs twice.
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            if (grid->Cells(c, r) == text) {
                // The row is set before the signal goes out, so a slot that asks the grid for its
                // current row finds the matched one.
                grid->SetRow(r);
                emit grid->cellClicked(c, r);
                return;
            }
    // FAIL() leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test as well.
    FAIL() << text.toStdString() << " is not in " << gridName;
}

} // namespace

// The binding saved in the first half carries the second: its change time dates the pass whose
// archive is opened at the end.
TEST_F(WholeProgram, CamerasBoundOnTheControllerPagesOpenTheLiveWindowAndTheArchiveOfAPass)
{
    // The Trassir server with its camera "Коридор", trusted through its certificate.
    const QString cert = p().settings.filePath(QStringLiteral("trassir.crt"));
    const QString key = p().settings.filePath(QStringLiteral("trassir.key"));
    // The pair is written first because the server starts from the same two paths.
    ASSERT_TRUE(trassirtest::WriteTestCertificate(cert, key));
    videosim::TrassirSim trassir;
    ASSERT_TRUE(trassir.start(cert, key));
    // The GUID ties three places together: this channel, the TRASSIR_CAMS row and the object name
    // of the live window.
    trassir.setChannels({{QStringLiteral("Коридор"), QStringLiteral("demo-guid-1")}});

    vessar::db::Session db;
    db.open(p().dbs.mainParams());
    // Declared after the session, so it is destroyed first and can still use it, and before the
    // inserts, so a failed ASSERT anywhere below still removes the rows. Deleting a row that was
    // never put in does no harm.
    struct Undo {
        vessar::db::Session& db;
        ~Undo()
        {
            for (const char* sql : {"DELETE FROM TRASSIR_CAMS WHERE ID=1", "DELETE FROM LINIA_CAMS WHERE ID=1",
                                    "DELETE FROM TRASSIR_CDV WHERE DVS='00003A1B2C01'", "DELETE FROM FB_EVN WHERE ID=990000000002",
                                    "UPDATE FB_MIN SET ACT=0 WHERE NAME IN ('linia', 'trassir')"})
                db.exec(QString::fromLatin1(sql));
        }
    } undo{db};
    // The port is known only once the server runs, hence the bound value. PASS takes the output of
    // EncryptCameraPass, not the plain text.
    db.exec(QStringLiteral("INSERT INTO TRASSIR_CAMS (ID, NAME, GUID, SERVER, PORT, LOGIN, PASS, PLAN_ID) "
                           "VALUES (1, 'Коридор', 'demo-guid-1', '127.0.0.1', :port, 'Admin', :pass, -1)"),
            {{QStringLiteral("port"), int(trassir.httpsPort())}, {QStringLiteral("pass"), vessar::session::EncryptCameraPass(QStringLiteral("secret"))}});
    db.exec(QStringLiteral("INSERT INTO LINIA_CAMS (ID, NAME, SERVER, VIDEOURI, PLAN_ID) "
                           "VALUES (1, 'Камера у входа', '127.0.0.1', 'rtsp://127.0.0.1:8554/entrance', -1)"));
    db.exec(QStringLiteral("UPDATE FB_MIN SET ACT=1 WHERE NAME IN ('linia', 'trassir')"));

    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    // The workstation trusts the server's certificate and knows its stream port.
    testsupport::writeSetting(QStringLiteral("trassir"), QStringLiteral("cafile"), cert);
    // The camera row carries only the HTTPS port; the stream port goes through the settings and
    // must be written before the live window opens.
    testsupport::writeSetting(QStringLiteral("trassir"), QStringLiteral("streamport"), QString::number(trassir.streamPort()));

    // The controller's pages: each offers its system's cameras; the Trassir camera is bound to
    // the first reader.
    ASSERT_TRUE(p().open(Section::Devices));
    auto* devices = p().panel<vessar::devices::DevicesSectionPanel>(Section::Devices);
    ASSERT_NO_FATAL_FAILURE(pickRowShowing(Section::Devices, "AdvStringGrid1", QStringLiteral("Главный вход")));
    // Waiting for the shown id keeps the page checks below from reading a controller chosen
    // earlier.
    ASSERT_TRUE(testsupport::waitUntil([&] { return devices->pager->shownId() == QLatin1String(kMainEntrance); }, 5000))
        << "the controller's pages did not take the chosen row";
    p().script.clear();
    clickTab(devices->pager, int(vessar::devices::DevicePage::LiniaVideo));
    auto* linia = find<vessar::video::CameraBindingTab>(QStringLiteral("liniaBindingTab"));
    ASSERT_NE(linia, nullptr);
    EXPECT_TRUE(linia->isVisible());
    EXPECT_EQ(linia->controller(), QString::fromLatin1(kMainEntrance));
    // findText gives -1 for a missing item, so 0 or more means the camera is offered. It is only
    // looked for here, not bound.
    EXPECT_GE(linia->readers[0].camera->findText(QStringLiteral("Камера у входа")), 0);
    expectWholeTexts(linia);
    clickTab(devices->pager, int(vessar::devices::DevicePage::TrassirVideo));
    auto* binding = find<vessar::video::CameraBindingTab>(QStringLiteral("trassirBindingTab"));
    ASSERT_NE(binding, nullptr);
    EXPECT_TRUE(binding->isVisible());
    EXPECT_EQ(binding->controller(), QString::fromLatin1(kMainEntrance));
    expectWholeTexts(binding);
    // MatchContains lets the item carry more text than the camera's name. The check for -1 matters
    // because setCurrentIndex(-1) would clear the choice instead of making one.
    const int corridor = binding->readers[0].camera->findText(QStringLiteral("Коридор"), Qt::MatchContains);
    ASSERT_GE(corridor, 0);
    binding->readers[0].camera->setCurrentIndex(corridor);
    clickButton(QStringLiteral("AdvGlowButton212"));
    EXPECT_TRUE(messagesWere({"Изменения успешно сохранены"}));
    // Read back through the test's own session, so the success message alone is not enough; 0
    // would mean nothing was stored, 2 a duplicate.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TRASSIR_CDV WHERE DVS=:d AND RD1=1"),
                        {{QStringLiteral("d"), QString::fromLatin1(kMainEntrance)}})
                  .toInt(),
              1);

    // The tool bar's Trassir menu opens the camera's live window.
    ASSERT_TRUE(p().open(Section::Monitoring));
    auto* menus = vessar::monitoring::CameraToolbarMenus::of(vessar::monitoring::MonitoringPanel::of(w));
    ASSERT_NE(menus, nullptr);
    // One camera row gives one action, which also guarantees that constFirst() below has an
    // element.
    ASSERT_EQ(menus->trassirMenu->actions().size(), 1);
    p().script.clear();
    EXPECT_TRUE(expectWindow([&] { menus->trassirMenu->actions().constFirst()->trigger(); }, QStringLiteral("trwind_demo-guid-1"),
                             [](QWidget* live) { EXPECT_EQ(live->windowTitle(), QStringLiteral("[127.0.0.1] Коридор")); }));
    EXPECT_TRUE(messagesWere({}));

    // A pass a second after the binding was saved (to the whole second, as the journal's period
    // counts): the journal's Trassir button opens its archive.
    QDateTime passedAt = db.scalar(QStringLiteral("SELECT MAX(CHGE) FROM TRASSIR_CDV WHERE DVS=:d"),
                                   {{QStringLiteral("d"), QString::fromLatin1(kMainEntrance)}})
                             .toDateTime()
                             .addSecs(1);
    // Without a saved binding MAX(CHGE) is null, and the date stays invalid through addSecs.
    ASSERT_TRUE(passedAt.isValid());
    // A binding saved at 12:00:05.700 gives 12:00:06.700, cut to 12:00:06.000, still after the
    // binding. Cutting without the added second would give 12:00:05.000, before it.
    passedAt = passedAt.addMSecs(-passedAt.time().msec());
    db.exec(QStringLiteral("INSERT INTO fb_evn (id, dt, dvs, evn, evnh, usr, ekey, ekeyh) "
                           "VALUES (990000000002, :dt, '00003A1B2C01', 3, 0, 1700000000001, 1000001, '0')"),
            {{QStringLiteral("dt"), passedAt}});
    ASSERT_TRUE(p().open(Section::EventJournal));
    // The day comes from the pass, not from today's date: a binding saved in the last second
    // before midnight puts the pass on the next day.
    ASSERT_NO_FATAL_FAILURE(showJournalDay(passedAt.date()));
    // Cleared before the click because the wait below takes the first recorded message as the end
    // of the search; a leftover one would end it at once.
    p().script.clear();
    clickButton(QStringLiteral("AdvToolBarButton110"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !p().script.records().empty(); }, 20000)) << "the search never ended";
    const int row = journalRowOf(990000000002);
    ASSERT_GT(row, 0) << "the pass put in is not found";
    ASSERT_NO_FATAL_FAILURE(pickJournalRowWithInfo(row));
    // Drops the search's own message, so the empty list expected below speaks for the archive
    // window alone.
    p().script.clear();
    EXPECT_TRUE(expectWindow([] { clickButton(QStringLiteral("AdvGlowButton213")); }, QStringLiteral("TForm63"),
                             [](QWidget* archive) {
                                 EXPECT_EQ(archive->windowTitle(), QStringLiteral("Trassir просмотр архива"));
                                 EXPECT_TRUE(shows(archive, QStringLiteral("Главный вход")));
                                 EXPECT_TRUE(shows(archive, QStringLiteral("Соколов")));
                             }));
    EXPECT_TRUE(messagesWere({}));
    // The window could open without asking the server, so the requested paths are searched too;
    // joined into one string, a single match in any of them is enough.
    EXPECT_TRUE(trassir.paths().join(QLatin1Char('|')).contains(QStringLiteral("archive"))) << trassir.paths().join(QLatin1Char(' ')).toStdString();
}
