// The main window frame on the demo databases: the menu and start section of each operator type,
// the section switches of the settings file, the navigation and the section registry, the status
// bar, the menu auto-hide and the close sequence.
#include "platform/ui/menubar.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/statusbar.h"
#include "mainwindow/controllerwarnings.h"
#include "mainwindow/sectionmenu.h"
#include "mainwindow/serverrequests.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/warningsdialog.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/linkmonitor.h"
#include "session/sessionstate.h"
#include "session/keepalivethread.h"
#include "mainwindow/ui/sectionregistry.h"
#include "session/settings.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"
#include "support/linkfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

using namespace vessar::session;
using namespace vessar::mainwindow;
using vessar::db::Session;
using vessar::ui::Button;

namespace {

// A keep-alive that only records that it runs.
struct FakeKeepAlive {
    // One flag for the whole process. It keeps its value from window to window, so a test that
    // wants to see a start has to clear it first.
    static std::atomic<bool>& running()
    {
        static std::atomic<bool> r{false};
        return r;
    }
    // The three functions start, stop and query the keep-alive. They touch only the flag, so no
    // thread runs and nothing is sent.
    static KeepAlive make()
    {
        return {[] { running() = true; }, [] { running() = false; }, [] { return running().load(); }};
    }
};

class MainWindowTest : public testsupport::DemoDatabasesSuite {
protected:
    // The session state, the section registry and the shut-down flag are global, so each test sets
    // them to known values before it makes a window. The test session points at this test's own
    // settings directory, where writeSetting puts the switches that a test tries out.
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        testsupport::UseTestSession(*s_dbs, m_settings.path());
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        vessar::session::state().setOperatorType(1);
        vessar::session::state().setOperatorSet({});
        vessar::session::state().setOperatorSet2({});
        vessar::session::state().setOperatorSet3({});
        vessar::session::state().setServerOffline(false);
        vessar::session::state().setDbLost(false);
        SetShuttingDown(false);
        ClearRegistry();
        SetKeepAliveFactory(FakeKeepAlive::make);
    }
    void TearDown() override
    {
        // The window goes before the connections it works with. The registry is emptied because
        // its callbacks hold references to local variables of the finished test. Changed database
        // rows are not restored here; the tests that change them do that themselves.
        m_window.reset();
        CloseMainConnections();
        SetKeepAliveFactory(nullptr);
        ClearRegistry();
        SetShuttingDown(false);
        vessar::session::state().setServerOffline(false);
        linktest::resetLink();
    }
    MainWindow* open(int type)
    {
        // The operator type has to be set before the window is made, since the menu and the start
        // section follow from it. m_window keeps ownership. A test that opens several windows
        // resets m_window and closes the main connections first, because the assignment below
        // destroys the old window only after the new one has been constructed.
        vessar::session::state().setOperatorType(quint16(type));
        m_window = std::make_unique<MainWindow>();
        if (!m_window->create()) {
            // Marks the test as failed but still returns the window, not shown, so callers get no
            // null pointer. Tests that expect create() to fail make their own MainWindow instead.
            ADD_FAILURE() << "creation failed";
            return m_window.get();
        }
        m_window->show();
        return m_window.get();
    }
    // Visible items per group, "-" for a hidden group: "0123|0|..." .
    static QString menuText(MainWindow* w)
    {
        // Example: "0|-|012" means that the first group shows its first item, the second group is
        // hidden and the third shows three items. A visible group without visible items gives an
        // empty text, not "-". One digit per item keeps the text unambiguous for up to ten items
        // in a group.
        QStringList groups;
        for (int g = 0; g < w->sectionMenu()->GroupCount(); ++g) {
            if (!w->sectionMenu()->IsGroupVisible(g)) {
                groups << QStringLiteral("-");
                continue;
            }
            QString items;
            for (int i = 0; i < w->sectionMenu()->ItemCount(g); ++i)
                if (w->sectionMenu()->IsItemVisible(g, i))
                    items += QString::number(i);
            groups << items;
        }
        return groups.join(QLatin1Char('|'));
    }

