// The whole program as the operator gets it: every module registered by RegisterModules() (as
// main() does), a login through the login window against the server simulator and the demo
// databases, the windows of the start-up, and a walk of every section of the menu for an
// administrator and for an operator of each type. What a test builds by hand can work while the
// program never reaches it; here only what the program wires is used.
//
// How a later section adds its rows:
// - The walk (EveryVisibleSectionShowsItsPanel) opens every item of the menu the operator sees;
//   a new section is walked as soon as it is registered. A section with a list its loader fills
//   adds a line to kFilledGrids (section, grid objectName).
// - Each opener of a section (toolbar button, menu, double click, hot key) is one line of kOpeners:
//   the operator types that have it, the section, what the operator does (a short text for the
//   failure message, and the code that does it), and the objectName of the window (or panel)
//   that must appear. A window that appears is closed again by the walk; `inside` runs while it
//   is open (e.g. to open a window from it).
// - The operators are logged in once each (Program::login); a row runs for every type it names.
#include "reports/ui/reportoptionsdialog.h"
#include "reports/ui/reportpagepanel.h"
#include "reports/ui/timesheetsregister.h"
#include "accounts/operatoraccounts.h"
#include "app/modules.h"
#include "app/ui/startupwindows.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicessectionpanel.h"
#include "devices/planservice.h"
#include "devices/ui/controllercommandsbinder.h"
#include "keys/ui/keybatchpage.h"
#include "keys/ui/keycard.h"
#include "keys/ui/keysectionpanel.h"
#include "mainwindow/section.h"
#include "monitoring/ui/confirmdialog.h"
#include "mainwindow/ui/clicklabel.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sectionregistry.h"
#include "people/ui/gridfilterdialog.h"
#include "people/ui/peoplehooks.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/menubar.h"
#include "platform/ui/tabbars.h"
#include "reports/ui/reportpagepanel.h"
#include "serversim/eventlink.h"
#include "serversim/serversim.h"
#include "session/clientconfig.h"
#include "session/dbconnections.h"
#include "session/eventlink.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"
#include "session/ui/logindialog.h"
#include "session/loginprocess.h"
#include "support/fbfixture.h"
#include "support/programsession.h"
#include "support/shellfixture.h"
#include "support/stallmeter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using vessar::mainwindow::MainWindow;
using vessar::mainwindow::Section;
using vessar::ui::Button;

namespace {

// The demo data and, for this program: an operator of type 2 and one of type 4, the fire-panel
// module switched on, and eight further person properties.
const char* kProgramSql = R"SQL(
INSERT INTO FB_UZP (U_LOGIN, U_PASS, U_TYPE, U_SET, U_SET2, U_SET3, U_KEY, U_DLIST, U_DVSR, U_FAV)
  VALUES ('clerk', '34776981FA47AA6CF3F2915D11BAE051', 2, '', '', '', '', '', NULL, NULL);
INSERT INTO FB_UZP (U_LOGIN, U_PASS, U_TYPE, U_SET, U_SET2, U_SET3, U_KEY, U_DLIST, U_DVSR, U_FAV)
  VALUES ('reporter', '966557F07150738F32F0137895083C43', 4, '', '', '', '', '', NULL, NULL);
UPDATE FB_MIN SET ACT=1 WHERE NAME='unitronik496';
INSERT INTO FB_CMS (CAM, DVS, URL) VALUES (1, '', 'rtsp://127.0.0.1:8554/demo');
COMMIT;
)SQL";

constexpr char kSokolov[] = "1700000000001";  // holds key 1000001
constexpr char kSokolovKey[] = "1000001";

// Operator types as row masks.
constexpr int A = 1 << 1; // administrator
constexpr int C = 1 << 2; // type 2
constexpr int O = 1 << 3; // type 3
constexpr int R = 1 << 4; // type 4

struct Account {
    int type;
    const char* login;
    const char* password;
};
const Account kAccounts[] = {{1, "admin", "admin"}, {2, "clerk", "clerk"}, {3, "operator", "operator"}, {4, "reporter", "reporter"}};

// ---- the program ---------------------------------------------------------------------------------

// The demo data of single sections (report schedules, passes of a month, deviation documents), as
// the demo loads it.
QString demoSectionData()
{
    QString sql;
    for (const char* file : {"demo.d/20-report-schedules.sql", "demo.d/30-report-passes.sql", "demo.d/40-deviation-docs.sql"})
        sql += QLatin1Char('\n') + testsupport::readSchemaFile(QString::fromLatin1(file));
    return sql;
}

// One set of databases, one simulator and one settings folder for the whole program; one login
// (and one main window) per operator type at a time.
struct Program {
    testsupport::TestDatabases dbs{true, QString::fromUtf8(kProgramSql) + QString::fromUtf8(testsupport::kFurtherPersonColumnsSql)
                                             + demoSectionData()};
    std::unique_ptr<serversim::ServerSim> sim;
    QTemporaryDir settings;
    std::unique_ptr<MainWindow> window;
    std::vector<std::unique_ptr<QWidget>> startupWindows;
    vessar::ui::MessageScript script;

    Program()
    {
        serversim::Options o;
        o.dbLocation = dbs.location();
        o.dbPassword = testsupport::fbPassword();
        sim = std::make_unique<serversim::ServerSim>(o);
        QString error;
        if (!sim->start(&error))
            ADD_FAILURE() << "simulator did not start: " << error.toStdString();
        // The database server and the client library of the test machine may differ: go on.
        script.onMessage = [](const vessar::ui::MessageRecord& r) {
            return r.caption.startsWith(QStringLiteral("ВНИМАНИЕ!")) ? Button::Yes : Button::None;
        };
        vessar::session::SetJsonRequestTimeoutMs(15000);
        vessar::app::RegisterModules();
    }
    ~Program()
    {
        logout();
        sim.reset();
        vessar::session::SetJsonRequestTimeoutMs(5000);
    }

