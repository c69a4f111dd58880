// Stored plans: what a save writes, what a load gives back, and that a failed save or a save by
// an operator who sees fewer controllers loses nothing.
#include "monitoring/planstore.h"
#include "support/fbfixture.h"

#include <gtest/gtest.h>

#include <QSet>

namespace db = vessar::db;
using namespace vessar::monitoring;

namespace {

// Works with two databases: pages and icon positions are in main, picture bytes are in the shg
// table of image, and the filename of a page is the key that links them. The tests save or load
// through both sessions and then read the tables directly with column().
class PlanStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
        main.open(dbs.mainParams());
        image.open(dbs.imageParams());
        // The databases are shared between tests, so leftovers of an earlier one have to go before
        // the known rows are inserted.
        for (const char* t : {"fb_dvs", "fb_plm", "fb_pld", "linia_cams", "trassir_cams", "unitronik"})
            main.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        image.exec(QStringLiteral("delete from shg"));
        for (const char* id : {"000B3C1A2B3C", "00CA00000001", "000B3C000002"})
            main.exec(QStringLiteral("insert into fb_dvs (id,name,stat,ctr) values (:id,:n,0,0)"),
                      {{"id", QString::fromLatin1(id)}, {"n", QStringLiteral("Дверь ") + QLatin1String(id)}});
        main.exec(QStringLiteral("insert into linia_cams (id,name,posx,posy,plan_id,rotate) values (7,'Вход',0,0,-1,0)"));
        // Starts on page 0, while the Linia camera and the fire panel start at -1. Saving
        // threePages() therefore has to move objects both ways: two onto a plan and this one off
        // it.
        main.exec(QStringLiteral("insert into trassir_cams (id,name,guid,posx,posy,plan_id,rotate) values (9,'Двор','g9',5,5,0,90)"));
        main.exec(QStringLiteral("insert into unitronik (id,name,parent_id,tip,posx,posy,plan_id) values (3,'Прибор',0,2,0,0,-1)"));
    }

    // Takes left before top, as PlanIcon does. fb_pld is read in the tests as top_pos then
    // left_pos, so the numbers appear there swapped.
    static PlanIcon icon(IconKind kind, const QString& id, int left, int top, int plan, int rotate = 0)
    {
        return PlanIcon{kind, id, left, top, plan, rotate};
    }

    // Places an icon of each kind except Trassir and spreads them over the three pages. The
    // picture key of each page is left empty because the save assigns it, and the bytes differ by
    // page so that mixed-up pictures would be noticed.
    PlanSet threePages()
    {
        PlanSet set;
        for (int i = 0; i < 3; ++i)
            set.pages.append({QStringLiteral("План %1").arg(i), QString(), QByteArray("JPEG-") + QByteArray::number(i)});
        set.controllers.insert("000B3C1A2B3C", icon(IconKind::Controller, "000B3C1A2B3C", 10, 20, 0));
        set.controllers.insert("00CA00000001", icon(IconKind::Controller, "00CA00000001", 30, 40, 2));
        set.subDevices.insert("000B3C1A2B3C_5", icon(IconKind::SubDevice, "000B3C1A2B3C_5", 50, 60, 1));
        set.linia.insert("7", icon(IconKind::Linia, "7", 70, 80, 1));
        set.unitronik.insert("3", icon(IconKind::Unitronik, "3", 90, 100, 2));
        return set;
    }

    // The counter belongs to the fixture, not to the returned function, so a second call of keys()
    // continues the numbering: the first save of three pages takes K1 to K3, the next K4 to K6.
    // The function captures this and must not outlive the fixture.
    std::function<QString()> keys()
    {
        return [this] { return QStringLiteral("K%1").arg(++keyCounter); };
    }

    // Turns each row into one string with its cells joined by "|", so a whole result can be
    // compared as a list. Row order is whatever the query gives; queries expecting several rows
    // need an ORDER BY.
    QStringList column(db::Session& s, const QString& sql)
    {
        QStringList out;
        for (const db::Row& r : s.query(sql).rows) {
            QStringList cells;
            for (const QVariant& v : r)
                cells.append(v.toString());
            out.append(cells.join(QLatin1Char('|')));
        }
        return out;
    }

    db::Session main;
    db::Session image;
    int keyCounter = 0;
};

