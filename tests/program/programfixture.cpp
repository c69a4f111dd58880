#include "programfixture.h"
#include "wholetexts.h"

#include "accounts/operatoraccounts.h"
#include "app/modules.h"
#include "biometrics/hikvisionterminals.h"
#include "biometrics/passportprovider.h"
#include "biometrics/terminalfamily.h"
#include "devices/networksearch.h"
#include "app/programstart.h"
#include "keys/ui/keycard.h"
#include "keys/ui/keysectionpanel.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "monitoring/eventsounds.h"
#include "platform/db/db.h"
#include "platform/media/recordingsoundplayer.h"
#include "platform/report/preparedreport.h"
#include "platform/report/ui/reportpreview.h"
#include "platform/ui/grid.h"
#include "session/clientconfig.h"
#include "session/dbconnections.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"
#include "session/taskrunner.h"
#include "session/workerwait.h"
#include "platform/ui/tabbars.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace wholeprogram {

namespace {

// The demo data and, for this program: an operator of type 2 and one of type 4, the fire-panel
// module, the fingerprint readers and two terminal modules switched on (Hikvision and Dahua are
// switched on by their pages), a deleted person of a department that is no
// more, the second stream button's camera, and eight further person properties.
const char* kProgramSql = R"SQL(
INSERT INTO FB_UZP (U_LOGIN, U_PASS, U_TYPE, U_SET, U_SET2, U_SET3, U_KEY, U_DLIST, U_DVSR, U_FAV)
  VALUES ('clerk', '34776981FA47AA6CF3F2915D11BAE051', 2, '', '', '', '', '', NULL, NULL);
INSERT INTO FB_UZP (U_LOGIN, U_PASS, U_TYPE, U_SET, U_SET2, U_SET3, U_KEY, U_DLIST, U_DVSR, U_FAV)
  VALUES ('reporter', '966557F07150738F32F0137895083C43', 4, '', '', '', '', '', NULL, NULL);
UPDATE FB_MIN SET ACT=1 WHERE NAME IN ('unitronik496', 'smartec', 'uface', 'tank');
INSERT INTO FB_CMS (CAM, DVS, URL) VALUES (1, '', 'rtsp://127.0.0.1:8554/demo');
INSERT INTO FB_IPC (ID, URL) VALUES (2, 'rtsp://127.0.0.1:8554/gate');
INSERT INTO FB_USR_DEL (ID, TABNUM, FNAME, LNAME, SNAME, DOLZ, PODR, DOLZTXT, PODRTXT, GUEST, PHT, DELDATE, DELAUTHOR, CREATE_DATE)
  VALUES (1700000009004, '0904', _UTF8 'Павел', _UTF8 'Зуев', _UTF8 'Олегович', 1690000000101, 1690000000999,
          _UTF8 'Генеральный директор', _UTF8 'Склад готовой продукции', 0, 0, CURRENT_DATE - 5, 'admin', CURRENT_DATE - 400);
COMMIT;
)SQL";

// The demo data of single sections (report schedules, passes of a month, deviation documents), as
// the demo loads it.
QString demoSectionData()
{
    QString sql;
    for (const char* file : {"demo.d/20-report-schedules.sql", "demo.d/30-report-passes.sql", "demo.d/40-deviation-docs.sql"})
        sql += QLatin1Char('\n') + testsupport::readSchemaFile(QString::fromLatin1(file));
    return sql;
}

} // namespace

Program* g_program = nullptr;

