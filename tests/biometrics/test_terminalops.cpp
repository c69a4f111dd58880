// The operations of a terminal row's menu, the full synchronisation of a terminal and the
// per-person synchronisation, as the page and the card start them, against the simulator.
#include "terminalfixture.h"
#include "terminaltestsupport.h"
#include "support/qstringprint.h"

#include "biometrics/ui/terminaloperations.h"
#include "biometrics/ui/terminalrunnerwindow.h"
#include "mainwindow/ui/xmlviewerdialog.h"
#include "platform/dialogs/messages.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using namespace terminaltest;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

// Drives the terminal menu operations, the full synchronisation and the per-person synchronisation
// through their entry functions and checks the message shown, the commands sent and the contents
// of the simulated terminals. MessageScript answers and records the messages, so an answer is set
// before the call that asks. A successful synchronisation leaves its runner window open, and
// RunnerCloser presses the close button from a timer while the call under test is still running.
// The suite shares one page widget, created after the base fixture is set up and deleted before it
// is torn down.
const TerminalFamily& hik() { return TerminalFamily::hikvision(); }

// A page grid row of the fixture's terminals.
QStringList gridRow(const QString& name, const QString& ip, const QString& port, const QString& kind)
{
    // The cells carry no names, so their order is part of the test data. Address and port appear
    // twice, at indexes 3 and 4 and again at 14 and 16; the kind is at 15.
    return {QString(), name, QStringLiteral("FT-710"), ip, port, QStringLiteral("[00:11:AA:BB:CC:01] Проходная"),
            QStringLiteral("admin"), QStringLiteral("12345"), QStringLiteral("0"), QStringLiteral("SN-0001"),
            QStringLiteral("V3.2.30"), QStringLiteral("1.0"), QStringLiteral("01.12.2026 10:00:00"),
            QStringLiteral("02.12.2026 11:30:00"), ip, kind, port};
}

// The module page the operations start from, as in the program: the runner window becomes its
// child on first use and goes with it at the end of the suite.
QWidget* g_page = nullptr;

// Presses "Закрыть" of the runner once its run has ended with the window open; remembers the log.
struct RunnerCloser {
    QTimer timer;
    QStringList log;
    int closed = 0;
    // The handler captures this without a context object; that holds because the timer is a member
    // and dies with the struct.
    RunnerCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            TerminalRunnerWindow* w = TerminalRunnerWindow::instance(hik(), g_page);
            if (w->isVisible() && w->closeButton->isEnabled()) {
                // Copied before the click, so the log does not depend on what closing does to the
                // window.
                log = w->logView->toPlainText().split(QLatin1Char('\n'));
                ++closed;
                w->closeButton->click();
            }
        });
        timer.start(5);
    }
};

// An incomplete type is enough, as it only serves as a template argument that gives this suite its
// own instantiation of the fixture, with separate static members.
struct OpsTag;
class TerminalOpsTest : public TerminalSimTest<OpsTag> {
protected:
    // Static functions are not virtual, so this one hides the base version and has to call it by
    // name before adding the page.
    static void SetUpTestSuite()
    {
        TerminalSimTest::SetUpTestSuite();
        g_page = new QWidget;
    }
    // Runs in the reverse order: deleting the page also destroys the runner window that became its
    // child, before the base fixture goes.
    static void TearDownTestSuite()
    {
        delete g_page;
        g_page = nullptr;
        TerminalSimTest::TearDownTestSuite();
    }
    static QWidget* page() { return g_page; }
};

} // namespace

// A plain TEST without the simulator: the information text is built from the row alone, so a null
// parent is enough.
TEST(TerminalOpsTexts, DeviceInformation)
{
    QStringList row = gridRow("Вход", "10.0.0.21", "80", "2");
    EXPECT_EQ(TerminalInfoText(row), QStringLiteral("Серийный №: SN-0001\r\nВерсия ПО: V3.2.30\r\nВерсия оборудования: 1.0\r\n"
                                                    "Время добавления: 01.12.2026 10:00:00\r\nВремя изменения: 02.12.2026 11:30:00\r\n"
                                                    "Возможности распознавания: Лицо"));
    // Kind 2 above means face and 1 means fingerprint; the other values, here 0, an empty cell and
    // a non-number, fall back to both.
    for (const auto& [kind, text] : {std::pair{"1", "Отпечаток пальца"}, std::pair{"0", "Отпечаток пальца + Лицо"},
                                     std::pair{"", "Отпечаток пальца + Лицо"}, std::pair{"x", "Отпечаток пальца + Лицо"}})
        EXPECT_EQ(TerminalKindText(QString::fromUtf8(kind)), QString::fromUtf8(text));
    MessageScript script;
    RunTerminalOperation(nullptr, hik(), row, TerminalOperation::Info);
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_TRUE(script.records()[0].text.endsWith(QStringLiteral("Лицо")));
    RunTerminalOperation(nullptr, hik(), {}, TerminalOperation::Info); // no row selected
    EXPECT_EQ(script.records().size(), 1u);
}