TEST_F(PlanStoreTest, SaveWritesPagesIconsAndPositionsAndLoadGivesThemBack)
{
    PlanSet set = threePages();
    SavePlanSet(main, image, set, keys());

    EXPECT_EQ(column(main, "select pos,name,filename from fb_plm order by pos"),
              (QStringList{"0|План 0|K1", "1|План 1|K2", "2|План 2|K3"}));
    EXPECT_EQ(column(image, "select id from shg order by id"), (QStringList{"K1", "K2", "K3"}));
    // The controller with left 10 and top 20 is stored as 20|10. The sub-device loses the leading
    // "000B3C" of its id: "000B3C1A2B3C_5" is kept as "1A2B3C_5".
    EXPECT_EQ(column(main, "select id,top_pos,left_pos,plan_id from fb_pld order by id"),
              (QStringList{"000B3C1A2B3C|20|10|0", "00CA00000001|40|30|2", "1A2B3C_5|60|50|1"}));
    // Placed and never rotated stores 0; an object no longer on a plan goes back to -1.
    EXPECT_EQ(column(main, "select id,posx,posy,plan_id,rotate from linia_cams"), QStringList{"7|70|80|1|0"});
    // The camera was on page 0 before the save and is missing from the set, so being absent is
    // what takes an object off its plan.
    EXPECT_EQ(column(main, "select id,plan_id from trassir_cams"), QStringList{"9|-1"});
    EXPECT_EQ(column(main, "select id,posx,posy,plan_id from unitronik"), QStringList{"3|90|100|2"});

    // The empty function means no filter on controllers, so both placed ones come back.
    const PlanSet back = LoadPlanSet(main, image, {});
    ASSERT_EQ(back.pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.pages[i].name, set.pages[i].name);
        EXPECT_EQ(back.pages[i].pictureKey, QStringLiteral("K%1").arg(i + 1));
        EXPECT_EQ(back.pages[i].picture, set.pages[i].picture) << "picture bytes must come back untouched";
    }
    EXPECT_EQ(back.controllers.keys(), set.controllers.keys());
    // Loading puts back the "000B3C" that the stored key lacks.
    ASSERT_TRUE(back.subDevices.contains("000B3C1A2B3C_5"));
    EXPECT_EQ(back.subDevices["000B3C1A2B3C_5"].plan, 1);
    EXPECT_EQ(back.linia["7"].left, 70);
    EXPECT_EQ(back.unitronik["3"].plan, 2);
    EXPECT_TRUE(back.trassir.isEmpty());

    // A second save puts every page under a fresh key and drops the old pictures.
    PlanSet again = back;
    // The set still carries K1 to K3 from the load, but the save does not reuse them. The bytes
    // travel with the pages, so the second page's "JPEG-1" ends up under K5.
    SavePlanSet(main, image, again, keys());
    EXPECT_EQ(column(image, "select id from shg order by id"), (QStringList{"K4", "K5", "K6"}));
    EXPECT_EQ(column(image, "select cnt from shg where id='K5'"), QStringList{"JPEG-1"});
}