    // Declared before the window, so the settings directory outlives it.
    QTemporaryDir m_settings;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace

TEST_F(MainWindowTest, EachOperatorTypeSeesItsMenuAndStartSection)
{
    // The two rows for type 2 differ only in the dalmarsk2 switch, which adds the third item to
    // the first group. section and group are what the window shows before any click.
    struct Case {
        int type;
        const char* dalmarsk2;
        const char* menu;
        int section;
        int group;
    } cases[] = {
        {1, "", "012345|0123456|0123|01|02|-", 1, 0},
        {2, "", "0|0123456|012|01|-|-", 7, 1},
        {2, "1", "02|0123456|012|01|-|-", 7, 1},
        {3, "", "0|-|012|0|-|-", 4, 2},
        {4, "", "-|-|-|0|-|-", 13, 3},
    };
    for (const auto& c : cases) {
        // Written for every row, also when empty: otherwise the "1" of the third row would still
        // be there for types 3 and 4.
        testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("dalmarsk2"), QString::fromUtf8(c.dalmarsk2));
        MainWindow* w = open(c.type);
        EXPECT_EQ(menuText(w), QString::fromUtf8(c.menu)) << "type " << c.type;
        EXPECT_EQ(w->visibleSection(), c.section) << "type " << c.type;
        EXPECT_EQ(w->sectionMenu()->OpenedGroup(), c.group) << "type " << c.type;
        EXPECT_EQ(w->sectionMenu()->SelectedItem(c.group), 0);
        // The warning and banner timers run once the window is shown.
        EXPECT_TRUE(w->links()->warnpantimer()->isActive());
        EXPECT_TRUE(w->links()->offpantimer()->isActive());
        EXPECT_EQ(w->statusPanels()->PanelText(7), "admin");
        // Each type needs a fresh window and fresh connections, so both go before the next row.
        m_window.reset();
        CloseMainConnections();
    }
}

TEST_F(MainWindowTest, FireJournalItemFollowsTheModuleSwitch)
{
    Session db;
    db.open(s_dbs->mainParams());
    // The module has to be on before the window is created. It is switched off again right after,
    // so later tests find the old value; the menu already built keeps the fifth item in its third
    // group.
    db.exec(QStringLiteral("UPDATE fb_min SET act=1 WHERE name='unitronik496'"));
    MainWindow* w = open(1);
    db.exec(QStringLiteral("UPDATE fb_min SET act=0 WHERE name='unitronik496'"));
    EXPECT_TRUE(vessar::session::state().workstation().ModuleUnitronik);
    EXPECT_EQ(menuText(w), "012345|0123456|01234|01|02|-");
}

TEST_F(MainWindowTest, DisabledSectionsHideTheMenuAndBlockTheStart)
{
    // Numbers in the setting count from 1, while the menu text counts from 0: "2.3" hides the
    // third item of the second group, turning 0123456 into 013456. Entries that name no group or
    // item, such as "x", "2.a" or "0.1", have no effect. Type 1 keeps its full menu whatever is
    // written.
    struct Case {
        int type;
        const char* setting;
        const char* menu;
        int visible; // 0: the block panel
    } cases[] = {
        {2, "2", "0|-|012|01|-|-", 0},
        {2, "2.1", "0|123456|012|01|-|-", 0},
        {2, "2.3", "0|013456|012|01|-|-", 7},
        {2, "x,12,2.a,0,0.1", "0|0123456|012|01|-|-", 7},
        {1, "2", "012345|0123456|0123|01|02|-", 1},
        {3, "3", "0|-|-|0|-|-", 0},
        {4, "1,2,3", "-|-|-|0|-|-", 13},
    };
    for (const auto& c : cases) {
        testsupport::writeSetting(QStringLiteral("setup"), QStringLiteral("disable_section"), QString::fromUtf8(c.setting));
        MainWindow* w = open(c.type);
        EXPECT_EQ(menuText(w), QString::fromUtf8(c.menu)) << c.type << " " << c.setting;
        // The block panel appears only when the start section itself is hidden. With "2.3" type 2
        // still starts in section 7, because the first item of that group remains; with "2.1" or
        // "2" it does not.
        EXPECT_EQ(w->visibleSection(), c.visible) << c.type << " " << c.setting;
        EXPECT_EQ(w->blockPanel->isHidden(), c.visible != 0);
        m_window.reset();
        CloseMainConnections();
    }
}

