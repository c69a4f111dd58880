// The Tank page 9, its add and edit dialog TForm90, the terminal menu PopupMenu18 and the card's
// "Tank" tab: the family's own rules (IP-and-port duplicates, an empty login sent as an empty
// "user", no serial comparison, port 80, no library load, the disabled clock item), against the
// simulator's Tank side; screenshots of page, dialog, runner and tab when asked for.
#include "test_hikvisionpage_suite.h"
#include "tankfixture.h"
#include "support/qstringprint.h"

#include "biometrics/tanksync.h"
#include "biometrics/terminalrunnerbase.h"
#include "biometrics/ui/tankpage.h"
#include "biometrics/ui/terminaldialog.h"
#include "biometrics/ui/terminaloperations.h"
#include "biometrics/ui/terminalrunnerwindow.h"
#include "biometrics/terminaltaskwait.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "serversim/serversim.h"
#include "serversim/tank_behaviour.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using vessar::integration::ModulePage;
using vessar::ui::MessageScript;

namespace {

// Tests the Tank family at three levels: plain functions over rows and drafts, the dialog talking
// to a simulated server, and the whole page with its save into two databases. The code under test
// is shared between terminal families, and the TerminalFamily or page specification passed in
// selects the Tank rules. TankSuite prepares the databases, the logged-in simulator and one Tank
// terminal behind it. Messages are captured by MessageScript, so an empty record list means that
// nothing was refused. The constant is both the pager tab and the index into panel.pages.
constexpr int kTank = static_cast<int>(ModulePage::Tank);
// A controller caption is its id with colons in square brackets, then its name. It corresponds to
// the controller 0011AABBCCDD that SetUp adds.
const QString kDoor = QStringLiteral("[00:11:AA:BB:CC:DD] Дверь");

// Builds a row as if it had been loaded from the database. Password, model and direction stay
// empty, so tests that need them fill them in afterwards.
TerminalRow tankRow(const QString& name, const QString& ip, const QString& port, const QString& controller = kDoor)
{
    // Created at full length with empty strings, because the columns are assigned by index and not
    // appended.
    QStringList c(TerminalColumnCount);
    c[TerminalColumn::Name] = name;
    c[TerminalColumn::Ip] = ip;
    c[TerminalColumn::Port] = port;
    c[TerminalColumn::Controller] = controller;
    // Differs from the serial TK-NEW of the simulated terminal, so that an edit meets another
    // device.
    c[TerminalColumn::Serial] = QStringLiteral("TK-OLD");
    c[TerminalColumn::Firmware] = QStringLiteral("2.4.1");
    c[TerminalColumn::Hardware] = QStringLiteral("1.0");
    c[TerminalColumn::Added] = QStringLiteral("01.12.2026 10:00:00");
    c[TerminalColumn::Changed] = QStringLiteral("02.12.2026 11:00:00");
    c[TerminalColumn::Kind] = QStringLiteral("2");
    return {RowState::Stored, c};
}

class TankSuite : public hikvisiontest::HikvisionSuite {
protected:
    // The order counts: the tables and controllers first, then the server, and then the Tank
    // behaviour, which is built on the running server.
    void SetUp() override
    {
        HikvisionSuite::SetUp();
        // The flag picks the database: the terminal list lives in the main one, the faces in the
        // image one. Dropping both makes the save create them anew, which the page test then
        // checks.
        for (auto [image, table] : {std::pair{false, "TANK_BIO_DVS"}, std::pair{true, "TANK_FACES"}}) {
            auto& db = image ? Image() : Main();
            // Looked up first, because dropping a table that does not exist is an error. Firebird
            // keeps unquoted names in upper case, so the names are given that way.
            if (db.scalar(QStringLiteral("select count(*) from RDB$RELATIONS WHERE RDB$RELATION_NAME=:t"),
                          {{QStringLiteral("t"), QLatin1String(table)}})
                    .toInt() > 0)
                db.exec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
        }
        AddController(QStringLiteral("0011AABBCCDD"), QStringLiteral("Дверь"));
        AddController(QStringLiteral("0011AABBCCEE"), QStringLiteral("Ворота"));
        sim = linktest::startLoggedIn();
        tank = std::make_unique<serversim::TankBehaviour>(*sim);
        serversim::SimTerminal t;
        t.ip = QStringLiteral("10.0.0.31");
        // The simulated terminal has no login, matching the empty "user" that the dialog sends.
        t.login.clear();
        t.serial = QStringLiteral("TK-NEW");
        tank->addTerminal(t);
        // Shortens the shared task timing for the tests; TearDown puts the default timing back so
        // that other suites are not affected.
        vessar::session::SetTaskTiming(terminaltest::fastTiming());
    }
    void TearDown() override
    {
        // The behaviour was built on *sim, so it is destroyed while the server still exists.
        tank.reset();
        sim->stop();
        vessar::session::SetTaskTiming(vessar::session::TaskTiming{});
        linktest::resetLink();
    }
    // Confirms and waits for the status reply. onConfirm returns while the request is still
    // running, and qWaitFor keeps processing events so that the reply can arrive; the wait gives
    // up after ten seconds.
    static void confirm(TerminalDialog& d)
    {
        d.onConfirm();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.statusWait->isRunning(); }, 10000));
    }
    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<serversim::TankBehaviour> tank;
};

} // namespace

