// The scheme picker for one access: held schemes grey and untickable, schemes meeting a held
// controller light red, free ones tickable; the operator's hidden schemes left out; two picked
// schemes sharing a controller refused with the window left open; the picked line "always".
#include "access/access.h"
#include "access/ui/schemepickerdialog.h"

#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "accessdb.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::access;

namespace {

// Each test runs against a real database: SetUp opens the connections, empties the three tables
// and fills them with the same six schemes and three controllers. The numbers expected in the
// tests depend on these rows.
class SchemePickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        vessar::session::OpenMainConnections(accessDb().mainParams(), accessDb().imageParams());
        // TearDown only closes the connections, so rows of an earlier test may still be there. The
        // delete has to follow the opening, because s() works on the main connection.
        for (const char* t : {"fb_odo", "fb_odo2", "fb_dvs"})
            s().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        for (auto [id, name] : {std::pair{"00003C000001", "К1"}, {"00003C000002", "К2"}, {"00003C000003", "К3"}})
            s().exec(QStringLiteral("INSERT INTO fb_dvs (id,name,stat,vtype) VALUES (:i,:n,0,1)"),
                     {{"i", QString::fromLatin1(id)}, {"n", QString::fromUtf8(name)}});
        // 1 held (К1); 2 meets К1; 3 and 4 free but share К3; 5 without controllers; 6 hidden.
        const QVector<std::tuple<qint64, const char*, QStringList>> schemes{
            {1, "А held", {"00003C000001"}}, {2, "Б red", {"00003C000001", "00003C000002"}}, {3, "В", {"00003C000003"}},
            {4, "Г", {"00003C000003"}}, {5, "Д empty", {}}, {6, "Е hidden", {"00003C000002"}}};
        // One fb_odo row per scheme and one fb_odo2 row per controller in it; scheme 5 therefore
        // gets no fb_odo2 row.
        for (const auto& [id, name, controllers] : schemes) {
            s().exec(QStringLiteral("INSERT INTO fb_odo (id,name) VALUES (:i,:n)"), {{"i", id}, {"n", QString::fromUtf8(name)}});
            for (const QString& c : controllers)
                s().exec(QStringLiteral("INSERT INTO fb_odo2 (ob,kont) VALUES (:i,:k)"), {{"i", id}, {"k", c}});
        }
    }
    void TearDown() override { vessar::session::CloseMainConnections(); }
    vessar::db::Session& s() { return vessar::session::pFIBDatabase1(); }
};

} // namespace

TEST_F(SchemePickerTest, StatesFollowTheHeldSchemes)
{
    // Scheme 1 is held and scheme 6 is hidden through the comma-terminated id list.
    const auto list = LoadPickableSchemes(s(), {1}, QStringLiteral("6,"));
    QStringList t;
    for (const auto& p : list)
        t << QStringLiteral("%1:%2:%3").arg(p.id).arg(int(p.state)).arg(p.controllerNames.join(u'+'));
    // State 1 is held, 2 shares a controller with a held scheme, 0 is free. Schemes 3 and 4 both
    // stay 0, because К3 is shared only between themselves.
    EXPECT_EQ(t, (QStringList{"1:1:К1", "2:2:К1+К2", "3:0:К3", "4:0:К3", "5:0:"}));
    EXPECT_EQ(LoadPickableSchemes(s(), {}, {}).size(), 6);
    EXPECT_TRUE(PickedSchemesOverlap({{"a", "b"}, {"c", "b"}}));
    // An empty controller set overlaps with nothing.
    EXPECT_FALSE(PickedSchemesOverlap({{"a"}, {}, {"b"}}));
}

TEST_F(SchemePickerTest, WindowTicksOnlyFreeSchemesAndRefusesAnOverlap)
{
    // Created before the dialog, so it is in place when a click raises a message; the text is read
    // back below.
    vessar::ui::MessageScript script;
    SchemePickerDialog dialog({1}, QStringLiteral("6,"));
    auto* grid = dialog.findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid37"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->DataRowCount(), 5);
    // This click ticks all the free rows at once and leaves rows 1 and 2 alone.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("AdvGlowButton61")), Qt::LeftButton);
    QList<bool> ticks;
    // Data rows start at 1 and the tick is in column 0; here row numbers equal scheme ids.
    for (int r = 1; r <= 5; ++r)
        ticks << grid->GetCheckBoxState(0, r);
    EXPECT_EQ(ticks, (QList<bool>{false, false, true, true, true}));
    // The picture is saved only when the variable is set; no check depends on it.
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        dialog.grab().save(dir + QStringLiteral("/scheme_picker.png"));

    // Schemes 3 and 4 are both ticked and share К3, so the choice is refused.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("AdvGlowButton1")), Qt::LeftButton);
    EXPECT_EQ(script.texts().value(0), QStringLiteral("Пересечение схем доступа"));
    // QDialog::Accepted is 1, so 0 shows that the dialog was not accepted.
    EXPECT_EQ(dialog.result(), 0);
    // Without scheme 4 the picks are 3 and 5, and 5 has no controllers to share.
    grid->SetCheckBoxState(0, 4, false);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("AdvGlowButton1")), Qt::LeftButton);
    // ASSERT rather than EXPECT, because the next lines index both elements.
    ASSERT_EQ(dialog.picked().size(), 2);
    EXPECT_EQ(PickedSchemeLine(dialog.picked()[0]), (QStringList{"В", "[****] всегда", "", "", "3"}));
    EXPECT_EQ(dialog.picked()[1].id, 5);
}