TEST_F(TerminalOpsTest, ClearAllAsksAndReports)
{
    MessageScript script;
    const QStringList fingerOnly = gridRow("Вход А", kIp1, "80", "1");
    script.answer(Button::No);
    RunTerminalOperation(page(), hik(), fingerOnly, TerminalOperation::ClearAll);
    EXPECT_EQ(script.records().back().text, QStringLiteral("Вы действительно хотите удалить все данные с терминала \"Вход А\""));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Удалить все данные"));
    EXPECT_TRUE(sent().isEmpty());

    // One card, one photo and one fingerprint. The photo is there to show that it survives,
    // because a terminal of kind 1 is sent no clearface.
    s->terminals->setStores(kIp1, 80, serversim::TerminalStores{{{"5", "1"}}, {{"1", "J"}}, {{"1", {{1, "T"}}}}, 0});
    script.answer(Button::Yes);
    RunTerminalOperation(page(), hik(), fingerOnly, TerminalOperation::ClearAll);
    EXPECT_EQ(sent(), (QStringList{"clearfinger", "clearcard"}));
    EXPECT_EQ(script.lastText(), QStringLiteral("Данные успешно удалены"));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Выполнено"));
    EXPECT_EQ(s->terminals->stores(kIp1, 80).faces.size(), 1);
    EXPECT_TRUE(s->terminals->stores(kIp1, 80).fingers.isEmpty());
}

TEST_F(TerminalOpsTest, ClockRestartAndCapabilities)
{
    // No case here waits out a time limit, so the limits run in real seconds: the first time
    // request of a loaded machine (a sanitizer build) can take over the fast second's 1 s.
    vessar::session::TaskTiming timing = fastTiming();
    timing.msPerSecond = 1000;
    vessar::session::SetTaskTiming(timing); // the fixture's end puts the defaults back
    MessageScript script;
    const QStringList row = gridRow("Вход А", kIp1, "80", "0");
    RunTerminalOperation(page(), hik(), row, TerminalOperation::GetTime);
    EXPECT_TRUE(QDateTime::fromString(script.lastText(), "yyyy-MM-dd HH:mm:ss").isValid()) << script.lastText().toStdString();
    RunTerminalOperation(page(), hik(), row, TerminalOperation::SetTime);
    EXPECT_EQ(script.lastText(), QStringLiteral("Команда отправлена"));

    script.answer(Button::No);
    RunTerminalOperation(page(), hik(), row, TerminalOperation::Restart);
    EXPECT_EQ(s->terminals->stores(kIp1, 80).restarts, 0);
    script.answer(Button::Yes);
    RunTerminalOperation(page(), hik(), row, TerminalOperation::Restart);
    EXPECT_EQ(s->terminals->stores(kIp1, 80).restarts, 1);
    EXPECT_EQ(script.lastText(), QStringLiteral("Команда отправлена"));

    RunTerminalOperation(page(), hik(), row, TerminalOperation::Capabilities);
    auto* viewer = vessar::mainwindow::XmlViewerDialog::instance();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->textView->toPlainText().contains(QStringLiteral("3000")));
    // Works on a copy; adding it back under the same address and port puts the changed terminal in
    // place of the old one.
    serversim::SimTerminal t = *s->terminals->terminal(kIp1, 80);
    t.maxCardNumber = 5000;
    s->terminals->addTerminal(t);
    RunTerminalOperation(page(), hik(), row, TerminalOperation::Capabilities);
    EXPECT_TRUE(viewer->textView->toPlainText().contains(QStringLiteral("5000")));
    viewer->close();

    // A failure reaches the operator as the runner's error.
    s->terminals->setReachable(kIp1, 80, false);
    RunTerminalOperation(page(), hik(), row, TerminalOperation::GetTime);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("lib_error")));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка"));
    // An empty address is reported by its own message instead of a connection error.
    RunTerminalOperation(page(), hik(), gridRow("Пустой", "", "80", "0"), TerminalOperation::SetTime);
    EXPECT_EQ(script.lastText(), QStringLiteral("Пустой IP-адрес"));
}