TEST_F(MainWindowTest, OpeningABlockedGroupShowsTheBlockPanelAndLoadsNothing)
{
    int loads = 0;
    // Only the loader is given, so the window makes the panel itself. The counter shows whether a
    // blocked section gets as far as loading.
    RegisterSection(Section::Reports, {.createPanel = {}, .load = [&](QWidget*) { ++loads; }, .beforeLeave = {}});
    // "4.1" is group index 3, item index 0.
    testsupport::writeSetting(QStringLiteral("setup"), QStringLiteral("disable_section"), QStringLiteral("4.1"));
    MainWindow* w = open(2);
    EXPECT_TRUE(w->sectionBlocked(Section::Reports));
    EXPECT_FALSE(w->sectionMenu()->IsItemVisible(3, 0));
    // A click on a group opens its first item, which is the blocked one here. The button still
    // works because the group has another visible item.
    w->sectionMenu()->GroupButton(3)->click();
    EXPECT_EQ(w->visibleSection(), 0);
    EXPECT_EQ(loads, 0);
    // The other item of the group still opens its section.
    w->sectionMenu()->ItemButton(3, 1)->click();
    EXPECT_EQ(w->visibleSection(), 12);
}

TEST_F(MainWindowTest, NavigationShowsOnePanelAndRunsTheLoaderEachTime)
{
    int peopleLoads = 0;
    int leaves = 0;
    QWidget* madePeople = nullptr;
    // The registered panel is a child of the window, so the window deletes it; madePeople is only
    // a pointer for comparison. The loader has to receive this same panel, already shown.
    RegisterSection(Section::People, {.createPanel =
                                      [&](QWidget* parent) {
                                          madePeople = new QLabel(QStringLiteral("люди"), parent);
                                          // A name that the window must replace, because panels
                                          // are looked up by name.
                                          madePeople->setObjectName(QStringLiteral("whatever"));
                                          return madePeople;
                                      },
                                  .load = [&](QWidget* panel) {
                                      EXPECT_EQ(panel, madePeople);
                                      EXPECT_FALSE(panel->isHidden());
                                      ++peopleLoads;
                                  },
                                  .beforeLeave = {}});
    // With createPanel and load left empty the section still opens; the window makes its panel and
    // there is nothing to load.
    RegisterSection(Section::Modules, {.createPanel = {}, .load = {}, .beforeLeave = [&](QWidget*) { ++leaves; }});
    MainWindow* w = open(1);

    // The registered panel keeps its documented name; an unregistered one shows its title.
    EXPECT_EQ(madePeople->objectName(), "panel2_1");
    EXPECT_EQ(w->sectionPanel(Section::People), madePeople);
    auto* title = w->sectionPanel(Section::Keys)->findChild<QLabel*>(QStringLiteral("SectionTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Ключи");
    EXPECT_EQ(w->sectionPanel(Section::Utilities)->objectName(), "Panel5_2");
    auto* refresh = w->sectionPanel(Section::SystemJournal)->findChild<QPushButton*>();
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->text(), "Обновить системный журнал");

    // "Утилиты" and "Обновления" open the same section.
    w->sectionMenu()->ItemButton(4, 2)->click();
    EXPECT_EQ(w->visibleSection(), 6);
    // This route calls the click handler directly instead of pressing a button; the section must
    // stay the same.
    w->onMenuItemClicked(6, 5, 1);
    EXPECT_EQ(w->visibleSection(), 6);

    // Opening the group of the people shows and loads them even with another item chosen before.
    w->sectionMenu()->GroupButton(1)->click();
    EXPECT_EQ(w->visibleSection(), 7);
    EXPECT_EQ(peopleLoads, 1);
    w->sectionMenu()->ItemButton(1, 1)->click(); // keys
    EXPECT_EQ(w->visibleSection(), 9);
    EXPECT_EQ(w->sectionMenu()->SelectedItem(1), 1);
    w->sectionMenu()->ItemButton(1, 0)->click();
    EXPECT_EQ(peopleLoads, 2); // reloaded every time it is opened
    // A menu left disabled after a load would lock the operator out of every other section.
    EXPECT_TRUE(w->sectionMenu()->isEnabled());

    // Exactly one panel is visible.
    int visible = 0;
    // Asks for each of the sections 1 to 26 by number, so all of them need a panel, registered or
    // not. isHidden looks at the panel's own state and does not depend on whether its parents are
    // on the screen.
    for (int n = 1; n <= 26; ++n)
        visible += w->sectionPanel(Section(n))->isHidden() ? 0 : 1;
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(w->blockPanel->isHidden());

    // Leaving the modules section runs its check once per navigation.
    w->sectionMenu()->GroupButton(0)->click();
    w->sectionMenu()->ItemButton(0, 5)->click();
    EXPECT_EQ(w->visibleSection(), 22);
    // Entering the section does not run the check; only the step away from it does, and the later
    // step between two other sections leaves the count at 1.
    EXPECT_EQ(leaves, 0);
    w->sectionMenu()->ItemButton(0, 0)->click();
    EXPECT_EQ(leaves, 1);
    w->sectionMenu()->ItemButton(0, 1)->click();
    EXPECT_EQ(leaves, 1);
}