// Needs no server or database: the draft check and the request text are plain functions of their
// arguments.
TEST(TankDialogRules, DuplicatesByIpAndPortAndAnOptionalLogin)
{
    const QVector<TerminalRow> rows{tankRow(QStringLiteral("Вход"), QStringLiteral("10.0.0.31"), QStringLiteral("80"))};
    struct Case {
        QString ip;
        int port;
        QString login;
        QString password;
        QString refusal; // empty: accepted
    };
    const QList<Case> cases{
        {"10.0.0.31", 8080, "", "12345", ""},
        {"10.0.0.31", 80, "admin", "12345", "Терминал с указанным IP-адресом и портом уже был добавлен ранее"},
        {"10.0.0.32", 80, "", "", "Укажите пароль для подключения к терминалу"},
    };
    for (const Case& c : cases) {
        TerminalDraft d{QStringLiteral("Новый"), c.ip, c.port, c.login, c.password, QStringLiteral("[00:11:AA:BB:CC:EE] Ворота")};
        // The draft takes this rule from the family. Left at its default, as in the Hikvision
        // draft below, an empty login is refused.
        d.loginRequired = TerminalFamily::tank().loginRequired;
        // The -1 says that no listed row is being edited, so the draft is compared as a new
        // terminal.
        const auto refusal = CheckTerminalDraft(d, rows, -1);
        EXPECT_EQ(refusal ? refusal->message : QString(), c.refusal) << c.ip.toStdString() << ":" << c.port;
    }
    // The empty login is the Tank family's own: Hikvision still asks for one.
    TerminalDraft hik{QStringLiteral("Новый"), QStringLiteral("10.0.0.32"), 80, QString(), QStringLiteral("1"), kDoor};
    EXPECT_EQ(CheckTerminalDraft(hik, {}, -1)->message, QStringLiteral("Укажите логин для подключения к терминалу"));

    // The address, port and login are trimmed, so a login of one space becomes an empty "user".
    // The password is sent in Base64, 12345 giving MTIzNDU=, and the port goes as a string. The
    // exact comparison also fixes the order of the fields.
    EXPECT_EQ(TerminalStatusRequest(TerminalFamily::tank(), QStringLiteral(" 10.0.0.31 "), QStringLiteral("80 "), QStringLiteral(" "),
                                    QStringLiteral("12345"), QStringLiteral("K")),
              QStringLiteral("{\"command\":\"tank\",\"param1\":\"getdvsstatus\",\"ip\":\"10.0.0.31\",\"port\":\"80\","
                             "\"user\":\"\",\"password\":\"MTIzNDU=\",\"accesskey\":\"K\"}"));
}

TEST(TankMenu, ItemsInfoAndTheClockItemThatCannotBeChosen)
{
    QWidget parent;
    // The callback returns an empty list, so the menu is built and its items are enabled with no
    // row data at hand.
    QMenu* menu = BuildTerminalMenu(&parent, TerminalFamily::tank(), [] { return QStringList(); });
    EXPECT_EQ(menu->objectName(), QStringLiteral("PopupMenu18"));
    for (const char* name : {"MenuItem1", "MenuItem22", "N93", "MenuItem25", "MenuItem27"}) {
        auto* a = menu->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("N93"))->text(), QStringLiteral("Расширенная информация об устройстве"));
    // The item is found by its caption, and the count guards the loop: if no caption matched, the
    // check inside would never run and the test would pass for nothing.
    int setTime = 0;
    for (QAction* a : menu->findChildren<QAction*>())
        if (a->text() == QStringLiteral("Установить дату и время сервера")) {
            ++setTime;
            EXPECT_FALSE(a->isEnabled());
        }
    EXPECT_EQ(setTime, 1);
    // The Tank text lists serial, versions and times. The row also has a name, an address and a
    // kind, and none of them appears.
    EXPECT_EQ(TerminalInfoText(tankRow(QStringLiteral("Вход"), QStringLiteral("10.0.0.31"), QStringLiteral("80")).cells,
                               TerminalFamily::tank().recognitionInfo),
              QStringLiteral("Серийный №: TK-OLD\r\nВерсия ПО: 2.4.1\r\nВерсия оборудования: 1.0\r\n"
                             "Время добавления: 01.12.2026 10:00:00\r\nВремя изменения: 02.12.2026 11:00:00"));
}