Program::Program()
    : dbs{true, QString::fromUtf8(kProgramSql) + QString::fromUtf8(testsupport::kFurtherPersonColumnsSql) + demoSectionData()}
{
    demoDay = mainValue(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
    if (!demoDay.isValid())
        ADD_FAILURE() << "the database server's date could not be read";
    serversim::Options o;
    o.dbLocation = dbs.location();
    o.dbPassword = testsupport::fbPassword();
    sim = std::make_unique<serversim::ServerSim>(o);
    QString error;
    if (!sim->start(&error))
        ADD_FAILURE() << "simulator did not start: " << error.toStdString();
    // The server's synchronisation status: the warehouse controller is behind on seven changes, so
    // "Статус синхронизации" lists it (and shows no "all synchronised" box) whenever its read comes.
    sim->setReply(QStringLiteral("syncrostat"),
                  serversim::Reply::ok(QStringLiteral("00003C1B2C03,0,7,0,5,Нет связи с контроллером")));
    // The controllers that wait to be added: one answering the broadcast search, one GSM and one
    // CAN controller, on ports of their own.
    controllers = std::make_unique<serversim::ControllerStandIns>(*sim);
    controllers->add({.id = QStringLiteral("00113A000077"), .kind = serversim::ControllerStandIns::Kind::Network});
    controllers->add({.id = QStringLiteral("00113AA00078"), .kind = serversim::ControllerStandIns::Kind::Gsm,
                      .listField2 = QStringLiteral("10.20.30.40"), .listField3 = QStringLiteral("12:00")});
    controllers->add({.id = QStringLiteral("00CA3B000079"), .kind = serversim::ControllerStandIns::Kind::Can,
                      .listField2 = QStringLiteral("2"), .listField3 = QStringLiteral("1")});
    // The server's Hikvision and Dahua terminals: the demo's, answering through the server.
    hikvision = std::make_unique<serversim::TerminalBehaviour>(*sim, dbs.mainParams(), dbs.imageParams());
    hikvision->addDemoTerminals();
    dahua = std::make_unique<serversim::DahuaBehaviour>(*sim, dbs.mainParams(), dbs.imageParams());
    dahua->addDemoTerminals();
    // The Uface and Tank modules are on from the start: their tables are made, as switching a
    // module on makes them.
    {
        vessar::db::Session main, image;
        main.open(dbs.mainParams());
        image.open(dbs.imageParams());
        for (const auto* family : {&vessar::biometrics::TerminalFamily::uface(), &vessar::biometrics::TerminalFamily::tank()})
            vessar::biometrics::CreateMissingTerminalTables(*family, main, image);
    }
    uface = std::make_unique<serversim::UfaceBehaviour>(*sim, dbs.mainParams(), dbs.imageParams());
    uface->addDemoTerminals();
    tank = std::make_unique<serversim::TankBehaviour>(*sim, dbs.mainParams(), dbs.imageParams());
    tank->addDemoTerminal();
    // The fire panel behind the server, with the demo's devices.
    unitronik = std::make_unique<serversim::UnitronikPanel>(*sim);
    // The broadcast search's twenty seconds pass in a few hundred milliseconds.
    vessar::devices::SetBroadcastTiming({.tickMs = 10, .nominalTickMs = 500});
    // The server's long tasks (backups, terminal commands) are sent at once and asked after every
    // hundredth of a second instead of every second; their time-outs keep their length.
    vessar::session::SetTaskTiming({.startDelayMs = 0, .tickMs = 10, .pollEveryTicks = 1, .msPerSecond = 1000});
    // The fingerprint readers answer through the simulated provider, the passport kits are the
    // stand-in provider.
    vessar::session::clientConfig().readerProvider = QStringLiteral(READERSIM_LIBRARY);
    qputenv("VESSAR_READERSIM_CONFIG", READERSIM_CONFIG);
    vessar::biometrics::SetPassportLibraryPath(vessar::biometrics::PassportKitKind::Reader, QStringLiteral(PASSPORTSIM_LIBRARY));
    vessar::biometrics::SetPassportLibraryPath(vessar::biometrics::PassportKitKind::Vision, QStringLiteral(PASSPORTSIM_LIBRARY));
    // No document scanner is attached: SANE loads no backend at all, so the machine's own scanners
    // (and the probes of every backend) stay out of the run.
    const QString saneDir = settings.filePath(QStringLiteral("sane"));
    QDir().mkpath(saneDir);
    QFile noBackends(saneDir + QStringLiteral("/dll.conf"));
    if (!noBackends.open(QIODevice::WriteOnly))
        qFatal("the SANE configuration of the test could not be written");
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(saneDir));
    // The settings folder and the single-instance lock of this run's own (test programs run side
    // by side, beside the operator's copy).
    settingsFolder = testsupport::UsePrivateProgramFolders(settings.path());
    // The database server and the client library of the test machine may differ: go on.
    script.onMessage = [](const vessar::ui::MessageRecord& r) {
        return r.caption.startsWith(QStringLiteral("ВНИМАНИЕ!")) ? Button::Yes : Button::None;
    };
    vessar::session::SetJsonRequestTimeoutMs(15000);
    // The event sounds play on a stand-in of the audio output (the test machine has none), from
    // a sound folder of their own.
    const QString programDir = settings.filePath(QStringLiteral("program"));
    QDir().mkpath(programDir + QStringLiteral("/sound"));
    for (const vessar::monitoring::EventSoundInfo& i : vessar::monitoring::EventSoundKinds()) {
        QFile f(programDir + QStringLiteral("/sound/") + QLatin1String(i.stem) + QStringLiteral(".mp3"));
        if (f.open(QIODevice::WriteOnly))
            f.write("ID3");
    }
    vessar::monitoring::EventSounds::instance().setProgramDir(programDir);
    vessar::monitoring::EventSounds::instance().setPlayer(std::make_shared<vessar::media::RecordingSoundPlayer>());
    vessar::app::RegisterModules();
}