    // The start-up after the settings folder: the login window, then the windows of start-up in
    // their order, the main window shown. Settings of the workstation are written before.
    MainWindow* login(const Account& account)
    {
        logout();
        vessar::session::state().reset();
        vessar::session::state().setClientIdent(vessar::session::clientConfig().clientIdent);
        vessar::session::state().setDbPassword(vessar::session::clientConfig().defaultDbPassword);
        vessar::session::state().setSettingsDir(settings.path());
        vessar::session::state().setServerPort(sim->cmdPort());
        vessar::session::state().setEventPort(sim->eventPort());
        // The offscreen screen is smaller than 1024 x 768.
        testsupport::writeSetting(QStringLiteral("trespass"), QStringLiteral("bad_resolution"), QStringLiteral("1"));
        QString status;
        if (!testsupport::LogInThroughTheWindow(QString::fromUtf8(account.login), QString::fromUtf8(account.password), &status)) {
            ADD_FAILURE() << account.login << " was not logged in: " << status.toStdString();
            return nullptr;
        }
        vessar::session::state().setEventPort(sim->eventPort());
        using vessar::app::StartupWindow;
        vessar::app::CreateStartupWindow(StartupWindow::PeopleDelete);
        vessar::app::CreateStartupWindow(StartupWindow::PeopleFilter);
        window.reset(qobject_cast<MainWindow*>(vessar::app::CreateStartupWindow(StartupWindow::MainWindow)));
        if (!window) {
            ADD_FAILURE() << "the main window was not made: " << script.lastText().toStdString();
            return nullptr;
        }
        vessar::app::ApplyMainWindowMinimumSize(window.get());
        for (StartupWindow w : {StartupWindow::PrintForm1, StartupWindow::PrintForm2, StartupWindow::PrintForm3,
                                StartupWindow::PrintForm22})
            if (QWidget* made = vessar::app::CreateStartupWindow(w))
                startupWindows.emplace_back(made);
        window->show();
        return window.get();
    }

    void logout()
    {
        if (window) {
            window->shutDown();
            window.reset();
        }
        startupWindows.clear();
        vessar::session::CloseMainConnections();
    }

    // The main window's section panel.
    template <class T>
    T* panel(Section section) const
    {
        return window ? qobject_cast<T*>(window->sectionPanel(section)) : nullptr;
    }

    // Opens the section as the operator does: its item of the left menu.
    bool open(Section section) { return testsupport::OpenSectionByMenu(window.get(), section); }

    int journalRows(const QString& login, const QString& text)
    {
        vessar::db::Session db;
        db.open(dbs.mainParams());
        return db.scalar(QStringLiteral("SELECT count(*) FROM fb_syl WHERE UPPER(usr)=UPPER(:u) AND evnt=:e"),
                         {{QStringLiteral("u"), login}, {QStringLiteral("e"), text}})
            .toInt();
    }
};

Program* g_program = nullptr;
// Whether the wait panel showed during the last report run.
bool g_waitPanelSeen = false;

// A widget by objectName: in the main window first (other windows reuse documented names), then
// in the other windows.
template <class T = QWidget>
T* find(const QString& name)
{
    if (g_program && g_program->window)
        if (T* w = g_program->window->findChild<T*>(name))
            return w;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == name && qobject_cast<T*>(top))
            return qobject_cast<T*>(top);
        else if (T* w = top->findChild<T*>(name))
            return w;
    return nullptr;
}

// Whether the whole window lies inside the available area of its screen.
bool insideScreen(const QWidget* w)
{
    const QScreen* screen = w->screen();
    return screen && screen->availableGeometry().contains(w->frameGeometry());
}

