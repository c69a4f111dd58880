// The Hikvision tab inside the person card: loaded when its page is first shown for a person, and
// written by the card's own save (face and fingerprints), only while the module is on.
#include "biometrics/hikvisionterminals.h"
#include "biometrics/ui/hikvisioncardtab.h"
#include "people/peoplefixture.h"
#include "people/registersuite.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using vessar::people::PersonCardView;

namespace {

// Runs the tab inside the real users section, so that card->save() and not the test decides
// whether the tab's edits reach the database.
class HikvisionCardSave : public peopletest::RegisterSuite {
protected:
    // Runs once for the whole suite, while SetUp runs before each test; that is why SetUp empties
    // the two tables itself.
    static void SetUpTestSuite() { StartSuite(peopletest::registerSql()); }
    void SetUp() override
    {
        OpenSession({});
        auto& ws = vessar::session::state().workstation();
        // ws is a reference to the session's own settings, so this resets them all, the module
        // switch included. Each test sets the switch it needs.
        ws = {};
        // Comes before the deletes, which need both tables to exist.
        CreateMissingHikvisionTables(vessar::session::pFIBDatabase1(), vessar::session::pFIBDatabase2());
        image().exec(QStringLiteral("DELETE FROM HIKVISION_FACES"));
        image().exec(QStringLiteral("DELETE FROM HIKVISION_FINGERS"));
        // Both registrations are done before openTab builds the section and its card.
        HikvisionCardTab::Register();
        vessar::people::RegisterPersonCard();
    }
    void TearDown() override { panel.reset(); }
    vessar::db::Session& image() { return vessar::session::pFIBDatabase2(); }
    int rows(const QString& table)
    {
        // A table name cannot be a bound parameter, so it is put into the SQL text, while the
        // person's id is bound.
        return image().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE userid=:u").arg(table),
                              {{QStringLiteral("u"), peopletest::kIvanov}}).toInt();
    }
    // The users section with its card on Ivanov, the Hikvision page shown.
    HikvisionCardTab* openTab()
    {
        panel = std::make_unique<vessar::people::UsersSectionPanel>();
        panel->resize(1400, 900);
        panel->OpenSection();
        panel->editPanelButton->setChecked(true);
        panel->onEditPanelButton();
        auto* grid = panel->table()->grid();
        grid->SetRow(grid->FindRow(0, peopletest::kIvanov));
        // Called directly instead of waiting for the timer to fire after the row change. The card
        // is fetched afterwards, and then its page is switched.
        panel->onCardTimer();
        card = PersonCardView::of(panel->cardHost());
        panel->cardHost().pager->setCurrentIndex(PersonCardView::PageHikvision);
        return HikvisionCardTab::ofPage(panel->cardHost().pager->widget(PersonCardView::PageHikvision));
    }
    std::unique_ptr<vessar::people::UsersSectionPanel> panel;
    PersonCardView* card = nullptr;
};

} // namespace

TEST_F(HikvisionCardSave, TheCardSaveWritesTheTabWhileTheModuleIsOn)
{
    vessar::ui::MessageScript script;
    vessar::session::state().workstation().ModuleHikvision = true;
    HikvisionCardTab* tab = openTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->personId(), peopletest::kIvanov);
    EXPECT_EQ(panel->cardHost().pager->widget(PersonCardView::PageHikvision)->objectName(), QStringLiteral("AdvOfficePage63"));

    QImage face(480, 640, QImage::Format_RGB32);
    face.fill(Qt::darkCyan);
    // Hands the picture to the tab directly, so no terminal or simulated server is needed.
    tab->takeFace(face);
    tab->faceAccess->setChecked(true);
    // The scripted answer has to be set before onPasteFinger asks for the text.
    script.text(QString(64, QLatin1Char('C')));
    tab->onPasteFinger(4);
    tab->fingerAccess->setChecked(true);
    card->save();
    EXPECT_EQ(rows(QStringLiteral("HIKVISION_FACES")), 1);
    EXPECT_EQ(image().scalar(QStringLiteral("SELECT fingernum FROM HIKVISION_FINGERS WHERE userid=:u"),
                             {{QStringLiteral("u"), peopletest::kIvanov}}).toInt(), 4);

    // With the module off the card's save leaves the rows alone.
    vessar::session::state().workstation().ModuleHikvision = false;
    // Leaves a deletion pending in the tab, so the count of 1 after the save shows that the tab
    // was not asked, rather than that nothing had changed.
    tab->onDeleteFace();
    card->save();
    EXPECT_EQ(rows(QStringLiteral("HIKVISION_FACES")), 1);
}
