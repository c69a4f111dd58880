#pragma once
// The fixture of the whole-program test, shared by the files of its rows: one set of demo
// databases, one simulator and the program's own RegisterModules() for the whole run, the login
// of each operator type, the helpers that find and open windows, and the opener rows.
//
// How a file adds its rows:
// - Each opener (toolbar button, menu, double click, hot key) is one line of an OpenerRows list in
//   any .cpp file of this folder: the operator types that have it, the section, what the operator
//   does (a short text for the failure message, and the code that does it), and the objectName of
//   the window (or panel) that must appear. A window that appears is closed again by the walk;
//   `inside` runs while it is open (e.g. to open a window from it, or to check what it shows).
//   The walk (EveryVisibleSectionShowsItsPanelAndEveryOpenerItsWindow) runs every row once per
//   operator type it names, on that type's single login.
// - A case that needs more than one window opens its own login: TEST_F(WholeProgram, ...).
#include "app/programstart.h"
#include "mainwindow/section.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/menubar.h"
#include "serversim/controllerstandins.h"
#include "serversim/dahua_behaviour.h"
#include "serversim/serversim.h"
#include "serversim/tank_behaviour.h"
#include "serversim/terminal_behaviour.h"
#include "serversim/uface_behaviour.h"
#include "serversim/unitronik_behaviour.h"
#include "support/fbfixture.h"
#include "support/programsession.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

class QAbstractButton;
class QAbstractItemView;
class QTabWidget;
class QTreeWidget;

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vessar::keys {
class KeySectionPanel;
}
namespace vessar::ui {
class StringGrid;
}

namespace wholeprogram {

using vessar::mainwindow::MainWindow;
using vessar::mainwindow::Section;
using vessar::ui::Button;

inline constexpr char kSokolov[] = "1700000000001"; // holds key 1000001
inline constexpr char kSokolovKey[] = "1000001";

// Operator types as row masks.
inline constexpr int A = 1 << 1; // administrator
inline constexpr int C = 1 << 2; // type 2
inline constexpr int O = 1 << 3; // type 3
inline constexpr int R = 1 << 4; // type 4

struct Account {
    int type;
    const char* login;
    const char* password;
};
inline constexpr Account kAccounts[] = {{1, "admin", "admin"}, {2, "clerk", "clerk"}, {3, "operator", "operator"}, {4, "reporter", "reporter"}};

// One set of databases, one simulator and one settings folder for the whole program; one login
// (and one main window) per operator type at a time.
struct Program {
    testsupport::TestDatabases dbs;
    // The day the demo data is dated from: the database server's date once the databases were
    // made. The demo's passes lie before it; passes the cases put in lie on it or later, whatever
    // day it is when a case runs.
    QDate demoDay;
    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<serversim::ControllerStandIns> controllers;
    std::unique_ptr<serversim::TerminalBehaviour> hikvision;
    std::unique_ptr<serversim::DahuaBehaviour> dahua;
    std::unique_ptr<serversim::UfaceBehaviour> uface;
    std::unique_ptr<serversim::TankBehaviour> tank;
    std::unique_ptr<serversim::UnitronikPanel> unitronik;
    QTemporaryDir settings;
    // The settings folder the program's start-up settles on (its per-user folder under `settings`).
    QString settingsFolder;
    std::unique_ptr<MainWindow> window;
    std::vector<std::unique_ptr<QWidget>> startupWindows;
    vessar::ui::MessageScript script;

    Program();
    ~Program();

    // The program's start-up (vessar::app::StartProgram, as main() runs it): the Russian locale and
    // translations, the client configuration, the settings folder, the single-instance lock, the
    // login window, in which the operator logs in, the windows of start-up in their order, the main
    // window shown. Settings of the workstation are written before. start() says how the start-up
    // ended (`status`: the login window's last status line); login() fails the case unless the
    // main window is shown.
    vessar::app::StartupEnd start(const Account& account, QString* status = nullptr);
    MainWindow* login(const Account& account);
    void logout();

    // The main window's section panel.
    template <class T>
    T* panel(Section section) const
    {
        return window ? qobject_cast<T*>(window->sectionPanel(section)) : nullptr;
    }

    // Opens the section as the operator does: its item of the left menu.
    bool open(Section section) { return testsupport::OpenSectionByMenu(window.get(), section); }