// Runs `trigger` and waits for the window named `expected` to appear, modal or not; runs `inside`
// while it is open, then closes it. A modal window other than the expected one is closed after
// five seconds (and reported), so that a wrong opener never hangs the run. Returns whether the
// window appeared.
bool expectWindow(const std::function<void()>& trigger, const QString& expected,
                  const std::function<void(QWidget*)>& inside = {}, QString* unexpected = nullptr)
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
            EXPECT_TRUE(insideScreen(w)) << expected.toStdString() << " opens at " << w->frameGeometry().x() << ","
                                         << w->frameGeometry().y() << " " << w->frameGeometry().width() << "x"
                                         << w->frameGeometry().height();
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
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (busy)
            return;
        if (!seen) {
            if (QWidget* w = lookup()) {
                seen = true;
                busy = true;
                if (inside)
                    inside(w);
                busy = false;
                closeIt(w);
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
    poll.start();
    trigger();
    // A window that is not modal is open now (or comes with the next turns of the loop).
    testsupport::waitUntil([&] { return seen || lookup(); }, seen ? 0 : 3000);
    if (!seen) {
        if (QWidget* w = lookup()) {
            seen = true;
            if (inside)
                inside(w);
            closeIt(w);
        }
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

// ---- the openers of the sections ------------------------------------------------------------------

// The person card of the users section open on the first person of the table.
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

// The key card of the keys section on the demo key held by Соколов.
vessar::keys::KeySectionPanel* keysOnSokolovsKey()
{
    auto* keys = g_program->panel<vessar::keys::KeySectionPanel>(Section::Keys);
    if (!keys)
        return nullptr;
    keys->JumpToKey(QString::fromUtf8(kSokolovKey));
    keys->card->showPage(vessar::keys::KeyCard::EditPage);
    return keys;
}

// The section's panel as the program shows it.
QWidget* sectionPanel(Section section)
{
    return g_program->window->sectionPanel(section);
}

// Chooses the operator type of the accounts section's add page, as the operator picks it.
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

// Opens the first schedule of a schedules page (its pager turned to " Графики "), as a click on it does.
void openFirstSchedule(Section section, const char* pagerName, const char* listName)
{
    QWidget* panel = sectionPanel(section);
    auto* pager = panel->findChild<QTabWidget*>(QString::fromLatin1(pagerName));
    ASSERT_NE(pager, nullptr);
    pager->setCurrentIndex(1);
    auto* list = panel->findChild<QTreeWidget*>(QString::fromLatin1(listName));
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem* first = nullptr;
    for (int i = 0; i < list->topLevelItemCount() && !first; ++i)
        if (list->topLevelItem(i)->childCount() > 0)
            first = list->topLevelItem(i)->child(0);
    ASSERT_NE(first, nullptr) << "no schedule is listed";
    emit list->itemClicked(first, 0);
}

// Picks the first row of a section's grid, as a click on it does.
void pickFirstRow(Section section, const char* grid)
{
    auto* g = sectionPanel(section)->findChild<vessar::ui::StringGrid*>(QString::fromLatin1(grid));
    ASSERT_NE(g, nullptr) << grid;
    ASSERT_GT(g->DataRowCount(), 0) << grid << " is empty";
    g->SetRow(1);
    emit g->cellClicked(0, 1);
}

struct Opener {
    int types;
    Section section;
    const char* how;                         // what the operator does
    std::function<void()> trigger;           // does it
    const char* expected;                    // the window (or panel) that then shows
    std::function<void(QWidget*)> inside {}; // while that window is open
};

const std::vector<Opener>& openers()
{
    static const std::vector<Opener> rows = {
        {A | C | O, Section::Devices, "\"Статус синхронизации\" (AdvToolBarButton78)",
         [] { clickButton(QStringLiteral("AdvToolBarButton78")); }, "TForm13"},
        {A | C, Section::People, "\"Групповая обработка\" (AdvToolBarButton102)",
         [] { clickButton(QStringLiteral("AdvToolBarButton102")); }, "TForm92"},
        {A | C, Section::People, "Delete in the users table (AdvStringGrid4)",
         [] {
             openFirstPersonCard();
             auto* users = g_program->panel<vessar::people::UsersSectionPanel>(Section::People);
             QTest::keyClick(users->table()->grid(), Qt::Key_Delete);
         },
         "TForm75"},
        {A | C, Section::People, "\"Напечатать пропуск на выбраного пользователя\" of the card's pass page (AdvGlowButton70)",
         [] {
             openFirstPersonCard();
             auto* users = g_program->panel<vessar::people::UsersSectionPanel>(Section::People);
             auto* print = users->cardHost().panel->findChild<QPushButton*>(QStringLiteral("AdvGlowButton70"));
             ASSERT_NE(print, nullptr) << "the card's pass page has no opener of the pass print window";
             print->click();
         },
         "TPrintForm3"},
        {A | C, Section::Keys, "\"Закрепить выбранные ключи за пользователями\" (AdvGlowButton55) with a listed key",
         [] {
             auto* keys = g_program->panel<vessar::keys::KeySectionPanel>(Section::Keys);
             keys->card->showPage(vessar::keys::KeyCard::BatchPage);
             keys->card->batchPage->showRows({{true, QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("777001"), 777001}});
             keys->card->batchPage->issueButton->click();
         },
         "TForm10",
         // The picker prints the passes of the people ticked in it.
         [](QWidget* picker) {
             auto* grid = picker->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid4"));
             ASSERT_NE(grid, nullptr);
             ASSERT_GT(grid->DataRowCount(), 0);
             grid->SetCheckBoxState(0, 1, true);
             auto* print = picker->findChild<QPushButton*>(QStringLiteral("passPrintButton"));
             ASSERT_NE(print, nullptr) << "the people picker prints no passes";
             EXPECT_TRUE(expectWindow([&] { print->click(); }, QStringLiteral("TPrintForm3")));
         }},
        {A | C | O, Section::EventJournal, "\"Включить / выключить фильтр\" (AdvToolBarButton97)",
         [] { clickButton(QStringLiteral("AdvToolBarButton97")); }, "Form177"},
        {A, Section::NotificationMailing, "\"Добавить новое уведомление\" (AdvToolBarButton69)",
         [] { clickButton(QStringLiteral("AdvToolBarButton69")); }, "TForm61"},
        // The report people list offers the client-side filter dialog on its grid.
        {A | C | O | R, Section::Reports, "\"Настроить фильтр\" of the report people list (AdvStringGrid11)",
         [] {
             QWidget* reports = g_program->window->sectionPanel(Section::Reports);
             auto* list = reports->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid11"));
             if (!list) { // the section is not built yet: its list stands in
                 list = new vessar::ui::StringGrid(reports);
                 list->setObjectName(QStringLiteral("AdvStringGrid11"));
             }
             vessar::people::GridFilterDialog::open(vessar::people::GridFilterDialog::kReportPeopleMode, list);
         },
         "TForm17",
         [](QWidget*) {
             EXPECT_EQ(vessar::people::filterGrid(vessar::people::GridFilterDialog::kReportPeopleMode),
                       g_program->window->sectionPanel(Section::Reports)->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid11")));
         }},
        // A built-in report run to its preview: "Первый приход-последний уход" over the demo month.
        {A | R, Section::Reports, "\"Построить отчет\" of \"Первый приход-последний уход\" (AdvGlowButton60)",
         [] {
             auto* page = g_program->panel<vessar::reports::ReportPagePanel>(Section::Reports);
             ASSERT_NE(page, nullptr);
             page->startDate->setDate(QDate::currentDate().addDays(-40));
             page->endDate->setDate(QDate::currentDate());
             page->reportList->setCurrentIndex(15);
             page->onTickAllPeople();
             page->onTickAllControllers();
             page->buildButton->click();
         },
         "ReportPreviewWindow"},
        // A report by days run from the report page to its preview.
        {A, Section::Reports, "\"Приход-уход (с разбивкой на дни)\" built (AdvGlowButton60)",
         [] {
             QWidget* reports = g_program->window->sectionPanel(Section::Reports);
             auto* people = reports->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid11"));
             ASSERT_NE(people, nullptr);
             ASSERT_TRUE(testsupport::waitUntil([&] { return people->DataRowCount() > 0; }, 10000));
             auto* list = reports->findChild<QComboBox*>(QStringLiteral("ComboBox9"));
             ASSERT_NE(list, nullptr);
             list->setCurrentIndex(6);
             clickButton(QStringLiteral("AdvGlowButton58"));
             clickButton(QStringLiteral("AdvGlowButton73"));
             clickButton(QStringLiteral("AdvGlowButton60")); // the question's default is Yes
         },
         "ReportPreviewWindow"},
        // "Табель Т-13" over the month of the demo passes: its options, then its preview.
        {A, Section::Reports, "\"Построить отчет\" of \"Табель Т-13\" (AdvGlowButton60) through TForm26",
         [] {
             auto* page = g_program->panel<vessar::reports::ReportPagePanel>(Section::Reports);
             ASSERT_NE(page, nullptr);
             page->startDate->setDate(QDate::currentDate().addDays(-20));
             page->reportList->setCurrentIndex(vessar::reports::kTimesheetPosition);
             page->onTickAllPeople();
             page->onTickAllControllers();
             auto* options = vessar::reports::ReportOptionsDialog::instance(page);
             QTimer::singleShot(0, options, [options] { options->buildTimesheet->click(); });
             page->buildButton->click();
         },
         "ReportPreviewWindow",
         [](QWidget* preview) { EXPECT_TRUE(preview->windowTitle().contains(QStringLiteral("Табель Т-13"))); }},
        // The lateness reports ask first, then show their options TForm22.
        {A | C | O | R, Section::Reports, "\"Построить отчет\" of \"Опоздания, ранние уходы (с разбивкой на дни)\" answered Yes",
         [] {
             QWidget* reports = g_program->window->sectionPanel(Section::Reports);
             auto* list = reports->findChild<QComboBox*>(QStringLiteral("ComboBox9"));
             ASSERT_NE(list, nullptr);
             list->setCurrentIndex(7);
             g_program->script.answer(Button::Yes);
             auto* build = reports->findChild<QPushButton*>(QStringLiteral("AdvGlowButton60"));
             ASSERT_NE(build, nullptr);
             build->click();
         },
         "TForm22"},
        // Report schedules: the modes list, and the people bound to the open report schedule.
        {A, Section::ReportSchedules, "\"Показать пользователей\" of the open report schedule (AdvGlowButton246)",
         [] {
             openFirstSchedule(Section::ReportSchedules, "AdvOfficePager15", "SectionListBox2");
             clickButton(QStringLiteral("AdvGlowButton246"));
         },
         "TForm33"},
        // Deviation documents: the filter settings and the employee picker of a new document.
        {A, Section::DeviationDocuments, "\"Настроить фильтр\" (filterSettingsButton)",
         [] { clickButton(QStringLiteral("filterSettingsButton")); }, "TForm30"},
        {A, Section::DeviationDocuments, "the employee button of a new document (UnitAdvEditBtn3)",
         [] { clickButton(QStringLiteral("UnitAdvEditBtn3_button")); }, "TForm29"},
        // Accounts: the department picker of a new personnel officer, the per-controller rights of
        // a new observer.
        {A, Section::Accounts, "\"Добавить\" of a new personnel officer's departments (pod_kad_add)",
         [] {
             chooseNewAccountType(vessar::accounts::OperatorPersonnel);
             // "Все" unticked: the operator lists the departments.
             auto* all = find<QCheckBox>(QStringLiteral("CheckBox34"));
             ASSERT_NE(all, nullptr);
             if (all->isChecked())
                 all->click();
             clickButton(QStringLiteral("pod_kad_add"));
         },
         "Form39"},
        {A, Section::Accounts, "\"Настройка прав\" of a new observer (AdvGlowButton253)",
         [] {
             chooseNewAccountType(vessar::accounts::OperatorObserver);
             clickButton(QStringLiteral("AdvGlowButton253"));
         },
         "Form83"},
        // Access schedules: the people of an open schedule.
        {A, Section::AccessSchedules, "\"Показать пользователей\" of the open schedule (AdvGlowButton245)",
         [] {
             openFirstSchedule(Section::AccessSchedules, "AdvOfficePager4", "SectionListBox1");
             clickButton(QStringLiteral("AdvGlowButton245"));
         },
         "TForm33"},
        // Access schemes: the people holding a scheme.
        {A, Section::AccessSchemes, "\"Показать пользователей\" of the chosen scheme (AdvGlowButton137)",
         [] {
             pickFirstRow(Section::AccessSchemes, "AdvStringGrid13");
             clickButton(QStringLiteral("AdvGlowButton137"));
         },
         "TForm33"},
        // Vehicles: the employee picker that binds a person to the chosen vehicle.
        {A, Section::Vehicles, "\"Закрепить пользователя за автотранспортом\" (AdvToolBarButton79)",
         [] {
             pickFirstRow(Section::Vehicles, "AdvStringGrid24");
             clickButton(QStringLiteral("AdvToolBarButton79"));
         },
         "TForm29"},
        // Modules: a Trassir camera added on its page.
        {A, Section::Modules, "\"Добавить камеру\" of the Trassir page (AdvGlowButton210)",
         [] { clickButton(QStringLiteral("AdvGlowButton210")); }, "TForm62"},
        // Monitoring: the photo monitor (monitoring started on the operator's yes), the video
        // monitor of the installation's cameras.
        {A, Section::Monitoring, "\"Открыть фотомонитор\" (AdvToolBarButton20)",
         [] {
             g_program->script.answer(Button::Yes);
             clickButton(QStringLiteral("AdvToolBarButton20"));
         },
         "TForm8"},
        {A, Section::Monitoring, "\"Открыть видеомонитор\" (AdvToolBarButton45)",
         [] {
             auto* b = find<QToolButton>(QStringLiteral("AdvToolBarButton45"));
             ASSERT_NE(b, nullptr);
             ASSERT_TRUE(b->isVisible()) << "the video monitor button is hidden although cameras are set up";
             b->click();
         },
         "TForm35"},
        // Reports: "Время присутствия" built from the page, under the wait panel, into its preview.
        {A, Section::Reports, "\"Построить отчет\" (AdvGlowButton60) of \"Время присутствия\" (ComboBox9 position 0)",
         [] {
             QWidget* reports = sectionPanel(Section::Reports);
             auto* start = reports->findChild<QDateEdit*>(QStringLiteral("PlannerDatePicker5"));
             ASSERT_NE(start, nullptr);
             start->setDate(QDate::currentDate().addDays(-40));
             clickButton(QStringLiteral("AdvGlowButton58"));
             clickButton(QStringLiteral("AdvGlowButton73"));
             auto* list = reports->findChild<QComboBox*>(QStringLiteral("ComboBox9"));
             ASSERT_NE(list, nullptr);
             list->setCurrentIndex(0);
             emit list->activated(0);
             // The wait panel shows while the report is read.
             g_waitPanelSeen = false;
             QTimer watch;
             QObject::connect(&watch, &QTimer::timeout, [] {
                 for (QWidget* top : QApplication::topLevelWidgets())
                     if (top->objectName() == QLatin1String("TForm19") && top->isVisible())
                         g_waitPanelSeen = true;
             });
             watch.start(1);
             clickButton(QStringLiteral("AdvGlowButton60"));
         },
         "ReportPreviewWindow", [](QWidget*) { EXPECT_TRUE(g_waitPanelSeen) << "TForm19 did not show during the run"; }},
    };
    return rows;
}

// Sections whose loader fills a list: the list must have rows on the demo data.
const std::vector<std::pair<Section, const char*>> kFilledGrids = {
    {Section::Devices, "AdvStringGrid1"},
    {Section::People, "AdvStringGrid4"},
    {Section::Keys, "AdvStringGrid5"},
    {Section::ReportSchedules, "AdvStringGrid20"},
    {Section::AccessSchedules, "AdvStringGrid15"},
    {Section::AccessSchemes, "AdvStringGrid13"},
    {Section::CommonZones, "AdvStringGrid14"},
    {Section::Vehicles, "AdvStringGrid24"},
};
// The same for lists and trees that are not grids.
const std::vector<std::pair<Section, const char*>> kFilledViews = {
    {Section::Departments, "ListBox1"},
    {Section::Departments, "VST1"},
};
// The same for the administrator, who sees every department's rows; the list may fill after the
// loader returned (read on a worker).
const std::vector<std::pair<Section, const char*>> kFilledGridsOfAll = {
    {Section::DeviationDocuments, "AdvStringGrid18"},
    {Section::Reports, "AdvStringGrid11"},
};

// The texts an operator cannot read whole under `root`: every title of a shown horizontal header
// (grids, trees) narrower than its text at the header's font, with its margins, picture and sort
// mark. `checked` counts the titles looked at.
QStringList elidedHeaderTitles(QWidget* root, int* checked)
{
    QStringList cut;
    for (QHeaderView* h : root->findChildren<QHeaderView*>()) {
        if (h->orientation() != Qt::Horizontal || !h->isVisible() || !h->model())
            continue;
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const QFontMetrics fm = h->fontMetrics();
        for (int col = 0; col < h->count(); ++col) {
            if (h->isSectionHidden(col))
                continue;
            const QString text = h->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            ++*checked;
            int need = margin + fm.horizontalAdvance(text) + margin;
            if (!h->model()->headerData(col, Qt::Horizontal, Qt::DecorationRole).isNull())
                need += h->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, h) + margin;
            if (h->isSortIndicatorShown() && h->sortIndicatorSection() == col)
                need += fm.height() + 3 * margin; // the mark takes a square of the title's height
            if (h->sectionSize(col) < need)
                cut << QStringLiteral("%1 / %2: \"%3\" (%4 of %5 px)")
                           .arg(h->window()->objectName(), h->parentWidget() ? h->parentWidget()->objectName() : QString(), text)
                           .arg(h->sectionSize(col))
                           .arg(need);
        }
    }
    return cut;
}

// The captions of the left menu whose button shows less than it needs (a narrow button, or one
// clipped by the menu's edge); every group is opened in turn.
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

// The same for a section just shown: lists read on a worker fill, and grids size their columns, a
// few turns of the event loop later.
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

class WholeProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_program = new Program; }
    static void TearDownTestSuite()
    {
        delete g_program;
        g_program = nullptr;
    }
    void TearDown() override
    {
        // Settings one case wrote stay out of the next.
        for (const char* key : {"dalmarsk"})
            testsupport::writeSetting(QStringLiteral("dops"), QString::fromUtf8(key), QString());
        testsupport::writeSetting(QStringLiteral("setup"), QStringLiteral("disable_section"), QString());
    }
    Program& p() { return *g_program; }
};

} // namespace