TEST_F(MainWindowTest, AFailingLoaderIsReportedAndTheMenuStaysUsable)
{
    RegisterSection(Section::Keys, {.createPanel = {},
                                  .load = [](QWidget*) { throw vessar::db::DbError(QStringLiteral("нет таблицы")); },
                                  .beforeLeave = {}});
    // Takes the message boxes from here on and records them, so the test can read their text
    // without anyone pressing a button.
    vessar::ui::MessageScript script;
    MainWindow* w = open(1);
    w->sectionMenu()->GroupButton(1)->click();
    w->sectionMenu()->ItemButton(1, 1)->click();
    EXPECT_EQ(script.lastText(), "Не удалось загрузить раздел \"Ключи\": ошибка базы данных.\nСообщение сервера: нет таблицы");
    // The failed section stays open instead of jumping back to the one before.
    EXPECT_EQ(w->visibleSection(), 9);
    EXPECT_TRUE(w->sectionMenu()->isEnabled());
}

TEST_F(MainWindowTest, CreationHooksRunAndTheirFailureEndsTheProgram)
{
    int created = 0;
    // By the time the Created hooks run, the panels and the hot key must exist, because hooks look
    // them up in the window they receive.
    RegisterWindowHook(WindowHook::Created, [&](QWidget* mw) {
        ++created;
        EXPECT_NE(mw->findChild<QWidget*>(QStringLiteral("panel1_1")), nullptr);
        EXPECT_NE(mw->findChild<QObject*>(QStringLiteral("HotKeyCtrlAltF")), nullptr);
    });
    {
        MainWindow* w = open(1);
        EXPECT_EQ(created, 1);
        EXPECT_TRUE(FakeKeepAlive::running());
        EXPECT_TRUE(w->shownOnce());
    }
    // The first window and its connections must be gone before a second one is created in the same
    // test.
    m_window.reset();
    CloseMainConnections();
    RegisterWindowHook(WindowHook::Created,
                                 [](QWidget*) { throw vessar::db::DbError(QStringLiteral("Table unknown FB_PLM")); });
    Session db;
    db.open(s_dbs->mainParams());
    const auto logins = [&db] {
        return db.scalar(QStringLiteral("SELECT count(*) FROM fb_syl WHERE evnt='Вход в систему'")).toInt();
    };
    // The successful window above may have journalled a login already, so the count is compared
    // with its value before the failing attempt and not with zero.
    const int loginsBefore = logins();
    vessar::ui::MessageScript script;
    // Made directly, because open() would report the expected failure as a failed test.
    MainWindow w;
    // The first window set the flag. Cleared here, it can only become true again if this window
    // starts the keep-alive.
    FakeKeepAlive::running() = false;
    EXPECT_FALSE(w.create());
    EXPECT_FALSE(FakeKeepAlive::running()); // nothing was started for a window that is not complete
    EXPECT_EQ(logins(), loginsBefore);      // nor journalled as a login
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_TRUE(script.lastText().contains("Table unknown FB_PLM"));
    EXPECT_TRUE(script.lastText().endsWith("Приложение будет закрыто."));
    EXPECT_EQ(script.records().back().caption, "Ошибка");
}