    // Rows of the operator journal (fb_syl) of `login` with the event text `text`.
    int journalRows(const QString& login, const QString& text);
    // One value read from the main database on a connection of the test's own, as a check reads
    // what the window should show.
    QVariant mainValue(const QString& sql, const vessar::db::Params& params = {});
};

// The program of the running test suite (made once for the suite WholeProgram).
extern Program* g_program;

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

// Runs `trigger` and waits for the window named `expected` to appear, modal or not; runs `inside`
// while it is open, as the operator acts: once no wait of the program holds the input back (a
// window that asks the server as it opens shows the answer by then), then closes it. A modal window other than the expected one is closed after
// five seconds (and reported), so that a wrong opener never hangs the run. Returns whether the
// window appeared.
// Whether the whole window (with its frame) lies inside the available area of its screen.
bool insideScreen(const QWidget* w);

bool expectWindow(const std::function<void()>& trigger, const QString& expected,
                  const std::function<void(QWidget*)>& inside = {}, QString* unexpected = nullptr);

// Clicks the enabled button of that objectName (see find()).
void clickButton(const QString& name);

// Presses the button with the mouse as the operator does; fails the case when the operator could
// not (hidden, covered or disabled).
void press(QAbstractButton* button);

// The person card of the users section open on Соколов.
void openFirstPersonCard();

// The key card of the keys section on the demo key held by Соколов.
vessar::keys::KeySectionPanel* keysOnSokolovsKey();

// The section's panel as the program shows it.
QWidget* sectionPanel(Section section);

// Chooses the operator type of the accounts section's add page, as the operator picks it.
void chooseNewAccountType(int type);

// Opens the first schedule of a schedules page (its pager turned to " Графики "), as a click on it does.
// The list of a schedules page (`pagerName`'s second tab, `listName`) shown, or null.
QTreeWidget* shownScheduleList(Section section, const char* pagerName, const char* listName);
void openFirstSchedule(Section section, const char* pagerName, const char* listName);

// Picks the first row of a section's grid, as a click on it does.
void pickFirstRow(Section section, const char* grid);

// ---- what a window shows -------------------------------------------------------------------------

// Every text `root` shows to the operator: its title, the texts of its labels, buttons, fields,
// boxes, group boxes and tabs, and the items and cells of its lists, tables and trees.
QStringList shownTexts(QWidget* root);

// Whether one of them contains `text`; a failure names the window and what it shows.
::testing::AssertionResult shows(QWidget* root, const QString& text);

// The rows a list shows (a grid's data rows, a tree's items at every level, a list's items), each
// as the texts of its cells joined by single spaces.
QStringList listedRows(QAbstractItemView* view);

// What only the fixture's data passes: `view` lists exactly `count` rows, more than none, and one
// of them holds `text` (read from the database by the case, not from the window).
::testing::AssertionResult listsExactly(QAbstractItemView* view, int count, const QString& text);

// Clicks the tab `index` of `pager` as the operator does.
void clickTab(QTabWidget* pager, int index);

// A right click on the cell (col, row) of `grid` and the item named `item` of the menu it opens
// (or of one of its submenus).
void chooseFromGridMenu(vessar::ui::StringGrid* grid, int col, int row, const char* item);

// Whether the message boxes recorded since the last clear are those `expected` names, in order
// (each text contains its line).
::testing::AssertionResult messagesWere(const std::vector<const char*>& expected);

// ---- the opener rows --------------------------------------------------------------------------------

struct Opener {
    int types;
    Section section;
    const char* how;                         // what the operator does
    std::function<void()> trigger;           // does it
    const char* expected;                    // the window (or panel) that then shows
    std::function<void(QWidget*)> inside {}; // while that window is open
    // The message boxes the row shows, in their order: each text contains its line. A row that
    // names none must show none.
    std::vector<const char*> messages {};
    std::function<void()> after {};          // once the window is closed again
};

// Adds rows to the walk: a file of rows holds one `const OpenerRows rows{{...}};`.
struct OpenerRows {
    explicit OpenerRows(std::vector<Opener> rows);
};

// Every row of every file.
const std::vector<Opener>& openers();

// ---- texts cut short --------------------------------------------------------------------------------

// The texts an operator cannot read whole under `root`: every title of a shown horizontal header
// (grids, trees) narrower than its text at the header's font, with its margins, picture and sort
// mark. `checked` counts the titles looked at.
QStringList elidedHeaderTitles(QWidget* root, int* checked);

// Whole texts: no caption, tab, button, label, group title or column header of `window` (as it
// stands: what is shown) is cut short or clipped; a failure lists each cut text (wholetexts.h).
// expectWindow() runs it on every window it sees, before `inside`.
void expectWholeTexts(QWidget* window);

// The captions of the left menu whose button shows less than it needs (a narrow button, or one
// clipped by the menu's edge); every group is opened in turn.
QStringList elidedMenuCaptions(vessar::ui::MenuBar* menu, int* checked);

// The same for a section just shown: lists read on a worker fill, and grids size their columns, a
// few turns of the event loop later.
QStringList elidedHeaderTitlesOnceFitted(QWidget* section, int* checked);

// ---- the suite -----------------------------------------------------------------------------------

// Every case of every file is of this one suite, so that the program is made (and its modules
// registered) once.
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
        for (const char* key : {"dalmarsk", "tarvelprom", "dops8756"})
            testsupport::writeSetting(QStringLiteral("dops"), QString::fromUtf8(key), QString());
        testsupport::writeSetting(QStringLiteral("setup"), QStringLiteral("disable_section"), QString());
        // Answers one case queued and never used would answer the next case's questions.
        g_program->script.dropAnswers();
    }
    Program& p() { return *g_program; }
};


} // namespace wholeprogram