Program::~Program()
{
    logout();
    controllers.reset();
    hikvision.reset();
    dahua.reset();
    uface.reset();
    tank.reset();
    unitronik.reset();
    sim.reset();
    vessar::session::SetJsonRequestTimeoutMs(5000);
    vessar::session::SetTaskTiming({});
}

vessar::app::StartupEnd Program::start(const Account& account, QString* status)
{
    logout();
    vessar::session::state().reset();
    // The client configuration and the settings folder come from the start-up; the server is the
    // simulator, on ports of its own.
    vessar::session::state().setSettingsDir(settingsFolder);
    vessar::session::state().setServerPort(sim->cmdPort());
    vessar::session::state().setEventPort(sim->eventPort());
    vessar::app::StartedWindows started;
    const vessar::app::StartupEnd end = testsupport::StartThroughTheLoginWindow(
        started, QString::fromUtf8(account.login), QString::fromUtf8(account.password), status);
    if (end == vessar::app::StartupEnd::Running) {
        window.reset(qobject_cast<MainWindow*>(started.mainWindow.release()));
        for (auto& w : started.others)
            startupWindows.push_back(std::move(w));
        started.others.clear();
        if (window)
            window->show();
    }
    return end;
}

MainWindow* Program::login(const Account& account)
{
    QString status;
    switch (start(account, &status)) {
    case vessar::app::StartupEnd::LoginEnded:
        ADD_FAILURE() << account.login << " was not logged in: " << status.toStdString();
        return nullptr;
    case vessar::app::StartupEnd::NoMainWindow:
        ADD_FAILURE() << "the main window was not made: " << script.lastText().toStdString();
        return nullptr;
    case vessar::app::StartupEnd::AnotherCopy:
        ADD_FAILURE() << "the start-up took this run for a second copy of the program";
        return nullptr;
    case vessar::app::StartupEnd::Running:
        break;
    }
    if (!window)
        ADD_FAILURE() << "the start-up made no main window of the program";
    return window.get();
}

void Program::logout()
{
    if (window) {
        window->shutDown();
        window.reset();
    }
    startupWindows.clear();
    vessar::session::CloseMainConnections();
}

int Program::journalRows(const QString& login, const QString& text)
{
    return mainValue(QStringLiteral("SELECT count(*) FROM fb_syl WHERE UPPER(usr)=UPPER(:u) AND evnt=:e"),
                     {{QStringLiteral("u"), login}, {QStringLiteral("e"), text}})
        .toInt();
}