TEST_F(WholeProgram, EveryVisibleSectionShowsItsPanelAndEveryOpenerItsWindow)
{
    for (const Account& account : kAccounts) {
        SCOPED_TRACE(account.login);
        const int loginsBefore = p().journalRows(QString::fromUtf8(account.login), QStringLiteral("Вход в систему"));
        MainWindow* w = p().login(account);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(vessar::session::state().operatorType(), account.type);
        // The login is journalled once, by the complete window.
        EXPECT_EQ(p().journalRows(QString::fromUtf8(account.login), QStringLiteral("Вход в систему")), loginsBefore + 1);
        p().script.clear();

        // The walk: every item the operator sees shows its section's panel, and its loader runs
        // without an error.
        vessar::ui::MenuBar* menu = w->sectionMenu();
        QStringList walked;
        // No menu caption or header title is cut at the program's font (the lists filled).
        int captions = 0, titles = 0;
        QStringList cut = elidedMenuCaptions(menu, &captions);
        for (int g = 0; g < menu->GroupCount(); ++g) {
            if (!menu->IsGroupVisible(g))
                continue;
            for (int i = 0; i < menu->ItemCount(g); ++i) {
                if (!menu->IsItemVisible(g, i))
                    continue;
                const int n = menu->ItemSection(g, i);
                SCOPED_TRACE(vessar::mainwindow::SectionTitle(n).toStdString());
                // How long the window stood still while the section opened (printed, not asserted).
                testsupport::StallMeter stall;
                stall.measure([&] { w->onMenuItemClicked(n, g, i); });
                std::printf("%s, section \"%s\": %s\n", account.login, qPrintable(vessar::mainwindow::SectionTitle(n)),
                            qPrintable(stall.line()));
                walked << QString::number(n);
                ASSERT_EQ(w->visibleSection(), n);
                QWidget* shown = w->sectionPanel(Section(n));
                EXPECT_EQ(shown->objectName(), vessar::mainwindow::MainPanelName(n));
                if (!vessar::mainwindow::IsSectionRegistered(Section(n))) {
                    // Not built yet: the section shows its title.
                    auto* title = shown->findChild<QLabel*>(QStringLiteral("SectionTitle"));
                    ASSERT_NE(title, nullptr);
                    EXPECT_EQ(title->text(), vessar::mainwindow::SectionTitle(n));
                }
                for (const auto& [section, grid] : kFilledGrids)
                    if (section == Section(n)) {
                        auto* list = shown->findChild<vessar::ui::StringGrid*>(QString::fromUtf8(grid));
                        ASSERT_NE(list, nullptr) << grid;
                        EXPECT_GT(list->DataRowCount(), 0) << grid << " stays empty";
                    }
                for (const auto& [section, view] : kFilledViews)
                    if (section == Section(n)) {
                        auto* list = shown->findChild<QAbstractItemView*>(QString::fromUtf8(view));
                        ASSERT_NE(list, nullptr) << view;
                        EXPECT_GT(list->model()->rowCount(), 0) << view << " stays empty";
                    }
                for (const auto& [section, grid] : kFilledGridsOfAll)
                    if (section == Section(n) && account.type == 1) {
                        auto* list = shown->findChild<vessar::ui::StringGrid*>(QString::fromUtf8(grid));
                        ASSERT_NE(list, nullptr) << grid;
                        EXPECT_TRUE(testsupport::waitUntil([&] { return list->DataRowCount() > 0; }, 10000))
                            << grid << " stays empty";
                    }
                cut += elidedHeaderTitlesOnceFitted(shown, &titles);
                EXPECT_TRUE(p().script.records().empty()) << p().script.lastText().toStdString();
                p().script.clear();
            }
        }
        EXPECT_FALSE(walked.isEmpty());
        std::printf("[ elision  ] %s: %d menu captions, %d header titles in %lld sections\n", account.login, captions,
                    titles, static_cast<long long>(walked.size()));
        EXPECT_GT(captions, walked.size()); // the groups' captions and every item walked
        EXPECT_TRUE(cut.isEmpty()) << "cut texts:\n" << cut.join(QLatin1Char('\n')).toStdString();

        // The openers of the sections this operator has.
        for (const Opener& row : openers()) {
            if (!(row.types & (1 << account.type)))
                continue;
            SCOPED_TRACE(row.how);
            ASSERT_TRUE(p().open(row.section)) << "section " << vessar::mainwindow::SectionNumber(row.section) << " not offered";
            QString unexpected;
            EXPECT_TRUE(expectWindow(row.trigger, QString::fromUtf8(row.expected), row.inside, &unexpected))
                << row.expected << " did not open" << (unexpected.isEmpty() ? std::string() : ", instead " + unexpected.toStdString());
        }
        p().logout();
    }
}