TEST_F(TankSuite, DialogAcceptsAnEmptyLoginAndAnotherSerial)
{
    MessageScript script;
    TerminalDialog d(TerminalFamily::tank());
    EXPECT_EQ(d.objectName(), QStringLiteral("TForm90"));
    d.editMode = 0;
    // No rows and no edited index. The last argument is the number shown in the suggested name,
    // here "Tank #1".
    d.prepare({}, -1, 1);
    EXPECT_EQ(d.nameEdit->text(), QStringLiteral("Терминал Tank #1"));
    EXPECT_EQ(d.portSpin->value(), 80);
    // The spin box cannot go below 80, the port a new Tank terminal starts with.
    EXPECT_EQ(d.portSpin->minimum(), 80);
    EXPECT_TRUE(d.loginEdit->text().isEmpty());
    d.ipEdit->setText(QStringLiteral("10.0.0.31"));
    d.passwordEdit->setText(QStringLiteral("12345"));
    confirm(d);
    // An accepted confirm says nothing, so a recorded message would be a refusal; its text is
    // printed when the check fails.
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    // The last "tank" request is the status query sent by this confirm. The login travels under
    // "user", and there must be no "login" key.
    const QJsonObject sent = sim->requestsOf(QStringLiteral("tank")).last();
    EXPECT_EQ(sent.value("user").toString(), QString());
    EXPECT_FALSE(sent.contains(QStringLiteral("login")));

    // Edit: a port that is not a number reads 8090; another device serial is accepted.
    QVector<TerminalRow> rows{tankRow(QStringLiteral("Вход"), QStringLiteral("10.0.0.31"), QStringLiteral("abc"))};
    // tankRow leaves the password empty, and the draft check would refuse that before a request
    // was sent.
    rows[0].cells[TerminalColumn::Password] = QStringLiteral("12345");
    TerminalDialog e(TerminalFamily::tank());
    e.editMode = 1;
    e.prepare(rows, 0, 2);
    EXPECT_EQ(e.portSpin->value(), 8090);
    // Back to the port at which the first dialog reached the simulated terminal; 8090 came from
    // the unreadable text.
    e.portSpin->setValue(80);
    confirm(e);
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    EXPECT_EQ(e.result(), int(QDialog::Accepted));
    // The row says TK-OLD and the device answers TK-NEW. The dialog takes over the device's serial
    // without a message.
    EXPECT_EQ(e.identity.serial, QStringLiteral("TK-NEW"));
}

TEST_F(TankSuite, PageNineSwitchesWithoutTheServerAndSavesTheTankTables)
{
    MessageScript script;
    // The page specification is registered before the panel is built, and TerminalPage::of then
    // finds the page in that panel.
    TerminalPage::Register(TankPageSpec());
    vessar::integration::ModulesSectionPanel panel;
    panel.OpenSection();
    panel.pager->setCurrentIndex(kTank);
    TerminalPage* page = TerminalPage::of(panel, ModulePage::Tank);
    ASSERT_TRUE(page);
    auto& p = panel.pages[kTank];
    EXPECT_EQ(p.grid->objectName(), QStringLiteral("AdvStringGrid39"));
    EXPECT_NE(p.grid->ColumnSortType(0), vessar::ui::SortType::None);
    EXPECT_EQ(p.deleteButton->objectName(), QStringLiteral("AdvGlowButton11"));
    EXPECT_EQ(page->menu->objectName(), QStringLiteral("PopupMenu18"));
    // Adding is blocked while the module switch is off; the click below enables it.
    EXPECT_FALSE(p.addButton->isEnabled());
    // Clears earlier traffic, so the empty request list further down speaks for the click on the
    // switch alone.
    sim->clearRequests();
    p.switchBox->click();
    EXPECT_TRUE(p.addButton->isEnabled());
    EXPECT_TRUE(p.syncButton->isEnabled());
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("tank")).isEmpty()); // no library to load

    // Replaces the modal dialog. It fills in the identity that a status reply would bring and
    // returns Accepted without onConfirm, so adding the row needs no server.
    page->runDialog = [](QDialog* d) {
        auto* dialog = static_cast<TerminalDialog*>(d);
        dialog->ipEdit->setText(QStringLiteral("10.0.0.31"));
        dialog->identity = {QStringLiteral("TK-1"), QStringLiteral("TK-F2"), QStringLiteral("2.4.1"), QStringLiteral("1.0"),
                            QStringLiteral("2")};
        return int(QDialog::Accepted);
    };
    page->onAddTerminal();
    // Puts unreadable text into the port cell. The save turns it into 80, unlike the edit dialog,
    // which shows 8090 for such a cell.
    page->grid->SetCells(TerminalColumn::Port, 1, QStringLiteral("x"));
    ASSERT_TRUE(page->save());
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
    EXPECT_EQ(Main().scalar(QStringLiteral("SELECT port FROM TANK_BIO_DVS")).toInt(), 80);
    EXPECT_EQ(Main().scalar(QStringLiteral("SELECT act FROM fb_min WHERE name='tank'")).toInt(), 1);
    // SetUp dropped this table, so finding it here proves that the save created it in the image
    // database, even though no face was stored by the test.
    EXPECT_EQ(Image().scalar(QStringLiteral("select count(*) from RDB$RELATIONS WHERE RDB$RELATION_NAME='TANK_FACES'")).toInt(), 1);
    EXPECT_EQ(Main().scalar(QStringLiteral("select count(*) from RDB$INDICES WHERE RDB$INDEX_NAME='TANK_BIO_DVS_IDX1'")).toInt(), 1);
    EXPECT_TRUE(vessar::session::state().workstation().ModuleTank);
}

