// Pictures of the person card on the demo register (its pages, the adding mode) and of the
// deletion and guest batch dialogs (vessar-screenshots).
#include "people/ui/guestbatchdialog.h"
#include "people/ui/persondeletedialog.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "people/persondelete.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vessar::people;

// Photographs the person card inside the users section, then the deletion and guest batch dialogs.
// SetUp prepares the output folder, the session and the connections, and registers the card before
// any panel exists, since the test finds the card through the panel's host. The test selects a
// person, walks through chosen pages, enters and leaves the adding mode, and only shows the two
// dialogs without confirming them.
class PersonCard : public testsupport::DemoDatabasesSuite {
protected:
    void SetUp() override
    {
        dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
        QDir().mkpath(dir);
        testsupport::UseTestSession(*s_dbs, settings.path());
        vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
        RegisterPersonCard();
    }
    void TearDown() override { vessar::session::CloseMainConnections(); }

    QString dir;
    QTemporaryDir settings;
};

TEST_F(PersonCard, CardPagesAndDialogs)
{
    UsersSectionPanel panel;
    panel.resize(1500, 900);
    panel.show();
    panel.OpenSection();
    panel.editPanelButton->setChecked(true);
    panel.onEditPanelButton();
    panel.table()->grid()->SetRow(3);
    // Calls the timer's handler at once, so the card follows the newly selected row without
    // waiting for the delay.
    panel.onCardTimer();
    PersonCardView* card = PersonCardView::of(panel.cardHost());
    ASSERT_NE(card, nullptr);
    auto* pager = panel.cardHost().pager;
    // Pager indexes paired with file names; only these five pages are photographed.
    const std::pair<int, const char*> pages[] = {{0, "card-page0"}, {1, "card-page1-photo"}, {5, "card-page5-events"},
                                                 {8, "card-page8-mailing"}, {11, "card-page11-vehicles"}};
    for (const auto& [index, name] : pages) {
        pager->setCurrentIndex(index);
        // The events are requested explicitly once their page is current, otherwise the picture
        // could show an empty list.
        if (index == PersonCardView::PageEvents)
            card->showLastEvents();
        QApplication::processEvents();
        EXPECT_TRUE(panel.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
    }
    card->startNewPerson(false);
    QApplication::processEvents();
    EXPECT_TRUE(panel.grab().save(dir + QStringLiteral("/card-adding.png")));
    // Leaves the adding mode without saving, so the picture adds nobody to the register.
    card->cancelNewPerson();

    PersonDeleteDialog* del = PersonDeleteDialog::instance();
    // Only the question is shown, as the dialog is never accepted and nobody is deleted.
    del->prepare(DeleteQuestion(QStringLiteral("Соколов"), QStringLiteral("Андрей")), 0);
    del->show();
    del->adjustSize();
    QApplication::processEvents();
    EXPECT_TRUE(del->grab().save(dir + QStringLiteral("/TForm75.png")));
    del->hide();

    GuestBatchDialog batch;
    batch.prepare();
    batch.show();
    batch.adjustSize();
    QApplication::processEvents();
    EXPECT_TRUE(batch.grab().save(dir + QStringLiteral("/TForm32.png")));
}