// The key card's holder ("Label244") and a holder in its issue history open the users section
// on that person.
TEST_F(WholeProgram, KeyHoldersOpenTheUsersSectionOnThePerson)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Keys));
    vessar::keys::KeySectionPanel* keys = keysOnSokolovsKey();
    ASSERT_NE(keys, nullptr);
    ASSERT_FALSE(keys->card->holderLabel->text().isEmpty());
    EXPECT_EQ(keys->card->holderLabel->objectName(), QStringLiteral("Label244"));
    QTest::mouseClick(keys->card->holderLabel, Qt::LeftButton);
    ASSERT_EQ(w->visibleSection(), vessar::mainwindow::SectionNumber(Section::People));
    auto* users = p().panel<vessar::people::UsersSectionPanel>(Section::People);
    const auto* grid = users->table()->grid();
    ASSERT_GT(grid->Row(), 0);
    EXPECT_TRUE(grid->RowCells(grid->Row()).contains(QString::fromUtf8(kSokolov)));

    // The same from the issue history.
    ASSERT_TRUE(p().open(Section::Keys));
    keys = keysOnSokolovsKey();
    keys->card->showPage(vessar::keys::KeyCard::HistoryPage);
    int row = 0;
    for (int r = 1; r <= keys->card->historyGrid->DataRowCount(); ++r)
        if (keys->card->historyGrid->Cells(2, r) == QLatin1String(kSokolov))
            row = r;
    ASSERT_GT(row, 0);
    keys->card->onHistoryClicked(1, row);
    EXPECT_EQ(w->visibleSection(), vessar::mainwindow::SectionNumber(Section::People));
}