TEST_F(TerminalOpsTest, FullSyncOfTheSelectedTerminal)
{
    MessageScript script;
    const QStringList row = gridRow("Вход А", kIp1, "80", "0");
    // The fourth argument marks unsaved changes; the refusal comes without a question, so no
    // answer is prepared for it.
    RunTerminalFullSync(page(), hik(), row, true, &s_fx->main);
    EXPECT_EQ(script.lastText(), QStringLiteral("Необходимо сохранить изменения перед началом синхронизации"));
    script.answer(Button::No);
    RunTerminalFullSync(page(), hik(), row, false, &s_fx->main);
    EXPECT_EQ(script.lastText(), QStringLiteral("Вы действительно хотите выполнить полную синхронизацию с терминалом \"Вход А\""));
    EXPECT_TRUE(sent().isEmpty());

    // Has to exist before the successful run, because the window then stays open until its close
    // button is pressed.
    RunnerCloser closer;
    script.answer(Button::Yes);
    RunTerminalFullSync(page(), hik(), row, false, &s_fx->main);
    EXPECT_EQ(closer.closed, 1);
    EXPECT_TRUE(closer.log.last().endsWith(QStringLiteral("] Синхронизация завершена")));
    // Three cards for two persons: the first holds keys 101 and 102, the second holds 201.
    EXPECT_EQ(s->terminals->stores(kIp1, 80).cards.size(), 3);
    // The expected controller id matches the bracketed part of the row's controller cell with the
    // colons removed.
    EXPECT_EQ(s->sim->requestsOf("hikvision").last().value("param2").toString(), kCtrl1);

    // A capacity below the persons to load is refused with the runner's error.
    serversim::SimTerminal t = *s->terminals->terminal(kIp1, 80);
    // Two persons are to be loaded, so a limit of 1 is too small and stops the run.
    t.maxCardNumber = 1;
    s->terminals->addTerminal(t);
    script.answer(Button::Yes);
    RunTerminalFullSync(page(), hik(), row, false, &s_fx->main);
    EXPECT_EQ(script.lastText(), QStringLiteral("Емкость терминала (1) меньше количества ключей предназначенных для загрузки (2)"));
}

// One input is changed step by step, so that each call gets past the check that stopped the call
// before it.
TEST_F(TerminalOpsTest, PersonSynchronisation)
{
    MessageScript script;
    PersonSyncInput p{kPerson2, false, false, true, true};
    SyncPersonWithTerminals(page(), hik(), p, &s_fx->main); // module off: nothing
    EXPECT_TRUE(script.records().empty());
    p.moduleOn = true;
    p.faceUnsaved = true;
    SyncPersonWithTerminals(page(), hik(), p, &s_fx->main);
    EXPECT_EQ(script.lastText(), QStringLiteral("Необходимо сохранить изменения перед началом синхронизации"));
    p.faceUnsaved = false;
    p.personId = QStringLiteral("1000000000077");
    SyncPersonWithTerminals(page(), hik(), p, &s_fx->main);
    EXPECT_EQ(script.lastText(), QStringLiteral("Отсутствуют данные для синхронизации"));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Синхронизация"));

    RunnerCloser closer;
    p.personId = kPerson2;
    SyncPersonWithTerminals(page(), hik(), p, &s_fx->main);
    // Fatal on failure: without a closed window the log is empty, and last() must not be called on
    // an empty list.
    ASSERT_EQ(closer.closed, 1);
    EXPECT_TRUE(closer.log.last().endsWith(QStringLiteral("] Синхронизация выполнена")));
    EXPECT_EQ(s->terminals->stores(kIp1, 80).cards.value("201"), kPerson2);
    EXPECT_EQ(s->terminals->stores(kIp2, 8000).cards.value("201"), kPerson2);
    EXPECT_EQ(s->terminals->stores(kIp2, 8000).faces.size(), 1);
    EXPECT_EQ(s->terminals->stores(kIp1, 80).fingers.value(kPerson2).size(), 1);
}

TEST_F(TerminalOpsTest, MenuItemsCarryTheirNames)
{
    MessageScript script;
    QWidget host;
    // The menu takes a function that returns the row, not a row fixed when the menu is built.
    QMenu* menu = BuildTerminalMenu(&host, hik(), [] { return gridRow("Вход А", kIp1, "80", "0"); });
    EXPECT_EQ(menu->objectName(), QStringLiteral("PopupMenu13"));
    for (const char* name : {"N73", "N74", "N78", "N82", "N80", "N76"})
        EXPECT_NE(menu->findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;
    menu->findChild<QAction*>("N73")->trigger();
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Серийный №: SN-0001")));
}
