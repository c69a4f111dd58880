// A person's access on one day: intervals into ten-minute slots, each controller with its own
// scheme's intervals, "always" filling the day, next year's schedule on a date of next year, a
// day without a mode, and the page drawing the planner.
#include "access/access.h"
#include "access/ui/dayplanner.h"
#include "access/ui/persondayview.h"

#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "accessdb.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::access;

namespace {

// Fixture for one day's access: SetUp stores a single schedule with a single timed day, each test
// adds the holder rows it needs through access(), and view() turns the loaded columns into short
// strings to compare. The tests run on the main connection, so s() is usable only between SetUp
// and TearDown.
class DayAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        vessar::session::OpenMainConnections(accessDb().mainParams(), accessDb().imageParams());
        clearAccessTables(s());
        // These two tables are refilled below with fixed ids, so rows left by an earlier test
        // would clash or add columns.
        for (const char* t : {"fb_odo2", "fb_dvs"})
            s().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // Scheme 1 holds one controller and scheme 2 holds two, which lets a test tell columns of
        // different schemes apart.
        for (auto [id, name, scheme] : {std::tuple{"00003C000001", "Вход", 1}, {"00003C000002", "Склад", 2}, {"00003C000003", "Архив", 2}}) {
            s().exec(QStringLiteral("INSERT INTO fb_dvs (id,name,stat,vtype) VALUES (:i,:n,0,1)"),
                     {{"i", QString::fromLatin1(id)}, {"n", QString::fromUtf8(name)}});
            s().exec(QStringLiteral("INSERT INTO fb_odo2 (ob,kont) VALUES (:o,:i)"), {{"o", scheme}, {"i", QString::fromLatin1(id)}});
        }
        // Mode id2 10: 08:05-17:55 and 22:00-24:00, set on 10 June 2025 of schedule 700.
        const qint64 mode = AddTimeMode(s(), QStringLiteral("День"));
        SaveTimeMode(s(), mode, QStringLiteral("День"), QStringLiteral("clRed"),
                     {{NewRecordId(), {8 * 60 + 5, 17 * 60 + 55}}, {NewRecordId(), {22 * 60, 24 * 60}}}, QStringLiteral("День"));
        // The mode gets a known id2, because the schedule's day entry below refers to it by that
        // number, 10, and not by the row id.
        s().exec(QStringLiteral("update fb_trg set id2=10 where id=:i"), {{"i", mode}});
        // Only 10 June is given a mode, so any other day of 2025 in schedule 700 has none.
        s().exec(QStringLiteral("INSERT INTO fb_gra (id,name,vyear,id2,prost) VALUES (700,'Г',2025,1,:p)"),
                 {{"p", BuildProst({{QDate(2025, 6, 10), 10}})}});
    }
    void TearDown() override { vessar::session::CloseMainConnections(); }
    vessar::db::Session& s() { return vessar::session::pFIBDatabase1(); }
    // Stores one holder row with two schedule and year pairs; flag1 is fixed at 1, so all schemes
    // given to a person here share one access number.
    void access(qint64 user, qint64 scheme, qint64 g1, int y1, qint64 g2, int y2)
    {
        s().exec(QStringLiteral("INSERT INTO fb_tdg (userid,td,graph1,gyear1,graph2,gyear2,flag1) VALUES (:u,:t,:g1,:y1,:g2,:y2,1)"),
                 {{"u", user}, {"t", scheme}, {"g1", g1}, {"y1", y1}, {"g2", g2}, {"y2", y2}});
    }
    // Gives one string per column, such as "Вход:48-108,132-144". A column without spans still
    // yields "Вход:", which keeps a controller with no interval distinct from no controller at
    // all. Nothing is sorted, so the tests also check the loader's order.
    QStringList view(qint64 person, const QDate& date)
    {
        QStringList t;
        for (const DayColumn& c : LoadDayAccess(s(), person, date)) {
            QStringList spans;
            for (const auto& sp : c.spans)
                spans << QStringLiteral("%1-%2").arg(sp.begin).arg(sp.end);
            t << c.controller + QLatin1Char(':') + spans.join(u',');
        }
        return t;
    }
};

} // namespace

TEST_F(DayAccessTest, IntervalsBecomeSlots)
{
    // The start rounds down and the end rounds up to whole ten-minute slots: 485 minutes gives 48,
    // 1075 gives 108. The text keeps the exact times.
    EXPECT_EQ(SlotsOfInterval(8 * 60 + 5, 17 * 60 + 55), (DaySlotSpan{48, 108, QStringLiteral("08:05:00 - 17:55:00")}));
    // An end of 0 means midnight at the close of the day, hence slot 144.
    EXPECT_EQ(SlotsOfInterval(22 * 60, 0), (DaySlotSpan{132, 144, QStringLiteral("22:00:00 - 24:00:00")}));
}

TEST_F(DayAccessTest, EachControllerShowsItsOwnSchemesDay)
{
    access(1, 1, 700, 2025, 0, 0);
    // Schedule 8888 is "always", so both controllers of scheme 2 fill slots 0-144 whatever the
    // date.
    access(1, 2, 8888, 2025, 0, 0);
    EXPECT_EQ(view(1, QDate(2025, 6, 10)), (QStringList{"Вход:48-108,132-144", "Архив:0-144", "Склад:0-144"}));
    // A day without a mode: the controllers and no interval.
    EXPECT_EQ(view(1, QDate(2025, 6, 11)), (QStringList{"Вход:", "Архив:0-144", "Склад:0-144"}));
    // Nothing for another year; next year's slot on a date of next year.
    EXPECT_TRUE(view(1, QDate(2026, 6, 10)).isEmpty());
    // The first pair is for 2024 with no schedule, so the intervals can only come from the second
    // pair.
    access(2, 1, 0, 2024, 700, 2025);
    EXPECT_EQ(view(2, QDate(2025, 6, 10)), QStringList{"Вход:48-108,132-144"});
}

TEST_F(DayAccessTest, PageDrawsThePlanner)
{
    access(1, 1, 700, 2025, 8888, 2026);
    PersonDayView page;
    page.setPersonSource([] { return QStringLiteral("1"); });
    page.resize(700, 600);
    page.show();
    page.findChild<QDateEdit*>(QStringLiteral("PlannerDatePicker7"))->setDate(QDate(2025, 6, 10));
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("AdvGlowButton78")), Qt::LeftButton);
    auto* planner = page.findChild<DayPlanner*>(QStringLiteral("Planner1"));
    ASSERT_EQ(planner->columns().size(), 1);
    // The point lies 60 slots of 6 pixels below a 24-pixel top band: slot 60 is 10:00, inside
    // 48-108.
    EXPECT_EQ(planner->hintAt(QPoint(150, 24 + 60 * 6)), QStringLiteral("08:05:00 - 17:55:00"));
    // Slot 20 is 03:20, outside both intervals, so there is no hint.
    EXPECT_TRUE(planner->hintAt(QPoint(150, 24 + 20 * 6)).isEmpty());
    // The one controller's column takes the page's width, not a narrow strip at its left.
    EXPECT_GT(planner->width(), 600);
    // The same slot near the right edge shows that the column itself is stretched, not just the
    // widget.
    EXPECT_EQ(planner->hintAt(QPoint(planner->width() - 20, 24 + 60 * 6)), QStringLiteral("08:05:00 - 17:55:00"));
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        page.grab().save(dir + QStringLiteral("/person_day_view.png"));
}