TEST_F(MainWindowTest, UnreachableDatabaseEndsTheCreation)
{
    // The folder does not exist, so the connection fails while the window is being created. One
    // critical message is expected, and create() returns false.
    vessar::session::state().setDbLocation(QStringLiteral("127.0.0.1:/nonexistent-folder"));
    vessar::ui::MessageScript script;
    MainWindow w;
    EXPECT_FALSE(w.create());
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.lastText(), "Невозможно соединиться с базой данных. Приложение будет закрыто!");
    EXPECT_EQ(script.records().back().icon, vessar::ui::Icon::Critical);
}

TEST_F(MainWindowTest, ReminderBarShowsAnOldBackupAndCloses)
{
    Session db;
    db.open(s_dbs->mainParams());
    // The window reads the backup time while it is created, so the old date has to be in place
    // before open(). It is cleared directly afterwards, and the bar keeps the text it already has.
    db.exec(QStringLiteral("UPDATE fb_bkp SET lastr=:t"), {{QStringLiteral("t"), QDateTime(QDate(2020, 3, 4), QTime(5, 6, 7))}});
    MainWindow* w = open(1);
    db.exec(QStringLiteral("UPDATE fb_bkp SET lastr=NULL"));
    EXPECT_FALSE(w->reminderBar->isHidden());
    // The date has leading zeros but the hour does not: 5:06:07, not 05:06:07.
    EXPECT_EQ(w->reminderLabel->text(),
              "Рекомендуется произвести резервирование базы данных. Последние резервирование выполнено 04.03.2020 5:06:07");
    w->reminderCloseButton->click();
    EXPECT_TRUE(w->reminderBar->isHidden());
}

TEST_F(MainWindowTest, WarningsListTexts)
{
    Session db;
    db.open(s_dbs->mainParams());
    MainWindow* w = open(1);
    // No warning picture: the click does nothing.
    bool modalSeen = false;
    // A modal window would hold up the click until it is closed, so the timer is set first: it
    // notes such a window and closes it. Without one the click returns at once and modalSeen stays
    // false.
    QTimer::singleShot(1500, w, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            modalSeen = true;
            m->close();
        }
    });
    w->onStatusPanelClicked(9);
    EXPECT_FALSE(modalSeen);

    // With the picture but no controller to report: still no window.
    emit w->links()->warningsLinkChanged(QString::fromUtf8(kWarningsLinkText), 0);
    EXPECT_TRUE(w->statusPanels()->HasPanelPixmap(10));
    EXPECT_EQ(WarningsListText(db), QString());
    w->onStatusPanelClicked(10);

    // The list was empty a moment ago. A controller without an access scheme and a pending update
    // row now give it something to report.
    db.exec(QStringLiteral("INSERT INTO fb_dvs (id, name, stat, vtype, last_upd_id) VALUES ('00003A0000AA', 'Тест', 0, 1, 0)"));
    db.exec(QStringLiteral("INSERT INTO fb_upd (type_upd, id_upd, flag_upd, time_upd) VALUES (5, '00003A0000AA', 1, 'now')"));
    QString shown;
    // The click below returns only after the dialog has closed, so this runs inside the dialog's
    // own event loop. The text is copied because the dialog is not available afterwards. If no
    // WarningsDialog is open, shown stays empty and the checks at the end fail.
    QTimer::singleShot(0, w, [&] {
        if (auto* f = qobject_cast<WarningsDialog*>(QApplication::activeModalWidget())) {
            shown = f->textView->toPlainText();
            EXPECT_TRUE(f->textView->isReadOnly());
            EXPECT_EQ(f->windowTitle(), "Предупреждения");
            f->close();
        }
    });
    w->onStatusPanelClicked(9);
    // Takes the test's rows out again, since the databases are used by other tests as well.
    db.exec(QStringLiteral("DELETE FROM fb_upd"));
    db.exec(QStringLiteral("DELETE FROM fb_dvs WHERE id='00003A0000AA'"));
    EXPECT_TRUE(shown.startsWith("Контроллер \"Тест\" не закреплен ни за одной схемой доступа.\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Контроллер \"Главный вход\" может содержать неактуальные данные.\n"));
}