QVariant Program::mainValue(const QString& sql, const vessar::db::Params& params)
{
    vessar::db::Session db;
    db.open(dbs.mainParams());
    return db.scalar(sql, params);
}


bool insideScreen(const QWidget* w)
{
    const QScreen* screen = w->screen();
    return screen && screen->availableGeometry().contains(w->frameGeometry());
}

namespace {

// Runs `act` with the window once the program takes the operator's input again (no wait of the
// program runs; at most ten seconds after `held` started), or with nullptr once the window is gone.
void onOperatorsTurn(const QPointer<QWidget>& window, const QElapsedTimer& held, const std::function<void(QWidget*)>& act)
{
    if (window && vessar::session::WaitingWithEvents() && held.elapsed() < 10000) {
        QTimer::singleShot(5, qApp, [window, held, act] { onOperatorsTurn(window, held, act); });
        return;
    }
    act(window);
}

} // namespace

bool expectWindow(const std::function<void()>& trigger, const QString& expected,
                  const std::function<void(QWidget*)>& inside, QString* unexpected)
{
    bool seen = false;
    bool busy = false;
    QElapsedTimer clock;
    clock.start();
    auto closeIt = [](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    };
    auto found = [&](QWidget* w) {
        // Every window opens inside the screen's available area.
        if (w && w->isWindow()) {
            const QRect frame = w->frameGeometry();
            EXPECT_TRUE(insideScreen(w)) << expected.toStdString() << " opens at " << frame.x() << "," << frame.y() << " "
                                         << frame.width() << "x" << frame.height();
        }
        return w;
    };
    auto lookup = [&]() -> QWidget* {
        if (QWidget* m = QApplication::activeModalWidget(); m && m->objectName() == expected)
            return found(m);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == expected && top->isVisible())
                return found(top);
        return nullptr;
    };
    bool handled = false;
    auto handle = [&](QWidget* w) {
        busy = true;
        expectWholeTexts(w);
        if (inside)
            inside(w);
        busy = false;
        // A window that ended itself (its OK taken inside) keeps its result.
        if (w->isVisible())
            closeIt(w);
        handled = true;
    };
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (busy)
            return;
        if (!seen) {
            if (QWidget* w = lookup()) {
                seen = true;
                busy = true;
                // `inside` runs from the window's own loop, not from this timer: timers started
                // while a timer is handled (a list the window fills a turn later) fire only once
                // that handling is over. It is what the operator does, so it goes in only once
                // the program takes input again: a window that asks the server as it opens (its
                // list filled from the answer) has its answer by then.
                QElapsedTimer held;
                held.start();
                QMetaObject::invokeMethod(qApp, [handleIt = &handle, window = QPointer<QWidget>(w), ended = &handled, held] {
                    onOperatorsTurn(window, held, [handleIt, ended](QWidget* shown) {
                        if (shown)
                            (*handleIt)(shown);
                        else
                            *ended = true;
                    });
                }, Qt::QueuedConnection);
                return;
            }
        }
        QWidget* m = QApplication::activeModalWidget();
        if (m && clock.elapsed() > 5000 && m->objectName() != expected) {
            if (unexpected)
                *unexpected = m->objectName() + QStringLiteral(" \"") + m->windowTitle() + QLatin1Char('"');
            closeIt(m);
        }
    });
    // The window comes from the opener: it was not open before.
    if (lookup())
        ADD_FAILURE() << expected.toStdString() << " was open before its opener ran";
    poll.start();
    trigger();
    // A window that is not modal is open now (or comes with the next turns of the loop).
    testsupport::waitUntil([&] { return seen || lookup(); }, seen ? 0 : 3000);
    if (seen)
        testsupport::waitUntil([&] { return handled; }, 120000);
    else if (QWidget* w = lookup()) {
        seen = true;
        handle(w);
    }
    poll.stop();
    QCoreApplication::processEvents();
    return seen;
}

