// Pictures of the terminal runner window during a full synchronisation and after a per-person
// synchronisation (vessar-screenshots).
#include "terminalfixture.h"

#include "biometrics/terminalsync.h"
#include "biometrics/ui/terminalrunnerwindow.h"

#include "shots.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using namespace terminaltest;

// Drives one runner window through two runs against the simulated terminals and saves three
// pictures on the way. The full synchronisation is caught once while still working and once when
// it has ended; the per-person run then reuses the same window with a new input and one terminal
// cut off. The input has to be filled before show(), and the close button turning enabled is the
// sign that a run is over.
struct ScreensTag;
using TerminalRunner = TerminalSimTest<ScreensTag>;

TEST_F(TerminalRunner, FullAndPersonSync)
{
    s->terminals->setFullSyncPace(1);
    TerminalRunnerWindow w(TerminalFamily::hikvision());
    w.input.runMode = QStringLiteral("fullsync");
    w.input.termIp = kIp1;
    w.input.termPort = QStringLiteral("80");
    w.input.ctrlId = kCtrl1;
    w.input.loadCount = CountFullSyncPersons(s_fx->main, kCtrl1);
    w.input.timeoutMs = 10000;
    w.show();
    // qWaitFor polls the label, so the sixth stage has to stay on screen long enough to be seen.
    // The close button must still be disabled at that moment, which proves that the picture shows
    // a run under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.stageLine->text() == QStringLiteral("этап 6 из 6"); }, 10000));
    EXPECT_FALSE(w.closeButton->isEnabled());
    shots::save(&w, "terminal_runner_fullsync_running.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.closeButton->isEnabled(); }, 10000));
    shots::save(&w, "terminal_runner_fullsync_done.png");
    w.closeButton->click();

    // A fresh input drops the address, controller and load count of the full synchronisation, so
    // they cannot leak into the person run.
    w.input = TerminalRunInput{};
    w.input.runMode = QStringLiteral("sync");
    w.input.timeoutMs = 10000;
    w.input.syncFace = true;
    w.input.syncFingers = true;
    w.input.taskLines = PersonTaskLines(PersonTerminals(s_fx->main, TerminalFamily::hikvision(),
                                                        PersonControllers(s_fx->main, kPerson1)),
                                        kPerson1);
    // Cut off before show(), so the run meets the dead address; the log is then expected to end
    // with the line saying that the synchronisation was not done.
    s->terminals->setReachable(kIp2, 8000, false);
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.closeButton->isEnabled(); }, 10000));
    EXPECT_TRUE(w.logView->toPlainText().endsWith(QStringLiteral("] Синхронизация не выполнена")));
    shots::save(&w, "terminal_runner_personsync.png");
    w.closeButton->click();
}