TEST_F(MainWindowTest, ServerInformationFromTheStatusBar)
{
    auto sim = linktest::startLoggedIn();
    sim->setServerInfo(QStringLiteral("3.2.61.4.0"), QStringLiteral("3.0.11"));
    vessar::ui::MessageScript script;
    MainWindow* w = open(1);
    // The panel displays rich text, so the version is expected in its HTML-escaped form.
    EXPECT_EQ(w->statusPanels()->PanelText(11), GetFileVersionText().toHtmlEscaped());
    // The spy has to exist before the click, or a quick reply could pass unnoticed. The answer
    // comes through the event loop, hence the wait.
    QSignalSpy done(w, &MainWindow::serverInfoFinished);
    w->onStatusPanelClicked(11);
    ASSERT_TRUE(done.wait(5000));
    EXPECT_TRUE(done.first().at(0).toBool());
    EXPECT_EQ(script.lastText(), "Версия клиента: " + GetFileVersionText() + "\r\nВерсия сервера: 3.2.61.4.0\r\nВерсия Firebird: 3.0.11\r\nCUID: "
                                     + vessar::session::state().sessionUniqueId());
    // One click sends one request, and it carries the access key of the current session.
    const auto req = sim->requestsOf(QStringLiteral("getserverinfo"));
    ASSERT_EQ(req.size(), 1);
    EXPECT_EQ(req.first().value("accesskey").toString(), vessar::session::state().serverAccessKey());

    // While the banner says the server is gone, the click does nothing.
    script.clear();
    w->linkBanner->show();
    w->onStatusPanelClicked(11);
    // Gives a request sent by mistake time to arrive; the count must still be the 1 from the first
    // click.
    QTest::qWait(300);
    EXPECT_EQ(sim->requestsOf(QStringLiteral("getserverinfo")).size(), 1);
    EXPECT_TRUE(script.records().empty());

    // A reply that is not a JSON object shows nothing.
    EXPECT_FALSE(ServerInfoText(jsonansw{QString(), QStringLiteral("[1]"), QString()}, "v", "c").has_value());
    // A reply that carries an error text gives no information either, nor does one that is empty
    // throughout.
    EXPECT_FALSE(ServerInfoText(jsonansw{QStringLiteral("unknown accesskey"), QString(), QString()}, "v", "c").has_value());
    EXPECT_FALSE(ServerInfoText(jsonansw{QString(), QString(), QString()}, "v", "c").has_value());
}