void clickButton(const QString& name)
{
    auto* b = find<QAbstractButton>(name);
    ASSERT_NE(b, nullptr) << name.toStdString();
    ASSERT_TRUE(b->isEnabled()) << name.toStdString();
    b->click();
}



void press(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(testsupport::ClickAsOperator(button))
        << button->objectName().toStdString() << " \"" << button->text().toStdString() << "\" cannot be pressed (visible "
        << button->isVisible() << ", enabled " << button->isEnabled() << ", shown part "
        << button->visibleRegion().boundingRect().width() << "x" << button->visibleRegion().boundingRect().height() << " of "
        << button->width() << "x" << button->height() << " at " << button->mapTo(button->window(), QPoint()).x() << ","
        << button->mapTo(button->window(), QPoint()).y() << " in a window of " << button->window()->width() << "x"
        << button->window()->height() << ")";
}

void openFirstPersonCard()
{
    auto* users = g_program->panel<vessar::people::UsersSectionPanel>(Section::People);
    ASSERT_NE(users, nullptr);
    auto* edit = find<QToolButton>(QStringLiteral("AdvToolBarButton24"));
    ASSERT_NE(edit, nullptr);
    if (!edit->isChecked())
        edit->click();
    users->table()->jumpTo(QString::fromUtf8(kSokolov));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !users->cardHost().caption->text().isEmpty(); }, 5000));
}

vessar::keys::KeySectionPanel* keysOnSokolovsKey()
{
    auto* keys = g_program->panel<vessar::keys::KeySectionPanel>(Section::Keys);
    if (!keys)
        return nullptr;
    keys->JumpToKey(QString::fromUtf8(kSokolovKey));
    keys->card->showPage(vessar::keys::KeyCard::EditPage);
    return keys;
}

QWidget* sectionPanel(Section section)
{
    return g_program->window->sectionPanel(section);
}

void chooseNewAccountType(int type)
{
    QWidget* panel = sectionPanel(Section::Accounts);
    auto* chooser = panel->findChild<QComboBox*>(QStringLiteral("ComboBox42"));
    ASSERT_NE(chooser, nullptr);
    const int index = chooser->findText(vessar::accounts::OperatorTypeName(type));
    ASSERT_GE(index, 0) << type;
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
}

QTreeWidget* shownScheduleList(Section section, const char* pagerName, const char* listName)
{
    QWidget* panel = sectionPanel(section);
    auto* pager = panel ? panel->findChild<QTabWidget*>(QString::fromLatin1(pagerName)) : nullptr;
    if (!pager)
        return nullptr;
    pager->setCurrentIndex(1);
    return panel->findChild<QTreeWidget*>(QString::fromLatin1(listName));
}

void openFirstSchedule(Section section, const char* pagerName, const char* listName)
{
    QTreeWidget* list = shownScheduleList(section, pagerName, listName);
    ASSERT_NE(list, nullptr) << pagerName << " / " << listName;
    QTreeWidgetItem* first = nullptr;
    for (int i = 0; i < list->topLevelItemCount() && !first; ++i)
        if (list->topLevelItem(i)->childCount() > 0)
            first = list->topLevelItem(i)->child(0);
    ASSERT_NE(first, nullptr) << "no schedule is listed";
    emit list->itemClicked(first, 0);
}

void pickFirstRow(Section section, const char* grid)
{
    auto* g = sectionPanel(section)->findChild<vessar::ui::StringGrid*>(QString::fromLatin1(grid));
    ASSERT_NE(g, nullptr) << grid;
    ASSERT_GT(g->DataRowCount(), 0) << grid << " is empty";
    g->SetRow(1);
    emit g->cellClicked(0, 1);
}


