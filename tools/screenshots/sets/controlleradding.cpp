// Pictures of adding, replacing and the bit calculator for a reviewer's eyes: the add page with the broadcast list, the search window while it
// waits, the GSM list, the network settings window, the replacement page after a run and the
// bit calculator showing 4660.
#include "controllerfixture.h"

#include "devices/controllerreplace.h"
#include "devices/ui/bitcalculatordialog.h"
#include "devices/ui/controlleraddpage.h"
#include "devices/ui/controllercommandsbinder.h"
#include "devices/ui/controllerreplacepanel.h"
#include "devices/ui/controllersearchdialog.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/ipoctetedit.h"
#include "devices/ui/listedcontrollerdialog.h"
#include "devices/ui/networksettingsdialog.h"
#include "platform/ui/grid.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace vessar::devices;
using devicetest::ControllersOnServer;
using serversim::ControllerStandIns;

namespace {

class ControllerAdding : public ControllersOnServer {
protected:
    // Runs the pending events and then waits another 100 ms, so that layout and repainting
    // triggered just before the call are finished when the widget is grabbed. The folder comes
    // from VESSAR_SCREENSHOT_DIR, and name carries the extension that picks the image format.
    void save(QWidget* w, const QString& name)
    {
        QCoreApplication::processEvents();
        QTest::qWait(100);
        w->grab().save(QDir(QString::fromLocal8Bit(qgetenv("VESSAR_SCREENSHOT_DIR"))).filePath(name));
    }
};

} // namespace

TEST_F(ControllerAdding, AddReplaceAndCalculator)
{
    controller({.id = "00003A1B2C01", .name = "Главный вход"});
    controller({.id = "00003A1B2C05", .name = "Запасной вход (новый)"});
    for (const char* id : {"00113A0100A0", "000B3C0100B0"}) {
        ControllerStandIns::StandIn s;
        s.id = QString::fromLatin1(id);
        standIns->add(s);
    }
    ControllerStandIns::StandIn gsm;
    gsm.id = QStringLiteral("00113B0100C0");
    gsm.kind = ControllerStandIns::Kind::Gsm;
    gsm.listField2 = QStringLiteral("10.20.30.40");
    gsm.listField3 = QStringLiteral("14.12.2026 23:40");
    standIns->add(gsm);

    DevicesSectionPanel& p = shownPanel();
    p.FillDeviceTable(QString(), true);
    ControllerAddPage& pg = *ControllerCommandsBinder::of(p)->addPage;
    p.pager->showPage(DevicePage::Add);
    pg.onBroadcastSearch();
    // The search runs on after onBroadcastSearch returns, so the test waits for its end before it
    // chooses a row and copies the address from it.
    runUntil([&] { return !pg.broadcastRun->isRunning(); });
    pg.broadcastList->SetRow(1);
    pg.onCopyAddress();
    save(&p, QStringLiteral("add-page-broadcast.png"));

    NetworkSettingsDialog* net = pg.networkWindow();
    net->ShowNetworkSettings(QStringLiteral("192.168.0.77"), NetworkSettingsDialog::Address);
    net->show();
    save(net, QStringLiteral("TForm65.png"));
    net->hide();

    // The search window while it waits for a controller that is not there.
    pg.address->setOctets({QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")});
    pg.portEdit->setValue(7999);
    // The timing must be in place before onSearchController below starts the search.
    vessar::devices::SetSearchTiming({20, 100, 10, 59000});
    // The timer is armed before the search starts, because the picture has to be taken while
    // onSearchController is still at work. After 600 ms it grabs the waiting window and then
    // aborts the run. In the other order there would be no waiting window left to grab. Having &pg
    // as its context drops the timer if the page is destroyed first.
    QTimer::singleShot(600, &pg, [&] {
        save(pg.searchWindow(), QStringLiteral("TForm3.png"));
        pg.searchWindow()->run->abort();
    });
    pg.onSearchController();

    ListedControllerDialog* list = pg.listWindow();
    list->setMode(ListMode::Gsm, QStringLiteral("Добавить GSM контроллер"), QStringLiteral("GPRS IP"), QStringLiteral("Время подключения"));
    list->show();
    list->onRefresh();
    save(list, QStringLiteral("TForm41.png"));
    list->hide();

    // The replacement page after a run.
    copySetupEncoder() = [](const DvsRow&, const QString& target, const CopySetupCodes&) {
        // Seven fields in all: the target id, two fixed codes and four empty ones. They replace
        // the real encoding of the copied setup, which this picture does not need.
        return QStringList{target, QStringLiteral("01"), QStringLiteral("02"), QString(), QString(), QString(), QString()};
    };
    // The simulated server must know how to answer "setdvs" before onReplace runs: it goes through
    // "process" and ends in success, so the page shows a finished run.
    sim->setTaskScript(QStringLiteral("setdvs"), serversim::TaskScript::success({QStringLiteral("process")}));
    ControllerReplacePanel replace;
    replace.resize(900, 520);
    replace.show();
    replace.OpenSection();
    replace.targetList->setCurrentIndex(1);
    // The Yes is given before onReplace, so that a question asked inside that call already finds
    // its answer.
    script.answer(vessar::ui::Button::Yes);
    replace.onReplace();
    save(&replace, QStringLiteral("replace-page.png"));
    // copySetupEncoder() gives access to one shared function, so the default is put back for
    // whatever runs later in the same process.
    copySetupEncoder() = DefaultCopySetupParams;

    BitCalculatorDialog calc;
    calc.show();
    // Sends real key presses one by one, so the dialog reacts as it does to typing. 4660 is
    // 0x1234, which makes every hex digit of the result different and a misplaced one easy to
    // spot.
    QTest::keyClicks(calc.inputEdit, QStringLiteral("4660"));
    calc.shiftSpin->setValue(4);
    calc.countSpin->setValue(8);
    save(&calc, QStringLiteral("TForm68.png"));
}