TEST_F(MainWindowTest, MenuHidesItselfOnlyWhileNotPinned)
{
    // The decision table of the auto-hide (client height 700: the band is 90 .. 680).
    struct Case {
        // width is the current menu width, and x and y are the cursor position. 0 can stand for
        // "unchanged" because the widths returned are 1 (closed) or the open width. A closed menu
        // opens at x = 5 but not at x = 10. An open one closes when the cursor leaves it on the
        // left, on the right or above the band; its edge, x = 180 and y = 680, still counts as
        // inside.
        int width, x, y;
        int result; // 0: unchanged
    } cases[] = {{1, 5, 300, 180}, {1, 10, 300, 0}, {1, 5, 89, 0}, {1, 5, 681, 0}, {0, 5, 300, 0},
                 {180, 181, 300, 1}, {180, 100, 300, 0}, {180, 100, 85, 1}, {180, -1, 300, 1}, {180, 180, 680, 0}};
    for (const auto& c : cases) {
        const auto r = MenuAutoHideWidth(c.width, c.x, c.y, 700);
        EXPECT_EQ(r.value_or(0), c.result) << c.width << " " << c.x << " " << c.y;
    }
    // A menu widened for its captions opens to its width and keeps the cursor's band as wide.
    EXPECT_EQ(MenuAutoHideWidth(1, 5, 300, 700, 236).value_or(0), 236);
    // 220 would be outside a menu of 180, but is inside one of 236, so the wider menu stays open.
    EXPECT_FALSE(MenuAutoHideWidth(236, 220, 300, 700, 236).has_value());
    EXPECT_EQ(MenuAutoHideWidth(236, 237, 300, 700, 236).value_or(0), 1);

    MainWindow* w = open(1);
    EXPECT_TRUE(w->menuPinBox()->isChecked());
    EXPECT_FALSE(w->menuAutoHideRunning());
    // The label works like the box: a click on it removes the pin, and that starts the timer.
    QTest::mouseClick(w->menuPinLabel, Qt::LeftButton);
    EXPECT_FALSE(w->menuPinBox()->isChecked());
    EXPECT_TRUE(w->menuAutoHideRunning());
    // Otherwise the timer would go on ticking with the real cursor position and change the width
    // between the checks.
    w->menuHideTimer->stop(); // the test moves the "cursor" itself

    // The menu is as wide as its longest caption: the cursor just right of it closes it.
    EXPECT_FALSE(w->menuAutoHideTick(QPoint(w->menuOpenWidth(), 300)));
    // menuAutoHideTick returns true only when it changed the width. Exactly at the open width the
    // menu stays; one pixel further it closes to 1.
    EXPECT_TRUE(w->menuAutoHideTick(QPoint(w->menuOpenWidth() + 1, 300)));
    EXPECT_EQ(w->menuPanel->width(), 1);
    EXPECT_FALSE(w->menuAutoHideTick(QPoint(5, 300))); // resting after the change
    // Waits out the pause after a change. The same position that was refused just now then opens
    // the menu, so the menu does not flicker at the edge.
    QTest::qWait(600);
    EXPECT_TRUE(w->menuAutoHideTick(QPoint(5, 300)));
    EXPECT_EQ(w->menuPanel->width(), w->menuOpenWidth());
    EXPECT_GE(w->menuOpenWidth(), 180);

    w->menuPinBox()->setChecked(true);
    EXPECT_FALSE(w->menuAutoHideRunning());
}

TEST_F(MainWindowTest, NoAtTheQuestionKeepsEverythingRunning)
{
    vessar::ui::MessageScript script;
    script.answer(Button::No);
    MainWindow* w = open(1);
    // close() returns false when the window refuses to close. The checks below make sure that the
    // question comes before any step of the shut-down: timers, keep-alive and the shut-down flag
    // are as before.
    EXPECT_FALSE(w->close());
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.lastText(), "Вы действительно хотите закрыть программу?");
    EXPECT_EQ(script.records().back().caption, "Вессар Контроль доступа");
    EXPECT_EQ(script.records().back().icon, vessar::ui::Icon::Question);
    EXPECT_FALSE(w->closed());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->links()->warnpantimer()->isActive());
    EXPECT_TRUE(FakeKeepAlive::running());
    EXPECT_FALSE(ShuttingDown());
}

