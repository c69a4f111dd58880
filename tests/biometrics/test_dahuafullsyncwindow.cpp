// The "Полная синхронизация" window of Dahua terminals: ticks, the run with its colours and its
// closing message, closing refused while terminals run, the error list saved as CSV; a screenshot
// during and after a run for review ($VESSAR_SCREENSHOT_DIR).
#include "dahuafixture.h"
#include "support/qstringprint.h"

#include "biometrics/ui/dahuafullsyncwindow.h"
#include "platform/dialogs/messages.h"
#include "platform/text/cp1251.h"
#include "platform/ui/grid.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using namespace dahuatest;
using W = DahuaFullSyncWindow;

namespace {

// The first two terminals share a controller and the third has another. A row's place in this list
// is one less than its grid row, because the grid keeps row 0 for the header.
QList<DahuaPageTerminal> pageRows()
{
    const QString ctrl = QStringLiteral("[00:11:AA:BB:CC:01] Проходная");
    const QString port = QString::number(kDahuaPort);
    return {{QStringLiteral("Dahua вход"), kDahuaIp1, port, ctrl},
            {QStringLiteral("Dahua выход"), kDahuaIp2, port, ctrl},
            {QStringLiteral("Dahua склад"), QStringLiteral("10.0.1.39"), port, QStringLiteral("[00:11:AA:BB:CC:02] Склад")}};
}

void shoot(QWidget& w, const QString& name)
{
    // Without the variable nothing is grabbed or written, so an ordinary test run leaves no
    // pictures behind.
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.grab().save(dir + QLatin1Char('/') + name);
}

} // namespace

TEST(DahuaFullSyncWindow, RunColoursRowsRefusesClosingAndSavesTheErrorList)
{
    DahuaDatabases dbs;
    DahuaSim s(&dbs, 100); // the second terminal refuses the fixture's photo
    vessar::ui::MessageScript script;
    W w(dbs.main);
    w.setWatchIntervalMs(5);
    // The selection is an index into the list, counted from 0: index 1 ticks grid row 2 and makes
    // it current, while row 1 stays unticked.
    w.fill(pageRows(), 1);
    w.show();
    vessar::ui::StringGrid& t = *w.table();
    EXPECT_EQ(w.objectName(), QStringLiteral("TForm88"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Полная синхронизация"));
    EXPECT_FALSE(t.GetCheckBoxState(W::Tick, 1));
    EXPECT_TRUE(t.GetCheckBoxState(W::Tick, 2));
    EXPECT_EQ(t.Row(), 2);

    // Nothing ticked: the message only.
    w.findChild<QPushButton*>(QStringLiteral("AdvGlowButton74"))->click();
    // With no tick left, runSync() returns before it hides the run button or sends a command.
    w.runSync();
    EXPECT_EQ(script.lastText(), QStringLiteral("Терминалы не выбраны"));
    EXPECT_TRUE(w.runButton()->isVisible());
    EXPECT_TRUE(s.sent().isEmpty());

    // This button ticks every row; taking the tick off row 3 again leaves rows 1 and 2 for the
    // run.
    w.findChild<QPushButton*>(QStringLiteral("AdvGlowButton73"))->click();
    t.SetCheckBoxState(W::Tick, 3, false);
    bool done = false;
    // Connected before runSync() so that the end of the run cannot be missed.
    QObject::connect(&w, &W::runFinished, [&] { done = true; });
    // Drops the earlier refusal, so the text checked after the run can only come from the run
    // itself.
    script.clear();
    w.runSync();
    EXPECT_FALSE(w.runButton()->isVisible());
    // isRowHidden() counts terminals from 0 without the header, unlike Cells() and CellColor(): 2
    // here is grid row 3.
    EXPECT_TRUE(t.isRowHidden(2)); // the unticked third terminal
    EXPECT_FALSE(t.isRowHidden(0));
    shoot(w, QStringLiteral("TForm88-running.png"));
    w.close();
    EXPECT_TRUE(w.isVisible()); // refused while terminals run
    // The wait turns the event loop, which the run needs to go on. 30 s is only a ceiling, and the
    // checks below make sense only for a finished run, hence ASSERT.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Выполнено.\nОбщее время: 0 мин. ")));
    // Green marks the terminal that took everything, red the one with a failed item, here the
    // refused photo.
    EXPECT_EQ(t.CellColor(W::Name, 1), QColor(209, 255, 193));
    EXPECT_EQ(t.CellColor(W::Name, 2), QColor(255, 193, 193));
    // The clean row ends without a task id; the row with failures keeps one, and its errors are
    // what saveErrorList(2) writes below.
    EXPECT_TRUE(t.Cells(W::TaskId, 1).isEmpty());
    ASSERT_FALSE(t.Cells(W::TaskId, 2).isEmpty());
    EXPECT_TRUE(t.Cells(W::Status, 2).contains(QStringLiteral("Фото: 1 / ")));
    shoot(w, QStringLiteral("TForm88-finished.png"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("errors.csv"));
    // Queues the path that the file dialog will give back, so no real dialog waits for a user.
    script.file(path);
    w.saveErrorList(2);
    EXPECT_EQ(script.lastText(), QStringLiteral("Выполнено"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared as bytes: Windows-1251 text, semicolons, CRLF and no heading line, with one line
    // for the one failed photo.
    EXPECT_EQ(f.readAll(), vessar::text::toCp1251(QStringLiteral("фото;1000000000001;Иванов\r\n")));
    // A file that cannot be written: a message and no "Выполнено".
    script.clear();
    // The folder "missing" is never made in the fresh temporary directory, so opening the file for
    // writing fails.
    script.file(dir.filePath(QStringLiteral("missing/errors.csv")));
    w.saveErrorList(2);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Не удалось записать файл")));

    w.close();
    EXPECT_FALSE(w.isVisible());
}

TEST(DahuaFullSyncWindow, OpeningRefusesAnUnsavedRowAndNeedsASelection)
{
    DahuaDatabases dbs(false);
    vessar::ui::MessageScript script;
    QWidget page;
    // No selection (-1) returns silently, and the unsaved flag gives the message; exactly one
    // record proves both.
    OpenDahuaFullSync(&page, dbs.main, pageRows(), -1, false);
    OpenDahuaFullSync(&page, dbs.main, pageRows(), 0, true);
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records().front().text, QStringLiteral("Необходимо сохранить изменения перед началом синхронизации"));
    EXPECT_EQ(script.records().front().caption, QStringLiteral("Внимание"));
    EXPECT_EQ(page.findChild<W*>(), nullptr);
    // Opened: made once, filled, modal; closed again from within.
    for (int round = 0; round < 2; ++round) {
        // Queued before the call below, because that call blocks in the modal loop. The timer
        // fires inside the loop, and reject() is what lets the call return.
        QTimer::singleShot(0, &page, [&] {
            W* w = page.findChild<W*>();
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->table()->GetCheckBoxState(W::Tick, 3));
            EXPECT_TRUE(w->runButton()->isVisible());
            w->reject();
        });
        OpenDahuaFullSync(&page, dbs.main, pageRows(), 2, false);
    }
    // Two openings leave one child window: the second round used the first one's window again.
    EXPECT_EQ(page.findChildren<W*>().size(), 1);
}