QStringList shownTexts(QWidget* root)
{
    QStringList texts;
    if (!root)
        return texts;
    texts << root->windowTitle();
    auto model = [&texts](const QAbstractItemModel* m) {
        if (!m)
            return;
        int budget = 5000;
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < m->rowCount(parent) && budget > 0; ++r)
                for (int c = 0; c < m->columnCount(parent) && budget > 0; ++c, --budget) {
                    const QModelIndex i = m->index(r, c, parent);
                    texts << i.data(Qt::DisplayRole).toString();
                    if (c == 0 && m->hasChildren(i))
                        walk(i);
                }
        };
        walk(QModelIndex());
        for (int c = 0; c < m->columnCount(); ++c)
            texts << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            texts << e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
            texts << c->currentText();
        } else if (auto* g = qobject_cast<QGroupBox*>(w))
            texts << g->title();
        else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
        } else if (auto* te = qobject_cast<QTextEdit*>(w))
            texts << te->toPlainText();
        else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
            texts << pe->toPlainText();
        else if (auto* v = qobject_cast<QAbstractItemView*>(w))
            model(v->model());
        else if (auto* preview = qobject_cast<vessar::report::ReportPreview*>(w); preview && preview->report()) {
            for (int page = 0; page < preview->report()->pageCount(); ++page)
                texts << preview->report()->pageTexts(page);
        }
    }
    texts.removeAll(QString());
    return texts;
}

::testing::AssertionResult shows(QWidget* root, const QString& text)
{
    if (!root)
        return ::testing::AssertionFailure() << "no window";
    const QStringList texts = shownTexts(root);
    for (const QString& t : texts)
        if (t.contains(text))
            return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << root->objectName().toStdString() << " does not show \"" << text.toStdString()
                                         << "\"; it shows: " << texts.mid(0, 60).join(QStringLiteral(" | ")).toStdString();
}

QStringList listedRows(QAbstractItemView* view)
{
    QStringList rows;
    if (auto* grid = qobject_cast<vessar::ui::StringGrid*>(view)) {
        for (int r = 1; r <= grid->DataRowCount(); ++r)
            rows << grid->RowCells(r).join(QLatin1Char(' '));
        return rows;
    }
    const QAbstractItemModel* m = view ? view->model() : nullptr;
    if (!m)
        return rows;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(parent); ++c)
                cells << m->index(r, c, parent).data(Qt::DisplayRole).toString();
            rows << cells.join(QLatin1Char(' '));
            walk(m->index(r, 0, parent));
        }
    };
    walk(QModelIndex());
    return rows;
}

::testing::AssertionResult listsExactly(QAbstractItemView* view, int count, const QString& text)
{
    if (!view)
        return ::testing::AssertionFailure() << "no list";
    const QStringList rows = listedRows(view);
    const QString name = view->objectName();
    if (count <= 0 || text.isEmpty())
        return ::testing::AssertionFailure() << "the fixture has nothing for " << name.toStdString() << " to list";
    bool holds = false;
    for (const QString& row : rows)
        holds = holds || row.contains(text);
    if (rows.size() == count && holds)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name.toStdString() << " lists " << rows.size() << " rows (" << count << " expected)"
                                         << (holds ? "" : ", none holding \"" + text.toStdString() + "\"") << ": "
                                         << rows.mid(0, 12).join(QStringLiteral(" | ")).toStdString();
}

void clickTab(QTabWidget* pager, int index)
{
    ASSERT_NE(pager, nullptr);
    QTabBar* bar = pager->tabBar();
    // A pager whose tabs stand in a scrolling row of their own: the operator clicks there.
    if (pager->parentWidget())
        if (QTabBar* strip = vessar::ui::TabStripBar(pager->parentWidget()->findChild<QWidget*>(pager->objectName() + QStringLiteral("Tabs"))))
            bar = strip;
    ASSERT_TRUE(pager->isTabVisible(index)) << pager->tabText(index).toStdString() << " is hidden";
    ASSERT_TRUE(pager->isTabEnabled(index)) << pager->tabText(index).toStdString() << " is disabled";
    if (bar->isVisible() && !bar->tabRect(index).isEmpty())
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    else
        pager->setCurrentIndex(index);
    ASSERT_EQ(pager->currentIndex(), index) << pager->tabText(index).toStdString();
}