TEST_F(MainWindowTest, CloseSaysByeAndLeavesNoThreadRunning)
{
    auto sim = linktest::startLoggedIn();
    SetKeepAliveFactory(nullptr); // the real keep-alive thread
    int closingHooks = 0;
    // The flag must already be set when the Closing hooks run, so that they can tell a shut-down
    // from normal work. The exception has to be caught by the window, as the rest of the closing
    // steps are still checked below.
    RegisterWindowHook(WindowHook::Closing, [&](QWidget*) {
        ++closingHooks;
        EXPECT_TRUE(ShuttingDown());
        throw std::runtime_error("a link that fails to close does not stop the shut-down");
    });
    vessar::ui::MessageScript script;
    script.answer(Button::Yes);
    MainWindow* w = open(1);
    EXPECT_TRUE(w->keepAliveRunning());
    // Read before closing, so the bye is compared with the key that was valid while the window was
    // open.
    const QString key = vessar::session::state().serverAccessKey();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(w->closed());
    EXPECT_EQ(closingHooks, 1);
    EXPECT_FALSE(w->keepAliveRunning());
    // The timers went with the links object, so nobody may use links() after the close.
    EXPECT_EQ(w->links(), nullptr);
    EXPECT_FALSE(w->menuAutoHideRunning());
    EXPECT_EQ(w->findChild<QObject*>(QStringLiteral("HotKeyCtrlAltF")), nullptr);
    EXPECT_FALSE(pFIBDatabase1().isOpen());
    EXPECT_TRUE(w->byeSent());
    const auto bye = sim->requestsOf(QStringLiteral("bye"));
    ASSERT_EQ(bye.size(), 1);
    EXPECT_EQ(bye.first().value("uniqueid").toString(), vessar::session::state().sessionUniqueId());
    EXPECT_EQ(bye.first().value("accesskey").toString(), key);
    // Checks the exact text: the order of the fields, and no spaces between them.
    EXPECT_EQ(ByeRequestText("AB", "CD"), "{\"command\":\"bye\",\"uniqueid\":\"AB\",\"accesskey\":\"CD\"}");
}

TEST_F(MainWindowTest, CloseWaitsForARunningControllerCheckWithTheEventLoopRunning)
{
    auto sim = linktest::startLoggedIn();
    vessar::ui::MessageScript script;
    script.answer(Button::Yes);
    MainWindow* w = open(1);
    // Marks a check as running, without a thread behind it. FinishWarningCheck has to be called to
    // clear the mark, or the close would wait until its time limit.
    ASSERT_TRUE(TryStartWarningCheck());
    // The check reports its end through the event loop, as the real one does from its thread.
    QTimer::singleShot(300, [] { FinishWarningCheck(); });
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(w->close());
    // Slightly under the 300 ms, since a Qt timer may fire a little early and the clock starts
    // after the timer was set. A shorter time would mean that the close did not wait.
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_LT(t.elapsed(), 10000); // a busy wait would sit out its 30 s
    EXPECT_FALSE(ReadWarningFlags().checkRunning);
    // The bye still goes out, once, after the wait.
    EXPECT_TRUE(w->byeSent());
    EXPECT_EQ(sim->requestsOf(QStringLiteral("bye")).size(), 1);
}

TEST_F(MainWindowTest, CloseWhileTheServerIsOfflineSendsNoBye)
{
    auto sim = linktest::startLoggedIn();
    vessar::ui::MessageScript script;
    script.answer(Button::Yes);
    MainWindow* w = open(1);
    // Set only after the window has opened, as if the server went away during work. The login was
    // valid, so only this flag keeps the bye back.
    vessar::session::state().setServerOffline(true);
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->byeSent());
    EXPECT_FALSE(FakeKeepAlive::running());
    // Lets a request that was sent anyway reach the simulator before its list is checked.
    QTest::qWait(200);
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("bye")).isEmpty());
}

TEST_F(MainWindowTest, StartUpMakesTheRealMainWindow)
{
    // The caller owns the returned window. It starts in section 1 because SetUp has set operator
    // type 1.
    std::unique_ptr<MainWindow> form(CreateMainWindow());
    ASSERT_NE(form, nullptr);
    form->show();
    EXPECT_EQ(form->visibleSection(), 1);
    // The first window and its connections are dropped, so that the second attempt really has to
    // connect to the new location.
    form.reset();
    CloseMainConnections();
    // A window that cannot be made is reported by its factory and ends the start-up.
    vessar::session::state().setDbLocation(QStringLiteral("127.0.0.1:/nonexistent-folder"));
    vessar::ui::MessageScript script;
    EXPECT_EQ(CreateMainWindow(), nullptr);
    // One message in all: whoever receives the null pointer need not report the failure again.
    EXPECT_EQ(script.records().size(), 1u);
}