TEST_F(PlanStoreTest, FailedSaveKeepsTheStoredPlans)
{
    PlanSet set = threePages();
    // This save succeeds and writes K1 to K3 into the pages of set, which the copy below inherits.
    SavePlanSet(main, image, set, keys());
    // Snapshots of three tables that the failing save touches, to compare with afterwards.
    const QStringList plm = column(main, "select pos,name,filename from fb_plm order by pos");
    const QStringList pld = column(main, "select id,top_pos,left_pos,plan_id from fb_pld order by id");
    const QStringList lin = column(main, "select id,posx,posy,plan_id,rotate from linia_cams");

    // The third page's name is too long for fb_plm: the main database refuses it mid-save, after
    // the new pictures are in and the old rows were already deleted inside the transaction.
    PlanSet changed = set;
    changed.pages[2].name = QString(300, QLatin1Char('x'));
    // Icons are changed along with the page name, so a save that was only partly undone would also
    // show up in fb_pld and linia_cams.
    changed.controllers.clear();
    changed.linia["7"].left = 1;
    EXPECT_THROW(SavePlanSet(main, image, changed, keys()), db::DbError);

    EXPECT_EQ(column(main, "select pos,name,filename from fb_plm order by pos"), plm);
    EXPECT_EQ(column(main, "select id,top_pos,left_pos,plan_id from fb_pld order by id"), pld);
    EXPECT_EQ(column(main, "select id,posx,posy,plan_id,rotate from linia_cams"), lin);
    // New pictures would be stored under K4 and later, so any left behind by the failed save would
    // appear in this list.
    EXPECT_EQ(column(image, "select id from shg order by id"), (QStringList{"K1", "K2", "K3"}));
    // The caller's set must also be as before: a new key left in it would point to a picture that
    // was not kept.
    EXPECT_EQ(changed.pages[0].pictureKey, QStringLiteral("K1"));
}

TEST_F(PlanStoreTest, RowsTheEditorDoesNotOwnSurviveTheSave)
{
    main.exec(QStringLiteral("insert into fb_plm (pos,name,filename) values (0,'Этаж','P1')"));
    image.exec(QStringLiteral("insert into shg (id,cnt) values ('P1',:c)"), {{"c", QByteArray("JPEG")}});
    // Four cases in one table: a controller the operator sees, one hidden from the operator, an id
    // of neither form, and a sub-device in its short form.
    for (const char* id : {"000B3C1A2B3C", "000B3C000002", "000B3C0000_1", "1A2B3C_7"})
        main.exec(QStringLiteral("insert into fb_pld (id,top_pos,left_pos,plan_id) values (:id,1,2,0)"),
                  {{"id", QString::fromLatin1(id)}});

    // This operator may not see the second controller; "000B3C0000_1" is of neither form.
    PlanSet set = LoadPlanSet(main, image, [](const QString& id) { return id != "000B3C000002"; });
    EXPECT_EQ(set.controllers.keys(), QStringList{"000B3C1A2B3C"});
    EXPECT_EQ(set.subDevices.keys(), QStringList{"000B3C1A2B3C_7"});
    // The hidden controller and the unrecognised id are carried along in the set, so that the
    // save, which deletes the old rows, can write them back.
    ASSERT_EQ(set.foreignRows.size(), 2);

    set.controllers.clear();
    SavePlanSet(main, image, set, keys());
    // Only "000B3C1A2B3C" is gone, the one row the operator could see and removed. Losing
    // foreignRows between load and save would delete the other operators' placements too.
    EXPECT_EQ(column(main, "select id from fb_pld order by id"),
              (QStringList{"000B3C000002", "000B3C0000_1", "1A2B3C_7"}));
}

// A dangling key does not make the load fail: the page arrives with its name but with neither
// picture nor key, and CheckPlanSet then names that page as needing an image before it can be
// saved.
TEST_F(PlanStoreTest, MissingPictureRowGivesAPageWithoutPicture)
{
    main.exec(QStringLiteral("insert into fb_plm (pos,name,filename) values (0,'Этаж','NOPE')"));
    const PlanSet set = LoadPlanSet(main, image, {});
    ASSERT_EQ(set.pages.size(), 1);
    EXPECT_TRUE(set.pages[0].picture.isEmpty());
    EXPECT_TRUE(set.pages[0].pictureKey.isEmpty());
    // Asserted first, because the next line dereferences the optional.
    ASSERT_TRUE(CheckPlanSet(set).has_value());
    EXPECT_EQ(CheckPlanSet(set)->message, QStringLiteral("Необходимо загрузить изображение для плана Этаж"));
}