// The page, TForm90 and the card's tab as they open on saved rows; their pictures on the side when
// VESSAR_SCREENSHOT_DIR is set.
TEST_F(TankSuite, PageDialogAndCardTabOpen)
{
    // An empty value is normal: the windows are still shown and checked, and no picture is
    // written.
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    MessageScript script;
    auto save = [&](QWidget* w, const QString& name) {
        w->show();
        // Lets the widget finish its layout and painting before it is grabbed.
        QApplication::processEvents();
        if (!dir.isEmpty() && QDir().mkpath(dir)) {
            EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name));
        }
    };
    TerminalPageSave first;
    first.moduleOn = true;
    first.now = QDateTime::currentDateTime();
    // Completes tankRow with the model, password and direction that it leaves empty.
    auto cells = [](const QString& name, const QString& ip, const QString& port, const QString& controller) {
        QStringList c = tankRow(name, ip, port, controller).cells;
        c[TerminalColumn::Model] = QStringLiteral("TK-F2");
        c[TerminalColumn::Password] = QStringLiteral("12345");
        c[TerminalColumn::Direction] = QStringLiteral("0");
        return c;
    };
    // The first two terminals share an address and differ in port, which the Tank duplicate rule
    // allows. All are marked New so that the save inserts them.
    first.rows = {{RowState::New, cells(QStringLiteral("Tank вход"), QStringLiteral("10.0.0.31"), QStringLiteral("80"), kDoor)},
                  {RowState::New, cells(QStringLiteral("Tank выход"), QStringLiteral("10.0.0.31"), QStringLiteral("8080"), kDoor)},
                  {RowState::New, cells(QStringLiteral("Tank ворота"), QStringLiteral("10.0.0.33"), QStringLiteral("80"),
                                        QStringLiteral("[00:11:AA:BB:CC:EE] Ворота"))}};
    // Has to come before the panel is opened: the rows go straight into the databases, and the
    // page then shows them as loaded ones.
    SaveTerminalPage(TerminalFamily::tank(), Main(), Image(), first);
    vessar::session::state().workstation().ModuleTank = true;

    TerminalPage::Register(TankPageSpec());
    vessar::integration::ModulesSectionPanel panel;
    panel.resize(1100, 520);
    panel.OpenSection();
    panel.pager->setCurrentIndex(kTank);
    TerminalPage* page = TerminalPage::of(panel, ModulePage::Tank);
    // Marks a row as changed without editing it, so that the picture shows this state too.
    page->setRowState(2, RowState::Changed);
    save(&panel, QStringLiteral("tank_page.png"));

    TerminalDialog dialog(TerminalFamily::tank());
    dialog.editMode = 0;
    dialog.prepare(page->rows(), -1, page->grid->RowCount());
    dialog.passwordEdit->setText(QStringLiteral("12345"));
    save(&dialog, QStringLiteral("tank_tform90.png"));

    QWidget cardPage;
    cardPage.resize(900, 520);
    // A plain widget serves as the card page, so the tab is tested without opening a real card.
    TerminalCardTab* tab = TerminalCardTab::ofPage(&cardPage, TankCardTabSpec());
    tab->load(QStringLiteral("1700000001001"));
    EXPECT_EQ(tab->faceView->objectName(), QStringLiteral("ImageEnView8"));
    EXPECT_EQ(tab->syncButton->objectName(), QStringLiteral("AdvGlowButton133"));
    // The Tank tab has no terminal button, so the pointer must stay null.
    EXPECT_FALSE(tab->terminalButton);
    // The simulator's demo picture fills the face view without a camera or a file.
    tab->takeFace(QImage::fromData(serversim::TerminalBehaviour::DemoJpeg()));
    tab->faceAccess->setChecked(true);
    save(&cardPage, QStringLiteral("tank_card_tab.png"));
}
