// Pictures of the Dahua page with rows in every state, TForm47, TForm84 after a per-person
// synchronisation (with its clock) and the person card's "Dahua" tab (vessar-screenshots).
#include "dahuafixture.h"
#include "shots.h"
#include "test_hikvisionpage_suite.h"

#include "biometrics/ui/dahuapage.h"
#include "biometrics/ui/terminaldialog.h"
#include "biometrics/ui/terminalrunnerwindow.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using vessar::integration::ModulePage;

namespace {

// An empty subclass: it reuses the databases and helpers of the Hikvision suite and gives these
// pictures a suite name of their own to filter by.
class DahuaWindows : public hikvisiontest::HikvisionSuite {};

} // namespace

// Three terminals are first saved to the databases and then read back by the section, so the page
// starts from stored rows. The states for the picture are set on top of that and are not saved.
TEST_F(DahuaWindows, PageDialogAndCardTab)
{
    vessar::ui::MessageScript script;
    AddController(QStringLiteral("0011AABBCCDD"), QStringLiteral("Главный вход"));
    AddController(QStringLiteral("0011AABBCCEE"), QStringLiteral("Склад"));
    // Builds one full grid row, sized by TerminalColumnCount and filled by column index. Columns
    // not named here stay empty, and only the name, the address and the controller differ between
    // rows.
    auto cells = [](const QString& name, const QString& ip, const QString& controller) {
        QStringList c(TerminalColumnCount);
        c[TerminalColumn::Name] = name;
        c[TerminalColumn::Model] = QStringLiteral("ASI7213Y");
        c[TerminalColumn::Ip] = ip;
        c[TerminalColumn::Port] = QStringLiteral("37777");
        // The controller is given as its id in colon-separated pairs within brackets, followed by
        // its name: 0011AABBCCDD "Главный вход" becomes "[00:11:AA:BB:CC:DD] Главный вход".
        c[TerminalColumn::Controller] = controller;
        c[TerminalColumn::Login] = QStringLiteral("admin");
        c[TerminalColumn::Password] = QStringLiteral("12345");
        c[TerminalColumn::Direction] = QStringLiteral("0");
        c[TerminalColumn::Kind] = QStringLiteral("2");
        return c;
    };
    TerminalPageSave first;
    first.moduleOn = true;
    first.now = QDateTime::currentDateTime();
    first.rows = {{RowState::New, cells(QStringLiteral("Dahua вход"), QStringLiteral("192.168.1.110"), QStringLiteral("[00:11:AA:BB:CC:DD] Главный вход"))},
                  {RowState::New, cells(QStringLiteral("Dahua выход"), QStringLiteral("192.168.1.111"), QStringLiteral("[00:11:AA:BB:CC:DD] Главный вход"))},
                  {RowState::New, cells(QStringLiteral("Dahua склад"), QStringLiteral("192.168.1.112"), QStringLiteral("[00:11:AA:BB:CC:EE] Склад"))}};
    // Must run before OpenSection below, which is what brings these rows to the page.
    SaveTerminalPage(TerminalFamily::dahua(), Main(), Image(), first);
    vessar::session::state().workstation().ModuleDahua = true;

    // The page is registered before the section panel is built, so that DahuaPage::of can find it
    // there afterwards.
    DahuaPage::Register();
    vessar::integration::ModulesSectionPanel panel;
    panel.resize(1100, 520);
    panel.OpenSection();
    panel.pager->setCurrentIndex(static_cast<int>(ModulePage::Dahua));
    DahuaPage* page = DahuaPage::of(panel);
    // Row 1 keeps the state it was loaded with, rows 2 and 3 become changed and deleted, and the
    // row added below is marked new. One picture thus shows four different states.
    page->setRowState(2, RowState::Changed);
    page->setRowState(3, RowState::Deleted);
    const int added = page->grid->AddRow(cells(QStringLiteral("Dahua проходная"), QStringLiteral("192.168.1.113"),
                                               QStringLiteral("[00:11:AA:BB:CC:EE] Склад")));
    page->setRowState(added, RowState::New);
    shots::save(&panel, QStringLiteral("dahua_page.png"));

    TerminalDialog dialog(TerminalFamily::dahua());
    dialog.editMode = 0;
    dialog.prepare(page->rows(), -1, page->grid->RowCount());
    dialog.passwordEdit->setText(QStringLiteral("12345"));
    shots::save(&dialog, QStringLiteral("dahua_tform47.png"));

    // A bare widget takes the place of the person card. The tab attaches itself to any page
    // through ofPage, so the card window is not needed.
    QWidget cardPage;
    cardPage.resize(900, 520);
    DahuaCardTab* tab = DahuaCardTab::ofPage(&cardPage);
    tab->load(QStringLiteral("1700000001001"));
    // A plain coloured image serves as the face, so no photograph of a person is needed.
    QImage face(480, 640, QImage::Format_RGB32);
    face.fill(QColor(120, 150, 190));
    tab->takeFace(face);
    tab->faceAccess->setChecked(true);
    shots::save(&cardPage, QStringLiteral("dahua_card_tab.png"));
}

// Runs a real synchronisation of one person against two simulated terminals. The first answers and
// the second does not, so the run must end with the failure line in the log.
TEST(DahuaRunner, PersonSyncWithItsClock)
{
    dahuatest::DahuaDatabases dbs(true);
    dahuatest::DahuaSim sim(&dbs);
    sim.dahua->setReachable(dahuatest::kDahuaIp2, dahuatest::kDahuaPort, false);
    TerminalRunnerWindow w(TerminalFamily::dahua());
    ASSERT_NE(w.clockLabel, nullptr);
    EXPECT_EQ(w.objectName(), QStringLiteral("TForm84"));
    // The clock runs 50 times faster than real time (1000 / 20), so a run of 200 ms already shows
    // about ten seconds in the picture.
    w.clockTimer->setInterval(20); // a second of the clock in 20 ms
    // There is no separate start call: the run begins once the window is shown, so the whole input
    // has to be filled in before show().
    w.input.runMode = QStringLiteral("sync");
    w.input.timeoutMs = 10000;
    w.input.syncFace = true;
    // One task is seven fields joined by tabs, in fixed order: the address, "101", the place, the
    // person, "2", the terminal's name and the port. The order must match what the runner reads.
    auto line = [](const QString& ip, const QString& name) {
        return QStringList{ip, QStringLiteral("101"), QStringLiteral("Проходная"), terminaltest::kPerson1, QStringLiteral("2"), name,
                           QString::number(dahuatest::kDahuaPort)}
            .join(QLatin1Char('\t'));
    };
    w.input.taskLines = {line(dahuatest::kDahuaIp1, QStringLiteral("Dahua вход")), line(dahuatest::kDahuaIp2, QStringLiteral("Dahua выход"))};
    w.show();
    // The close button becomes enabled only when the run is over. The limit of 20000 ms is twice
    // the run's own timeout of 10000 ms, which leaves room for the unreachable terminal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.closeButton->isEnabled(); }, 20000));
    EXPECT_TRUE(w.logView->toPlainText().endsWith(QStringLiteral("] Синхронизация не выполнена")));
    // The clock must have stopped with the run, or the time in the picture would still be moving.
    EXPECT_FALSE(w.clockTimer->isActive());
    shots::save(&w, QStringLiteral("dahua_tform84_sync.png"));
    w.closeButton->click();
}