TEST(PlanSetChecks, NamesBeforePictures)
{
    PlanSet set;
    // The second page lacks a picture and the third a name. The name is reported although its page
    // comes later, so names are checked on all pages before pictures; page counts from 0, hence 2.
    set.pages = {{"А", {}, "J"}, {"Б", {}, {}}, {"", {}, "J"}};
    ASSERT_TRUE(CheckPlanSet(set).has_value());
    EXPECT_EQ(CheckPlanSet(set)->page, 2);
    EXPECT_EQ(CheckPlanSet(set)->message, QStringLiteral("Необходимо присвоить название плану перед сохранением"));
    set.pages[2].name = "В";
    EXPECT_EQ(CheckPlanSet(set)->page, 1);
    set.pages[1].picture = "J";
    EXPECT_FALSE(CheckPlanSet(set).has_value());
    // A name the database cannot store is refused with the field's name, before the pictures.
    set.pages[1].picture.clear();
    // The second page has no picture again, so getting page 2 back shows that the check for
    // storable characters also comes before the pictures.
    set.pages[2].name = "Этаж Łukasz";
    EXPECT_EQ(CheckPlanSet(set)->page, 2);
    EXPECT_EQ(CheckPlanSet(set)->message,
              QStringLiteral("Поле \"Название плана\" содержит знак \"Ł\", который база данных не может сохранить. Замените его, "
                             "пожалуйста."));
}

// Icons on the removed page are dropped with it, and those on later pages move down by one: "B"
// and camera 7 were on page 1 and vanish, panel 3 goes from page 2 to 1, and "A" on page 0 is
// untouched.
TEST(PlanSetPages, DeletingTheSecondOfThreeMovesLaterIconsDown)
{
    PlanSet set;
    set.pages = {{"0", {}, "J"}, {"1", {}, "J"}, {"2", {}, "J"}};
    set.controllers.insert("A", PlanIcon{IconKind::Controller, "A", 0, 0, 0, 0});
    set.controllers.insert("B", PlanIcon{IconKind::Controller, "B", 0, 0, 1, 0});
    set.linia.insert("7", PlanIcon{IconKind::Linia, "7", 0, 0, 1, 0});
    set.unitronik.insert("3", PlanIcon{IconKind::Unitronik, "3", 0, 0, 2, 0});
    set.removePage(1);
    ASSERT_EQ(set.pages.size(), 2);
    EXPECT_EQ(set.pages[1].name, "2");
    EXPECT_EQ(set.controllers.keys(), QStringList{"A"});
    EXPECT_TRUE(set.linia.isEmpty());
    EXPECT_EQ(set.unitronik["3"].plan, 1);
    EXPECT_EQ(set.iconsOnPage(1).size(), 1);
}

TEST(PlanNames, SubDeviceKeysAndIconNames)
{
    struct Case { const char* key; bool valid; const char* fullId; int n; };
    // A valid key is six characters, an underscore and a number. The refused ones have five
    // characters before the underscore, no underscore at all, or a letter in place of the number.
    for (const Case& c : {Case{"1A2B3C_5", true, "000B3C1A2B3C_5", 5}, Case{"1A2B3C_16", true, "000B3C1A2B3C_16", 16},
                          Case{"1A2B3_5", false, "", 0}, Case{"000B3C1A2B3C", false, "", 0}, Case{"1A2B3C_x", false, "", 0}}) {
        const auto ref = SubDeviceFromKey(QString::fromLatin1(c.key));
        // Has to stop the test on a mismatch, since ref is dereferenced below when a valid key is
        // expected.
        ASSERT_EQ(ref.has_value(), c.valid) << c.key;
        if (c.valid) {
            EXPECT_EQ(ref->fullId, QLatin1String(c.fullId));
            EXPECT_EQ(ref->number, c.n);
            // Checks the way back as well: controller "000B3C1A2B3C" and 5 must give the short key
            // "1A2B3C_5" again.
            EXPECT_EQ(SubDeviceKey(ref->controllerId, c.n), QLatin1String(c.key));
        }
    }
    EXPECT_EQ(LiveIconName(IconKind::SubDevice, "000B3C1A2B3C_5"), "monitor_cpico000B3C1A2B3C_5");
    EXPECT_EQ(SubDeviceHint("000B3C1A2B3C_5"), "D5");
    EXPECT_EQ(EditorIconName(IconKind::Trassir, "9"), "plan_trassir_ico9");
    EXPECT_EQ(LivePageCaption("Этаж", 2), "Этаж (2)");
    EXPECT_TRUE(IsCanController("00CA00000001"));
    EXPECT_FALSE(IsCanController("000B3C1A2B3C"));
}

} // namespace