// The batch page is made with the panels, before monitoring makes the event link: it follows the
// link made later, and a key captured at a reader reaches its list.
TEST_F(WholeProgram, AKeyCapturedAtAReaderReachesTheBatchList)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Keys));
    auto* keys = p().panel<vessar::keys::KeySectionPanel>(Section::Keys);
    keys->card->showPage(vessar::keys::KeyCard::BatchPage);
    vessar::keys::KeyBatchPage* page = keys->card->batchPage;
    page->captureButton->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->captureButton->isChecked(); }, 10000))
        << "the capture button only un-presses itself";
    auto* link = vessar::session::EventLink::current();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return link->CaptureKeyClientConnected(); }, 10000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return p().sim->events().welcomedLinks() >= 1; }, 10000));
    serversim::EventFrameFields e;
    e.time = QDateTime::currentDateTime();
    e.dvs = QStringLiteral("00003A1B2C01");
    e.ev1 = 0;
    e.key = QStringLiteral("98765432");
    p().sim->events().push(serversim::EventLinkServer::eventFrame(e));
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->keyList->DataRowCount() == 1; }, 10000));
    EXPECT_TRUE(page->keyList->Cells(2, 1).contains(QStringLiteral("98765432"))) << page->keyList->Cells(2, 1).toStdString();
    EXPECT_TRUE(page->counterLabel->text().endsWith(QStringLiteral(" из 1"))) << page->counterLabel->text().toStdString();
    page->captureButton->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !link->CaptureKeyClientConnected(); }, 10000));
}

