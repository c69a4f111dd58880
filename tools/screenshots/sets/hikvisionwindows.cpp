// Pictures of the Hikvision page with rows in every state, the terminal dialog, the two capture
// dialogs after a capture from the simulated terminals and the person card's tab (vessar-screenshots).
#include "biometrics/terminaltaskwait.h"
#include "biometrics/ui/hikvisioncardtab.h"
#include "biometrics/ui/hikvisionpage.h"
#include "biometrics/ui/terminalcapturedialog.h"
#include "biometrics/ui/terminaldialog.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "serversim/terminal_behaviour.h"
#include "terminaltestsupport.h"
#include "test_hikvisionpage_suite.h"

#include "shots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using vessar::integration::ModulePage;

namespace {

// Saves the terminal page, its add dialog, the capture dialogs and the card tab as PNG files
// through shots::save. The single test stores controllers and terminal rows first, so the page
// opened afterwards has data to show; row states are then altered only in the open page. The
// capture dialogs come from the card tab, and the face capture runs before the tab itself is
// photographed. The message script and the simulator are declared ahead of the widgets, so they
// outlive them.
class HikvisionWindows : public hikvisiontest::HikvisionSuite {};

} // namespace

TEST_F(HikvisionWindows, PageDialogsAndCardTab)
{
    vessar::ui::MessageScript script;
    terminaltest::SimWithTerminals s;
    AddController(QStringLiteral("0011AABBCCDD"), QStringLiteral("Главный вход"));
    AddController(QStringLiteral("0011AABBCCEE"), QStringLiteral("Склад"));
    AddController(QStringLiteral("0011AABBCCFF"), QStringLiteral("Проходная №2"));

    // Three stored terminals, then one of them changed, one flagged and a new one added.
    HikvisionPage::Register();
    HikvisionPageSave first;
    first.moduleOn = true;
    first.now = QDateTime::currentDateTime();
    // The list is sized up front because the cells are assigned by column index; columns not named
    // here stay empty. The model follows the kind: "2" gives FT-340F, any other value FT-710M, so
    // of the three stored rows only the second is an FT-340F.
    auto cells = [](const QString& name, const QString& ip, const QString& controller, const QString& kind) {
        QStringList c(TerminalColumnCount);
        c[TerminalColumn::Name] = name;
        c[TerminalColumn::Model] = kind == QLatin1String("2") ? QStringLiteral("FT-340F") : QStringLiteral("FT-710M");
        c[TerminalColumn::Ip] = ip;
        c[TerminalColumn::Port] = QStringLiteral("80");
        c[TerminalColumn::Controller] = controller;
        c[TerminalColumn::Login] = QStringLiteral("admin");
        c[TerminalColumn::Password] = QStringLiteral("12345");
        c[TerminalColumn::Direction] = QStringLiteral("0");
        c[TerminalColumn::Kind] = kind;
        return c;
    };
    // The controller cell repeats the id given to AddController, split into pairs: 0011AABBCCDD
    // becomes [00:11:AA:BB:CC:DD], followed by the caption.
    first.rows = {{RowState::New, cells(QStringLiteral("Вход главный"), terminaltest::kIp1, QStringLiteral("[00:11:AA:BB:CC:DD] Главный вход"), "0")},
                  {RowState::New, cells(QStringLiteral("Выход главный"), QStringLiteral("10.0.0.24"), QStringLiteral("[00:11:AA:BB:CC:DD] Главный вход"), "2")},
                  {RowState::New, cells(QStringLiteral("Склад"), QStringLiteral("10.0.0.25"), QStringLiteral("[00:11:AA:BB:CC:EE] Склад"), "1")}};
    SaveHikvisionPage(Main(), Image(), first);
    vessar::session::state().workstation().ModuleHikvision = true;

    vessar::integration::ModulesSectionPanel panel;
    panel.resize(1100, 520);
    panel.OpenSection();
    // The enum value doubles as the tab index, so the pager's order has to match ModulePage.
    panel.pager->setCurrentIndex(static_cast<int>(ModulePage::Hikvision));
    HikvisionPage* page = HikvisionPage::of(panel);
    // These states are set on the open page and no save follows, so the stored rows keep their
    // values. Row 1 stays as it was loaded.
    page->setRowState(2, RowState::Changed);
    page->setRowState(3, RowState::Deleted);
    const int added = page->grid->AddRow(cells(QStringLiteral("Проходная №2"), QStringLiteral("10.0.0.26"),
                                               QStringLiteral("[00:11:AA:BB:CC:FF] Проходная №2"), "0"));
    page->setRowState(added, RowState::New);
    page->grid->SetCells(TerminalColumn::Model, added, QStringLiteral("FT-710M"));
    shots::save(&panel, QStringLiteral("hikvision_page.png"));

    TerminalDialog dialog(TerminalFamily::hikvision());
    dialog.editMode = 0;
    dialog.prepare(page->rows(), -1, page->grid->RowCount());
    // Filled in after prepare, so nothing prepare does to the fields can replace it.
    dialog.passwordEdit->setText(QStringLiteral("12345"));
    shots::save(&dialog, QStringLiteral("hikvision_tform77.png"));

    QWidget cardPage;
    cardPage.resize(900, 520);
    // A bare widget hosts the tab, so no person card is needed; this same widget is photographed
    // at the end.
    HikvisionCardTab* tab = HikvisionCardTab::ofPage(&cardPage);
    tab->load(QStringLiteral("1700000001001"));
    TerminalCaptureDialog* face = tab->faceDialog();
    face->prepare();
    face->onStart();
    // The capture goes on after onStart returns. qWaitFor keeps the event loop turning until the
    // wait ends or 5000 ms pass; a timeout fails the test but does not stop it, so the picture is
    // still saved.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !face->wait->isRunning(); }, 5000));
    shots::save(face, QStringLiteral("hikvision_tform80.png"));
    face->onUsePhoto();

    TerminalCaptureDialog* finger = tab->fingerDialog();
    // The finger is chosen before prepare. No capture is started here, so the picture shows the
    // dialog as prepare leaves it.
    finger->finger = 2;
    finger->prepare();
    shots::save(finger, QStringLiteral("hikvision_tform81.png"));
    finger->hide();
    // Templates for fingers 2 and 7 are put straight into the tab, so its picture does not depend
    // on a finger capture.
    tab->setTemplate(2, QStringLiteral("0A0B0C"));
    tab->setTemplate(7, QStringLiteral("0A0B0C"));
    tab->fingerAccess->setChecked(true);
    tab->faceAccess->setChecked(true);
    shots::save(&cardPage, QStringLiteral("hikvision_card_tab.png"));
}