void chooseFromGridMenu(vessar::ui::StringGrid* grid, int col, int row, const char* item)
{
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->contextMenuPolicy(), Qt::CustomContextMenu) << grid->objectName().toStdString() << " has no menu";
    // The grid's first row (1) is the model's row 0: the titles stand in its header.
    const QModelIndex cell = grid->model()->index(row - 1, col);
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    emit grid->customContextMenuRequested(at);
    QMenu* menu = nullptr;
    testsupport::waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible())
                menu = m;
        return menu != nullptr;
    }, 3000);
    ASSERT_NE(menu, nullptr) << "no menu opened on " << grid->objectName().toStdString();
    // The item, in the menu or one of its submenus.
    QAction* chosen = menu->findChild<QAction*>(QString::fromUtf8(item));
    menu->close();
    ASSERT_NE(chosen, nullptr) << item << " is not in " << menu->objectName().toStdString();
    ASSERT_TRUE(chosen->isVisible() && chosen->isEnabled()) << item;
    chosen->trigger();
}

::testing::AssertionResult messagesWere(const std::vector<const char*>& expected)
{
    // The file dialogs are recorded too: only the boxes count.
    std::vector<vessar::ui::MessageRecord> records;
    for (const auto& r : g_program->script.records())
        if (r.kind == QLatin1String("message"))
            records.push_back(r);
    bool same = records.size() == expected.size();
    for (size_t i = 0; same && i < expected.size(); ++i)
        same = records[i].text.contains(QString::fromUtf8(expected[i])) || records[i].caption.contains(QString::fromUtf8(expected[i]));
    if (same)
        return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure() << "message boxes shown:";
    for (const auto& r : records)
        result << "\n  \"" << r.caption.toStdString() << "\": " << r.text.toStdString();
    result << "\nexpected:";
    for (const char* e : expected)
        result << "\n  " << e;
    return result;
}

static std::vector<Opener>& openerRegistry()
{
    static std::vector<Opener> rows;
    return rows;
}

OpenerRows::OpenerRows(std::vector<Opener> rows)
{
    for (Opener& row : rows)
        openerRegistry().push_back(std::move(row));
}

const std::vector<Opener>& openers()
{
    return openerRegistry();
}

QStringList elidedHeaderTitles(QWidget* root, int* checked)
{
    return testsupport::CutHeaderTitles(root, checked);
}

void expectWholeTexts(QWidget* window)
{
    const QStringList cut = testsupport::CutTextsOnceSettled(window);
    EXPECT_TRUE(cut.isEmpty()) << "cut texts:\n" << cut.join(QLatin1Char('\n')).toStdString();
}

QStringList elidedMenuCaptions(vessar::ui::MenuBar* menu, int* checked)
{
    QStringList cut;
    const int open = menu->OpenedGroup();
    auto check = [&](QAbstractButton* b) {
        if (!b || !b->isVisible())
            return;
        ++*checked;
        const int shown = b->visibleRegion().boundingRect().width();
        if (shown < b->sizeHint().width())
            cut << QStringLiteral("menu: \"%1\" (%2 of %3 px)").arg(b->text()).arg(shown).arg(b->sizeHint().width());
    };
    for (int g = 0; g < menu->GroupCount(); ++g) {
        if (!menu->IsGroupVisible(g))
            continue;
        menu->OpenGroup(g);
        QApplication::processEvents();
        check(menu->GroupButton(g));
        for (int i = 0; i < menu->ItemCount(g); ++i)
            check(menu->ItemButton(g, i));
    }
    menu->OpenGroup(open);
    return cut;
}
QStringList elidedHeaderTitlesOnceFitted(QWidget* section, int* checked)
{
    int count = 0;
    QStringList cut;
    testsupport::waitUntil([&] {
        count = 0;
        cut = elidedHeaderTitles(section, &count);
        return cut.isEmpty();
    }, 1500);
    *checked += count;
    return cut;
}


} // namespace wholeprogram