// The demo's passage confirmation as the operator meets it: the observer (the account that takes
// confirmations; an administrator gets none) starts monitoring, and the demo stream's request at
// the server room opens a confirmation window within a minute.
TEST_F(WholeProgram, TheDemoStreamAsksTheObserverToConfirmAPassage)
{
    MainWindow* w = p().login(kAccounts[2]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Monitoring));
    p().sim->events().clearReceived();
    clickButton(QStringLiteral("AdvToolBarButton5"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !p().sim->events().receivedOf(QStringLiteral("waitconfirm")).isEmpty(); },
                                       10000))
        << "the observer's event link never asked for confirmations";
    p().sim->events().startDemoStream();
    const bool shown = testsupport::waitUntil([] { return !vessar::monitoring::OpenConfirmDialogs().isEmpty(); }, 60000);
    p().sim->events().stopDemoStream();
    ASSERT_TRUE(shown) << "no confirmation window within a minute of the demo stream";
    vessar::monitoring::ConfirmDialog* dialog = vessar::monitoring::OpenConfirmDialogs().constFirst();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("вход"));
    // The operator's answer goes back to the server.
    auto* allow = dialog->findChild<QPushButton*>(QStringLiteral("yes_btn"));
    ASSERT_NE(allow, nullptr);
    allow->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !p().sim->events().receivedOf(QStringLiteral("confirm")).isEmpty(); }, 10000));
    for (vessar::monitoring::ConfirmDialog* d : vessar::monitoring::OpenConfirmDialogs())
        d->close();
    clickButton(QStringLiteral("AdvToolBarButton5"));
}

// The person card's tab bar at 1280 x 1024: whichever page the operator chooses, its tab and the
// shown tabs on either side of it are in view (the bar has more tabs than it is wide).
TEST_F(WholeProgram, ThePersonCardsChosenTabStaysInViewWithItsNeighbours)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    w->setGeometry(w->screen()->availableGeometry());
    ASSERT_TRUE(p().open(Section::People));
    openFirstPersonCard();
    auto* users = p().panel<vessar::people::UsersSectionPanel>(Section::People);
    QTabWidget* pager = users->cardHost().pager;
    QTabBar* bar = vessar::ui::TabStripBar(users->findChild<QWidget*>(QStringLiteral("AdvOfficePager3Tabs")));
    ASSERT_NE(bar, nullptr);
    QCoreApplication::processEvents();
    QWidget* viewport = bar->parentWidget();
    auto inView = [&] { return viewport->rect().translated(-bar->pos()); };
    std::vector<int> shown;
    for (int i = 0; i < pager->count(); ++i)
        if (pager->isTabVisible(i))
            shown.push_back(i);
    ASSERT_GE(shown.size(), 3u);
    // Forwards through every page, then back to the first.
    std::vector<int> order = shown;
    order.insert(order.end(), shown.rbegin(), shown.rend());
    for (int i : order) {
        SCOPED_TRACE(pager->tabText(i).toStdString());
        pager->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(pager->currentIndex(), i);
        EXPECT_EQ(pager->currentWidget(), pager->widget(i)) << "the page follows its tab";
        EXPECT_EQ(bar->currentIndex(), i) << "the strip marks the chosen page";
        const auto at = std::find(shown.begin(), shown.end(), i);
        std::vector<int> wanted{i};
        if (at != shown.begin())
            wanted.push_back(*(at - 1));
        if (at + 1 != shown.end())
            wanted.push_back(*(at + 1));
        const QRect view = inView();
        for (int t : wanted)
            EXPECT_TRUE(view.contains(bar->tabRect(t))) << pager->tabText(t).toStdString() << " is out of view";
    }
    // A new width lays the tabs out anew: the chosen one keeps its neighbours.
    pager->setCurrentIndex(shown[1]);
    w->resize(w->width() - 100, w->height());
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(inView().contains(bar->tabRect(shown[0])));
    EXPECT_TRUE(inView().contains(bar->tabRect(shown[2])));
}

