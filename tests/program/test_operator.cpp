// The operator's first hour with the demo: the passage confirmation of the demo stream reaches the
// observer, and the person card's tabs stay in view at the screen's size.
#include "programfixture.h"

#include "monitoring/ui/confirmdialog.h"
#include "people/ui/usersectionpanel.h"
#include "platform/db/db.h"
#include "platform/ui/tabbars.h"
#include "serversim/eventlink.h"

#include <QDateTime>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <vector>

using namespace wholeprogram;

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
    // The stream's passes go into the journal as the server's would; they are taken out again at
    // the end, so that the cases after this one find the demo data's passes as they were. The
    // stream numbers its events on from the largest id it saw when it first loaded the demo data,
    // which other cases may have passed since: its events are told by their time (the demo data's
    // lie days back), leaving out whatever the journal already held from that second on.
    vessar::db::Session db;
    db.open(p().dbs.mainParams());
    const QDateTime streamStart = QDateTime::currentDateTime().addSecs(-1);
    QStringList heldBefore{QStringLiteral("0")};
    for (const auto& row : db.query(QStringLiteral("SELECT id FROM fb_evn WHERE dt >= :since"),
                                    {{QStringLiteral("since"), streamStart}})
                               .rows)
        heldBefore << QString::number(row.value(0).toLongLong());
    struct DropStreamEvents {
        vessar::db::Session& db;
        QDateTime since;
        QString keep;
        ~DropStreamEvents()
        {
            db.exec(QStringLiteral("DELETE FROM fb_evn WHERE dt >= :since AND id NOT IN (%1)").arg(keep),
                    {{QStringLiteral("since"), since}});
        }
    } dropStreamEvents{db, streamStart, heldBefore.join(QLatin1Char(','))};
    // The stream at a tenth of a second a frame instead of the demo's second and a half: its
    // confirmation request (every twelfth frame) comes within a couple of seconds.
    p().sim->events().startDemoStream(100);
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