#include "monitoring/cameraalerts.h"

namespace {

// For a controller with several bindings the latest chge decides. The March row is inserted
// between the other two and has the middle rd1, so taking the first row, the last row or the
// largest number would each give a wrong answer.
TEST_F(PlanStoreTest, NewestCameraBindingOfEachControllerWins)
{
    // SetUp does not empty these two tables, so the test does it itself.
    for (const char* t : {"linia_cdv", "trassir_cdv"})
        main.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    struct Row { const char* dvs; int rd1; const char* when; };
    for (const Row& r : {Row{"000B3C1A2B3C", 1, "2026-01-01 10:00:00"}, Row{"000B3C1A2B3C", 2, "2026-03-01 10:00:00"},
                         Row{"000B3C1A2B3C", 3, "2026-02-01 10:00:00"}, Row{"00CA00000001", 7, "2025-01-01 00:00:00"}})
        main.exec(QStringLiteral("insert into linia_cdv (dvs,rd1,cwtc1,chge) values (:d,:r,5,:c)"),
                  {{"d", QString::fromLatin1(r.dvs)}, {"r", r.rd1},
                   {"c", QDateTime::fromString(QString::fromLatin1(r.when), "yyyy-MM-dd HH:mm:ss")}});
    const auto alerts = LoadCameraAlerts(main, VideoSystem::Linia);
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts["000B3C1A2B3C"].rd1, "2");
    // An old date does not exclude a binding: the 2025 row is the newest its controller has. Each
    // controller is judged by itself.
    EXPECT_EQ(alerts["00CA00000001"].rd1, "7");
    EXPECT_EQ(alerts["00CA00000001"].cwtc1, 5);
    // The rows went into linia_cdv, so an empty result shows that the two video systems read
    // separate tables.
    EXPECT_TRUE(LoadCameraAlerts(main, VideoSystem::Trassir).isEmpty());
}

} // namespace

#include "monitoring/planplacement.h"
#include "session/camerapass.h"

namespace {

TEST_F(PlanStoreTest, TrassirCamerasInNameOrderWithTheirPasswordsInTheClear)
{
    // Removes the camera that SetUp inserted, which would otherwise be counted below.
    main.exec(QStringLiteral("delete from trassir_cams"));
    main.exec(QStringLiteral("insert into trassir_cams (id,name,guid,server,port,login,pass,plan_id) "
                             "values (1,'Склад','g1','srv',8080,'op',:p,-1)"),
              {{"p", vessar::session::EncryptCameraPass("s3cret")}});
    // This password is stored as it is, the one above encrypted. The loader has to handle both: it
    // decrypts the encrypted form and returns the plain one unchanged.
    main.exec(QStringLiteral("insert into trassir_cams (id,name,guid,server,port,login,pass,plan_id) "
                             "values (2,'Двор','g2','srv',8080,'op','plain',-1)"));
    const QVector<CameraRow> cams = LoadTrassirCameras(main);
    ASSERT_EQ(cams.size(), 2);
    // "Двор" has the higher id and was inserted second, so its first place comes from ordering by
    // name.
    EXPECT_EQ(cams[0].name, "Двор");
    EXPECT_EQ(cams[0].pass, "plain");
    EXPECT_EQ(cams[1].pass, "s3cret");
    EXPECT_EQ(cams[1].port, 8080);
    EXPECT_EQ(cams[1].guid, "g1");
}

} // namespace