// The card's further properties: "Свойство #n" in columns of five, read-only, at most 254
// characters, light yellow.
TEST_F(WholeProgram, FurtherPropertiesStandInColumnsOfFive)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::People));
    openFirstPersonCard();
    QWidget* card = p().panel<QWidget>(Section::People);
    auto label = [&](int n) { return card->findChild<QLabel*>(QStringLiteral("dopsvvolabel%1").arg(n)); };
    auto edit = [&](int n) { return card->findChild<QLineEdit*>(QStringLiteral("dopsvvoedit%1").arg(n)); };
    for (int n = 5; n <= 12; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(label(n), nullptr);
        ASSERT_NE(edit(n), nullptr);
        EXPECT_EQ(label(n)->text(), QStringLiteral("Свойство #%1").arg(n));
        EXPECT_TRUE(edit(n)->isReadOnly());
        EXPECT_EQ(edit(n)->maxLength(), 254);
        EXPECT_EQ(edit(n)->width(), 201);
        EXPECT_TRUE(edit(n)->styleSheet().contains(QStringLiteral("#FFFFCC")));
    }
    // Five to a column, 48 pixels apart; the sixth starts the next column 228 pixels on.
    EXPECT_EQ(label(6)->pos() - label(5)->pos(), QPoint(0, 48));
    EXPECT_EQ(label(9)->pos() - label(5)->pos(), QPoint(0, 4 * 48));
    EXPECT_EQ(label(10)->pos() - label(5)->pos(), QPoint(228, 0));
    EXPECT_EQ(edit(5)->pos() - label(5)->pos(), QPoint(0, 16));
}

// Options and switches of the workstation that reach the sections: [dops] dalmarsk hides the full
// load of every controller; a fire-panel journal item that [setup] disable_section hid stays
// hidden when the plan objects are loaded again.
TEST_F(WholeProgram, WorkstationSwitchesReachTheSections)
{
    testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("dalmarsk"), QStringLiteral("1"));
    testsupport::writeSetting(QStringLiteral("setup"), QStringLiteral("disable_section"), QStringLiteral("3.5"));
    MainWindow* w = p().login(kAccounts[1]); // type 2: the section switches apply
    ASSERT_NE(w, nullptr);
    auto* devices = p().panel<vessar::devices::DevicesSectionPanel>(Section::Devices);
    ASSERT_NE(devices, nullptr);
    EXPECT_TRUE(devices->allFullLoadButton->isHidden());
    EXPECT_EQ(devices->allFullLoadButton->objectName(), QStringLiteral("AdvToolBarButton72"));

    auto fireJournalShown = [&] {
        vessar::ui::MenuBar* menu = w->sectionMenu();
        for (int g = 0; g < menu->GroupCount(); ++g)
            for (int i = 0; i < menu->ItemCount(g); ++i)
                if (menu->ItemSection(g, i) == vessar::mainwindow::SectionNumber(Section::FirePanelJournal))
                    return menu->IsItemVisible(g, i);
        return false;
    };
    EXPECT_TRUE(vessar::session::state().workstation().ModuleUnitronik);
    EXPECT_FALSE(fireJournalShown());
    ASSERT_TRUE(vessar::devices::planService().reloadObjects);
    vessar::devices::planService().reloadObjects(w);
    EXPECT_FALSE(fireJournalShown()) << "loading the plan objects again showed the switched-off item";
    p().logout();

    // Without the switches: the button and the item are there.
    testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("dalmarsk"), QString());
    testsupport::writeSetting(QStringLiteral("setup"), QStringLiteral("disable_section"), QString());
    w = p().login(kAccounts[1]);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(p().panel<vessar::devices::DevicesSectionPanel>(Section::Devices)->allFullLoadButton->isHidden());
    vessar::devices::planService().reloadObjects(w);
    EXPECT_TRUE(fireJournalShown());
}

// In the tree view of the devices section, "Удалить" acts on the controller the page shows, not
// on the row the hidden table had selected.
TEST_F(WholeProgram, TreeViewDeletesTheControllerThePageShows)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Devices));
    auto* devices = p().panel<vessar::devices::DevicesSectionPanel>(Section::Devices);
    ASSERT_GT(devices->grid->DataRowCount(), 1);
    devices->grid->SetRow(1); // the table's selection: the first controller
    const QString tableChoice = devices->grid->Cells(1, 1);
    devices->viewSwitchButton->click();
    ASSERT_TRUE(devices->treeViewShown());
    // Another controller chosen in the tree.
    QAbstractItemModel* model = devices->tree->model();
    const QModelIndexList hits = model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("Склад"), 1,
                                              Qt::MatchRecursive | Qt::MatchContains);
    ASSERT_EQ(hits.size(), 1);
    devices->tree->setCurrentIndex(hits.first());
    ASSERT_TRUE(testsupport::waitUntil([&] { return devices->pager->shownId() == QLatin1String("00003C1B2C03"); }, 5000));
    ASSERT_NE(tableChoice, QStringLiteral("00:00:3C:1B:2C:03"));
    p().script.clear();
    p().script.answer(Button::No);
    auto* commands = vessar::devices::ControllerCommandsBinder::of(*devices);
    ASSERT_NE(commands, nullptr);
    EXPECT_EQ(commands->deleteButton->objectName(), QStringLiteral("AdvGlowButton3"));
    commands->deleteButton->click();
    ASSERT_FALSE(p().script.records().empty());
    EXPECT_TRUE(p().script.lastText().contains(QStringLiteral("00:00:3C:1B:2C:03"))) << p().script.lastText().toStdString();
    EXPECT_FALSE(p().script.lastText().contains(tableChoice)) << p().script.lastText().toStdString();
    devices->viewSwitchButton->click();
}
