// The access page inside the person card of the users section: loaded when turned to, its digest
// taken at load, a save that changed only personal fields leaving the access rows alone, and a
// schedule chosen on the page stored by the card's save; the day view sits on its own page.
#include "access/ui/personaccesspage.h"
#include "access/ui/persondayview.h"

#include "people/peoplefixture.h"
#include "people/ui/personcardview.h"
#include "printing/ui/passprintpage.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "people/userstablequeries.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/shellfixture.h"

#include <QDate>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vessar::access;
using vessar::db::Params;
using vessar::people::PersonCardView;

namespace {

QString accessSql(int y)
{
    // A schedule of last year's row stays stored as it is until the accesses change.
    return QStringLiteral(R"SQL(
INSERT INTO fb_gra (id,name,vyear) VALUES (11,'Дневной',%1);
INSERT INTO fb_gra (id,name,vyear) VALUES (12,'Ночной',%1);
INSERT INTO fb_odo (id,name) VALUES (501,'Офис');
INSERT INTO fb_key (id,guid,dn,cid,flag3,flag2) VALUES (1000001,1700000001001,1,0,0,0);
INSERT INTO fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) VALUES (1700000001001,501,%2,99,%1,11,1);
COMMIT;
)SQL")
        .arg(y)
        .arg(y - 1);
}

class CardAccessPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        y = QDate::currentDate().year();
        dbs = std::make_unique<testsupport::TestDatabases>(false, peopletest::registerSql() + accessSql(y));
        testsupport::UseTestSession(*dbs, settings.path());
        vessar::session::OpenMainConnections(dbs->mainParams(), dbs->imageParams());
        auto& ws = vessar::session::state().workstation();
        ws.TarvelpromMode = false;
        ws.WiegandKeyView = false;
        ws.UserDopNumbers.clear();
        ws.UserDopColumns.clear();
        ws.UserDopEdits.clear();
        vessar::people::RegisterPersonCard();
        RegisterPersonAccessPage();
        panel = std::make_unique<vessar::people::UsersSectionPanel>();
        panel->resize(1400, 900);
        panel->show();
        panel->OpenSection();
        panel->editPanelButton->setChecked(true);
        panel->onEditPanelButton();
        auto* grid = panel->table()->grid();
        grid->SetRow(grid->FindRow(vessar::people::ColId, peopletest::kIvanov));
        panel->onCardTimer();
        card = PersonCardView::of(panel->cardHost());
    }
    void TearDown() override
    {
        panel.reset();
        vessar::people::SetCardPageLoader(PersonCardView::PageAccess, {});
        vessar::people::SetCardPageLoader(PersonCardView::PageTimetable, {});
        vessar::session::CloseMainConnections();
        dbs.reset();
    }
    vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }
    QString storedRow()
    {
        const auto r = db().query(QStringLiteral("SELECT gyear1,graph1,gyear2,graph2,flag1 FROM fb_tdg WHERE userid=:u"),
                                  Params{{QStringLiteral("u"), peopletest::kIvanov}});
        QStringList out;
        for (const auto& row : r.rows)
            out << QStringList{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                               row.value(3).toString(), row.value(4).toString()}
                       .join(u' ');
        return out.join(u'|');
    }

    QTemporaryDir settings;
    int y = 0; // the year of the rows, taken once
    std::unique_ptr<testsupport::TestDatabases> dbs;
    std::unique_ptr<vessar::people::UsersSectionPanel> panel;
    PersonCardView* card = nullptr;
};

} // namespace

TEST_F(CardAccessPage, LoadedWhenTurnedToAndStoredByTheCardsSave)
{
    const QString before = storedRow();
    EXPECT_EQ(card->accessGrid->DataRowCount(), 0); // not read before the page is turned to
    panel->cardHost().pager->setCurrentIndex(PersonCardView::PageAccess);
    PersonAccessPage* page = PersonAccessPage::of(panel->cardHost().pager->widget(PersonCardView::PageAccess));
    ASSERT_TRUE(page);
    ASSERT_EQ(card->accessGrid->DataRowCount(), 1);
    EXPECT_EQ(page->schemeGrid->Cells(1, 1), QStringLiteral("[%1] Дневной").arg(y));
    EXPECT_FALSE(card->accessDigest->text().isEmpty());
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        panel->findChild<QWidget*>(QStringLiteral("Panel24"))->grab().save(dir + QStringLiteral("/card_access_page.png"));
        panel->cardHost().pager->setCurrentIndex(PersonCardView::PagePass);
        card->passPage->onPreviewTimer();
        panel->findChild<QWidget*>(QStringLiteral("Panel24"))->grab().save(dir + QStringLiteral("/card_pass_page.png"));
        panel->cardHost().pager->setCurrentIndex(PersonCardView::PageAccess);
    }

    // Only a personal field changed: the access rows stay as stored (last year's slot included).
    vessar::ui::MessageScript script;
    card->phone->setText(QStringLiteral("555"));
    card->save();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены!"));
    EXPECT_EQ(storedRow(), before);

    // A schedule chosen on the page: the save writes this year's and next year's slots anew.
    panel->cardHost().pager->setCurrentIndex(PersonCardView::PageAccess);
    ASSERT_EQ(card->accessGrid->DataRowCount(), 1);
    page->onScheduleChosen(1, 1, 1); // "[y] Ночной"
    card->save();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены!"));
    EXPECT_EQ(storedRow(), QStringLiteral("%1 12 %2 0 1").arg(y).arg(y + 1));

    // The day view has its own page.
    EXPECT_TRUE(panel->cardHost().pager->widget(PersonCardView::PageTimetable)->findChild<PersonDayView*>());
}
