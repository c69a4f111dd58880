// The statements of the users table on a small register: which people each condition lets
// through, that the count, the page, the row number and the next-match search agree, the sort list,
// and operator input that must stay a bound value.
#include "peoplefixture.h"
#include "people/peoplelists.h"
#include "people/userfilters.h"
#include "people/usersortlist.h"
#include "people/userstablequeries.h"
#include "people/groupactions.h"
#include "people/departmentdirectory.h"
#include "platform/db/idlist.h"
#include "platform/db/russianorder.h"
#include "mainwindow/mainwindowcreation.h"
#include "session/sessionstate.h"
#include "session/settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace vessar::people;
using namespace peopletest;

namespace {

// The suite shares one database and one session, opened once. The expected lists are written
// against the rows that registerSql() inserts, so a test here must leave those rows as it found
// them, or later tests see a different register.
class UsersQueries : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The databases must exist before the session opens, because the connection parameters
        // come from them.
        s_dbs = new testsupport::TestDatabases(false, registerSql());
        s_db = new vessar::db::Session;
        s_db->open(s_dbs->mainParams());
    }
    static void TearDownTestSuite()
    {
        // The session goes first, while the databases it is connected to still exist.
        delete s_db;
        delete s_dbs;
    }
    vessar::db::Session& db() { return *s_db; }

    // The ids of the whole list in list order, checked against the count, the row number of each
    // person and the documented row-number statement.
    QStringList list(const UserFilters& f, const QString& limit = {}, const UserSortList& sort = UserSortList(QStringLiteral("12")))
    {
        // One set of conditions feeds the page, the count and both row numbers, so a disagreement
        // below points at a statement and not at its input.
        const SqlConditions cond = BuildUserConditions(f, limit);
        QStringList ids;
        // Row bounds are 1-based and inclusive. The upper bound of 1000 is far above the size of
        // the small register, so this page is the whole list.
        for (const QStringList& row : LoadUsersPage(db(), cond, sort, 1, 1000))
            ids << row.value(ColId);
        EXPECT_EQ(CountUsers(db(), cond), ids.size());
        // A window inside the list holds the same rows as that part of the whole list.
        QStringList window;
        for (const QStringList& row : LoadUsersPage(db(), cond, sort, 3, 5))
            window << row.value(ColId);
        // Rows 3 to 5 are the elements at index 2, 3 and 4. On a shorter list mid() returns what
        // is left: two ids for a list of four, none for a list of two or fewer, and the page has
        // to do the same.
        EXPECT_EQ(window, ids.mid(2, 3));
        // The loop index starts at 0 and list numbers at 1, hence i + 1. A list with nobody in it
        // skips the loop, so there only the count and the window are checked.
        for (int i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(UserListNumber(db(), cond, sort, ids[i].toLongLong()), i + 1) << ids[i].toStdString();
            EXPECT_EQ(documentedNumber(cond, sort, ids[i]), i + 1) << ids[i].toStdString();
        }
        return ids;
    }

    // Numbers the whole filtered list in the inner select and picks the person in the outer one.
    // With the id test inside, ROW_NUMBER would run over a single row and give 1 for everybody. A
    // person the conditions leave out gives -1, the same answer that UserListNumber is expected to
    // give.
    int documentedNumber(const SqlConditions& cond, const UserSortList& sort, const QString& id)
    {
        // The copy keeps the values already bound by the conditions and adds the person's id
        // beside them, leaving the caller's conditions as they were.
        vessar::db::Params p = cond.params;
        p.set(QStringLiteral("juser"), id.toLongLong());
        // Left joins keep people without a position or department in the numbering. The aliases a,
        // b and c have to stay as they are, because the sort terms and the conditions refer to
        // them.
        const auto r = db().query(
            QStringLiteral("SELECT num FROM (SELECT ROW_NUMBER() OVER(ORDER BY ") + sort.orderBy()
                + QStringLiteral(") AS num, a.id FROM fb_usr a left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  "
                                 "on (a.podr=c.id) ")
                + cond.where + QStringLiteral(") WHERE id=:juser"),
            p);
        return r.isEmpty() ? -1 : r.value(0, 0).toInt();
    }

    static testsupport::TestDatabases* s_dbs;
    static vessar::db::Session* s_db;
};

testsupport::TestDatabases* UsersQueries::s_dbs = nullptr;
vessar::db::Session* UsersQueries::s_db = nullptr;

// For comparisons where only membership counts. It works on its own copy, so the list passed in
// keeps its order; both sides of a comparison have to go through it.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

TEST_F(UsersQueries, EachSlotAloneAndCombined)
{
    // The set function changes a fresh filter object, and expected names the people who remain, in
    // no particular order.
    struct Case {
        const char* name;
        std::function<void(UserFilters&)> set;
        QStringList expected;
    };
    // The balance cases pin down the edges. kSidorov has 3.5, so he passes "less than 5" but not
    // "greater than 3.5", which must be strict. kONeil is shown with a balance of 0 in PageCells
    // yet is absent from both "less than 5" and "not equal 0", because a missing value satisfies
    // no comparison. A pattern without wildcards has to match the whole value, as with the first
    // name.
    const Case cases[] = {
        {"nothing", [](UserFilters&) {}, {kIvanov, kYolkin, kONeil, kPetrov, kIvanova, kNoName, kSidorov}},
        {"employees", [](UserFilters& f) { f.guests = GuestFilter::EmployeesOnly; },
         {kIvanov, kONeil, kPetrov, kIvanova, kSidorov}},
        {"guests", [](UserFilters& f) { f.guests = GuestFilter::GuestsOnly; }, {kYolkin, kNoName}},
        {"position", [](UserFilters& f) { f.position = kFitter.toLongLong(); }, {kIvanov, kPetrov, kNoName}},
        {"department", [](UserFilters& f) { f.department = kUchastok.toLongLong(); }, {kYolkin, kSidorov}},
        {"surname", [](UserFilters& f) { f.setPattern(SurnameSlot, QStringLiteral("ИВАН%")); }, {kIvanov, kIvanova}},
        {"first name", [](UserFilters& f) { f.setPattern(FirstNameSlot, QStringLiteral("ИВАН")); },
         {kIvanov, kPetrov, kSidorov}},
        {"patronymic", [](UserFilters& f) { f.setPattern(PatronymicSlot, QStringLiteral("%ВИЧ")); }, {kIvanov, kPetrov}},
        {"tab number", [](UserFilters& f) { f.setPattern(TabNumberSlot, QStringLiteral("00_")); },
         {kIvanov, kYolkin, kONeil, kPetrov, kNoName, kSidorov}},
        {"dop1", [](UserFilters& f) { f.setPattern(Dop1Slot, QStringLiteral("A")); }, {kIvanov, kIvanova}},
        {"balance <", [](UserFilters& f) { f.balance = BalanceCondition{BalanceOp::Less, 5}; }, {kYolkin, kPetrov, kSidorov}},
        {"balance =", [](UserFilters& f) { f.balance = BalanceCondition{BalanceOp::Equal, 10}; }, {kIvanov, kIvanova}},
        {"balance >", [](UserFilters& f) { f.balance = BalanceCondition{BalanceOp::Greater, 3.5}; }, {kIvanov, kIvanova}},
        // People with no balance value do not match "не равно".
        {"balance <>", [](UserFilters& f) { f.balance = BalanceCondition{BalanceOp::NotEqual, 0}; },
         {kIvanov, kPetrov, kIvanova, kSidorov}},
        {"phone", [](UserFilters& f) { f.setPattern(PhoneSlot, QStringLiteral("%2%")); }, {kYolkin}},
        {"email", [](UserFilters& f) { f.setPattern(EmailSlot, QStringLiteral("%@X.RU")); }, {kIvanov, kIvanova}},
        {"two filters joined with AND",
         [](UserFilters& f) {
             // The first name alone lets through kIvanov, kPetrov and kSidorov, the position alone
             // kIvanov, kPetrov and kNoName. Only the two people in both lists may remain.
             f.setPattern(FirstNameSlot, QStringLiteral("ИВАН"));
             f.position = kFitter.toLongLong();
         },
         {kIvanov, kPetrov}},
        {"guest switch with a column filter",
         [](UserFilters& f) {
             // The guests are kYolkin and kNoName; of these only kNoName holds the position.
             f.guests = GuestFilter::GuestsOnly;
             f.position = kFitter.toLongLong();
         },
         {kNoName}},
    };
    for (const auto& c : cases) {
        UserFilters f;
        c.set(f);
        // The case functions leave this switch alone, so it has to be turned on here for the
        // column filters to count.
        f.on = true;
        EXPECT_EQ(sorted(list(f)), sorted(c.expected)) << c.name;
        // Switched off, only slot 0 still applies.
        f.on = false;
        // The reference list carries the same guest choice and no other filter. For the "position"
        // case that is all seven people; for the guest switch with a column filter it is kYolkin
        // and kNoName, so the position must have dropped out.
        UserFilters onlyGuests;
        onlyGuests.guests = f.guests;
        onlyGuests.on = true;
        EXPECT_EQ(sorted(list(f)), sorted(list(onlyGuests))) << c.name;
    }
}

// The limit travels as a separate argument and not as part of the filters, so the first check runs
// with the filters switched off and still expects the limit to hold.
TEST_F(UsersQueries, DepartmentLimitAlwaysApplies)
{
    UserFilters f;
    const QString limit = kCeh + QLatin1Char(',') + kUchastok;
    // People without a department never show for a limited operator.
    EXPECT_EQ(sorted(list(f, limit)), sorted({kIvanov, kYolkin, kIvanova, kSidorov}));
    f.on = true;
    f.guests = GuestFilter::EmployeesOnly;
    // Of the four people inside the limit, kIvanov, kIvanova and kSidorov are employees, and the
    // first name then removes kIvanova. kPetrov fits both filters, so only the limit keeps him
    // out.
    f.setPattern(FirstNameSlot, QStringLiteral("ИВАН"));
    EXPECT_EQ(sorted(list(f, limit)), sorted({kIvanov, kSidorov}));
    // A person outside the limit has no row number, even though the person exists.
    const SqlConditions cond = BuildUserConditions(f, limit);
    // Callers get -1 both for a person the conditions exclude and for an id that is not in the
    // list at all, so the result cannot tell the two apart.
    EXPECT_EQ(UserListNumber(db(), cond, UserSortList(QStringLiteral("12")), kPetrov.toLongLong()), -1);
    EXPECT_EQ(UserListNumber(db(), cond, UserSortList(QStringLiteral("12")), 1234567890123LL), -1);
}

// The filter text is split at commas and only pieces that are whole numbers reach the SQL, which
// is why the text can be placed in the statement without a parameter.
TEST_F(UsersQueries, DepartmentConditionIsBuiltFromNumbersOnly)
{
    struct Case { const char* filter; const char* condition; };
    // Empty text gives no condition and so no limit, while text without a single usable number
    // gives 1=0 and lets nobody through. Numbers are trimmed, sorted and freed of duplicates: " 18
    // , 17,18 " becomes 17 and 18, written as a range plus the offsets 0 and 1 from the smallest.
    // In "5,0) or 1=1 --" the second piece is not a number, so only 5 is left.
    const Case cases[] = {
        {"", ""},
        {"1700000000001,1700000000002", "(a.podr BETWEEN 1700000000001 AND 1700000000002 AND a.podr-1700000000001 IN (0,1))"},
        {" 18 , 17,18 ", "(a.podr BETWEEN 17 AND 18 AND a.podr-17 IN (0,1))"},
        {"1) or (1=1", "1=0"},
        {"5,0) or 1=1 --", "a.podr=5"},
        {"abc", "1=0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DepartmentCondition(QStringLiteral("a.podr"), QString::fromUtf8(c.filter)), QString::fromUtf8(c.condition))
            << c.filter;
    UserFilters f;
    // The same rule through the real statements: an unusable limit must end in an empty list, not
    // in the full one.
    EXPECT_TRUE(list(f, QStringLiteral("x) or (1=1")).isEmpty());
}

// Each line of a sort list is a direction digit, 1 ascending or 2 descending, followed by the
// column number. "15\n12" therefore means column 5 ascending, then column 2 ascending.
TEST_F(UsersQueries, SortListsOrderTheSameRowsEverywhere)
{
    struct Case { const char* sort; QStringList expected; };
    // Missing values come first when ascending and last when descending. In "17\n21" the three
    // people without a department lead, then the department "Участок" comes before "Цех"; inside
    // "Цех" the tab numbers descend, so kIvanova, who has none, follows kIvanov.
    const Case cases[] = {
        // Surname ascending: the empty surname first, then by the database's order, then id.
        {"12", {kNoName, kONeil, kYolkin, kIvanov, kIvanova, kPetrov, kSidorov}},
        {"22", {kSidorov, kPetrov, kIvanova, kIvanov, kYolkin, kONeil, kNoName}},
        // Position ascending (people without one first), surname within.
        {"15\n12", {kONeil, kSidorov, kYolkin, kIvanova, kNoName, kIvanov, kPetrov}},
        {"17\n21", {kNoName, kONeil, kPetrov, kSidorov, kYolkin, kIvanov, kIvanova}},
        // Property 1 case-blind ("a_b" before "B"), patronymic descending within.
        {"19\n23", {kPetrov, kNoName, kYolkin, kIvanov, kIvanova, kONeil, kSidorov}},
        {"11", {kIvanova, kIvanov, kYolkin, kONeil, kPetrov, kNoName, kSidorov}},
    };
    for (const auto& c : cases) {
        UserFilters f;
        // The lists are compared unsorted here, since the order itself is under test. The filters
        // are off, so all seven people take part.
        EXPECT_EQ(list(f, {}, UserSortList(QString::fromUtf8(c.sort))), c.expected) << c.sort;
    }
    // The same statements with conditions and a limit.
    UserFilters f;
    f.on = true;
    f.guests = GuestFilter::EmployeesOnly;
    // Department descending puts "Цех" before "Участок", so kIvanov and kIvanova precede kSidorov.
    // kYolkin is dropped as a guest and kPetrov by the limit.
    EXPECT_EQ(list(f, kCeh + QStringLiteral(",") + kUchastok, UserSortList(QStringLiteral("27\n12"))),
              (QStringList{kIvanov, kIvanova, kSidorov}));
}

// A plain click leaves only the clicked column in the list, and a click with shift keeps the
// others. In both cases a column already listed changes direction and a new one starts ascending:
// from "15\n12" a plain click on column 2 gives "22", while a shift click on column 5 gives
// "25\n12" with its place unchanged.
TEST_F(UsersQueries, HeaderClicksBuildTheSortList)
{
    struct Case { const char* before; int col; bool shift; const char* after; };
    const Case cases[] = {
        {"12", 5, false, "15"},
        {"15", 2, true, "15\n12"},
        {"15\n12", 2, false, "22"},
        {"15\n12", 5, true, "25\n12"},
        {"22", 2, false, "12"},
        {"12", 6, false, "16"},     // a column without a sort term is listed but adds no term
        {"12", 13, false, "12"},    // beyond the sortable columns: nothing
        {"12", 0, true, "12"},
    };
    for (const auto& c : cases) {
        UserSortList s(QString::fromUtf8(c.before));
        s.headerClicked(c.col, c.shift);
        EXPECT_EQ(s.text(), QString::fromUtf8(c.after)) << c.before << " " << c.col;
    }
    UserSortList s(QStringLiteral("15\n22"));
    // Places count from 1 in the order of the list, and 0 means that the column takes no part in
    // the sorting.
    EXPECT_EQ(s.placeOf(5), 1);
    EXPECT_EQ(s.placeOf(2), 2);
    EXPECT_EQ(s.placeOf(7), 0);
    EXPECT_EQ(s.directionOf(2), 2);
    using vessar::db::RussianOrder;
    // The id closes the order so that people with equal sort values still have one definite
    // sequence. Without it, pages and row numbers could disagree between statements.
    EXPECT_EQ(s.orderBy(), RussianOrder(QStringLiteral("b.name")) + QStringLiteral(",") + RussianOrder(QStringLiteral("a.lname"))
                               + QStringLiteral(" DESC,a.id"));
    // Column 16 stays in the list but yields no SQL term, so the order starts with the next column
    // and has no stray comma.
    EXPECT_EQ(UserSortList(QStringLiteral("16\n19")).orderBy(), RussianOrder(QStringLiteral("a.dop1")) + QStringLiteral(",a.id"));
    // The tab number is sorted by the plain column, without the RussianOrder wrapping that the
    // text columns above get.
    EXPECT_EQ(UserSortList(QStringLiteral("21")).orderBy(), QStringLiteral("a.tabnum DESC,a.id"));
}

TEST_F(UsersQueries, OperatorInputStaysABoundValue)
{
    // An overlong pattern has to end in an empty list, not in a failed statement.
    const QString longText(5000, QLatin1Char('X'));
    struct Case { QString pattern; QStringList expected; };
    // Quotes must reach the database as part of the value, and letter case must not matter, also
    // for Cyrillic and "ё". The lone "%" finds everyone who has a surname, so kNoName is missing;
    // "_" stands for exactly one character, and no surname is that short.
    const Case cases[] = {
        {QStringLiteral("O'NEIL"), {kONeil}},
        {QStringLiteral("o'neil"), {kONeil}},
        {QStringLiteral("%"), {kIvanov, kYolkin, kONeil, kPetrov, kIvanova, kSidorov}}, // the LIKE wildcard of the dialog
        {QStringLiteral("_"), {}},
        {longText, {}},
        {QStringLiteral("иванов"), {kIvanov}},
        {QStringLiteral("ёлкин"), {kYolkin}},
        {QStringLiteral("') OR 1=1 --"), {}},
    };
    for (const auto& c : cases) {
        UserFilters f;
        f.on = true;
        f.setPattern(SurnameSlot, c.pattern);
        // Only the first 20 characters go into the failure message, which keeps the 5000-character
        // case readable.
        EXPECT_EQ(sorted(list(f)), sorted(c.expected)) << c.pattern.left(20).toStdString();
    }
    // A pattern in the property slot with the LIKE signs themselves.
    UserFilters f;
    f.on = true;
    // The percent sign is still a wildcard here, so the pattern asks for property values that
    // begin with 100.
    f.setPattern(Dop1Slot, QStringLiteral("100%"));
    EXPECT_EQ(list(f), QStringList{kYolkin});
}

TEST_F(UsersQueries, NextMatchNumbers)
{
    const UserSortList sort(QStringLiteral("12"));
    const SqlConditions all = BuildUserConditions(UserFilters(), {});
    // Searches the unfiltered list sorted by surname and keeps only the list numbers, which have
    // to come back in ascending order.
    auto numbers = [&](int col, const QString& text) {
        QList<int> out;
        for (const auto& m : UserMatches(db(), all, sort, col, text))
            out << m.number;
        return out;
    };
    // List order: NoName, ONeil, Yolkin, Ivanov, Ivanova, Petrov, Sidorov.
    struct Case { int col; QString text; QList<int> expected; };
    // Unlike the filter patterns, the search text matches anywhere in the cell and its "%" and "_"
    // are ordinary characters: a single apostrophe finds number 2, kONeil, while "%" finds nobody.
    // The position text "слес" finds 1, 4 and 6, the same three people as the position filter.
    const Case cases[] = {
        {2, QStringLiteral("иван"), {4, 5}},
        {2, QStringLiteral("Ёлк"), {3}},
        {3, QStringLiteral("ИВАН"), {4, 6, 7}},
        {1, QStringLiteral("00"), {1, 2, 3, 4, 6, 7}},
        {5, QStringLiteral("слес"), {1, 4, 6}},
        {7, QStringLiteral("участ"), {3, 7}},
        {2, QStringLiteral("'"), {2}},
        {2, QStringLiteral("%"), {}},   // taken literally
        {2, QStringLiteral("_"), {}},
        {2, QString(5000, QLatin1Char('Z')), {}},
        {6, QStringLiteral("x"), {}},  // not a search column
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers(c.col, c.text), c.expected) << c.col << " " << c.text.left(10).toStdString();
    const auto m = UserMatches(db(), all, sort, 2, QStringLiteral("петров"));
    // A fatal check, because the next line reads the first match.
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(QString::number(m[0].id), kPetrov);
}

TEST_F(UsersQueries, PageCells)
{
    const auto rows = LoadUsersPage(db(), BuildUserConditions(UserFilters(), {}), UserSortList(QStringLiteral("11")), 1, 2);
    // Both size checks are fatal, since the lines after them index into the rows and cells
    // directly.
    ASSERT_EQ(rows.size(), 2);
    // Ivanova has no tab number and sorts first; Ivanov second.
    const QStringList& iv = rows[1];
    ASSERT_EQ(iv.size(), kUserColumnCount);
    EXPECT_EQ(iv[ColId], kIvanov);
    EXPECT_EQ(iv[ColPosition], QStringLiteral("Слесарь"));
    EXPECT_EQ(iv[ColPositionId], kFitter);
    EXPECT_EQ(iv[ColDepartment], QStringLiteral("Цех"));
    EXPECT_EQ(iv[ColDepartmentId], kCeh);
    EXPECT_EQ(iv[ColGuest], QStringLiteral("0"));
    EXPECT_EQ(iv[ColBalance], QStringLiteral("10"));
    EXPECT_EQ(iv[ColMailTo], QStringLiteral("+7900"));
    // Cells arrive as display text: dates as day, month and year with dots, and the position and
    // department both as a name and as an id.
    EXPECT_EQ(iv[ColMailUntil], QStringLiteral("31.01.2030"));
    EXPECT_EQ(iv[ColDepartmentShort], QStringLiteral("Ц"));
    EXPECT_EQ(iv[ColPhone], QStringLiteral("111"));
    EXPECT_EQ(iv[ColEmail], QStringLiteral("iv@x.ru"));
    const auto all = LoadUsersPage(db(), BuildUserConditions(UserFilters(), {}), UserSortList(QStringLiteral("11")), 1, 100);
    for (const auto& r : all) {
        if (r[ColId] == kYolkin) {
            EXPECT_EQ(r[ColGuest], QStringLiteral("1"));
            EXPECT_EQ(r[ColMailUntil], QString()); // no addresses: no date
        }
        if (r[ColId] == kONeil) {
            // A missing balance is displayed as 0, although the balance filters do not treat it as
            // 0.
            EXPECT_EQ(r[ColBalance], QStringLiteral("0"));
            EXPECT_EQ(r[ColPosition], QString());
        }
        if (r[ColId] == kSidorov) {
            // The page shows a decimal comma, whereas the filter takes the same balance as the
            // number 3.5.
            EXPECT_EQ(r[ColBalance], QStringLiteral("3,5"));
        }
    }
}

TEST_F(UsersQueries, DepartmentListsAndLimits)
{
    const auto records = LoadDepartmentRecords(db());
    // The department itself comes first, followed by those below it, joined with the separator the
    // caller passes. One without children gives just its own id.
    EXPECT_EQ(DepartmentSubtreeText(records, kCeh, QStringLiteral("^")), kCeh + QStringLiteral("^") + kUchastok);
    EXPECT_EQ(DepartmentSubtreeText(records, kOffice, QStringLiteral(",")), kOffice);
    const auto top = DepartmentChildren(records, QStringLiteral("1001"));
    // Only direct children count: "Участок" lies under "Цех" and must not appear here.
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].name, QStringLiteral("Офис")); // by name
    EXPECT_EQ(DepartmentName(db(), kUchastok.toLongLong()), QStringLiteral("Участок"));
    // An unknown department gives an empty name and no error.
    EXPECT_EQ(DepartmentName(db(), 42), QString());

    QTemporaryDir settingsDir;
    // The settings directory belongs to the session state of the whole process, so it is
    // remembered here and put back after the colours are read; otherwise later tests would use the
    // temporary one.
    const QString previousDir = vessar::session::state().settingsDir();
    vessar::session::state().setSettingsDir(settingsDir.path());
    vessar::session::Settings::setText(vessar::session::SettingKey::BadgeColor, QStringLiteral("clYellow"));
    // Has to run while the temporary directory is still set, because the badge colour written
    // above is part of the result.
    const auto colors = LoadDepartmentColors(db());
    vessar::session::state().setSettingsDir(previousDir);
    // Both the empty key and "0" take the badge colour from the settings, here yellow.
    EXPECT_EQ(colors.value(QString()), QColor(255, 255, 0));
    EXPECT_EQ(colors.value(QStringLiteral("0")), QColor(255, 255, 0));
    EXPECT_EQ(colors.value(kUchastok), QColor(255, 0, 0));
    EXPECT_EQ(colors.value(kOffice), QColor(Qt::white));

    // The operator's limit: the [reports] sdo setting narrows the account's departments and never
    // widens them.
    using vessar::mainwindow::DepartmentFilterFor;
    struct Case { int type; QString account; QString sdo; QString expected; };
    // An account department is widened to everything below it, so kCeh gives kCeh and kUchastok,
    // and the setting can then cut that down to kUchastok. An empty result means no limit: type 1
    // gets it even with a department in the account.
    const Case cases[] = {
        {2, kCeh, {}, kCeh + QStringLiteral(",") + kUchastok},
        {2, kCeh, kUchastok, kUchastok},
        {2, kUchastok, kOffice, kUchastok},  // the setting cannot reach beyond the account
        {4, QStringLiteral("0,"), {}, {}},
        {2, {}, {}, {}},
        {1, kCeh, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DepartmentFilterFor(db(), c.type, c.account, c.sdo), c.expected) << c.type << c.account.toStdString();
}

// ---- a large installation ------------------------------------------------------------------

namespace {

// Department number n has the id kFirstDepartment + 3 * n. The SQL below repeats this value as a
// literal, so the two must change together.
constexpr qint64 kFirstDepartment = 1800000000000;

// 2 500 departments (ids 1800000000000 + 0..2499 with gaps of 3), one employee in each of the
// first 2 200, and the people of the surname order.
QString largeInstallationSql()
{
    // SET TERM changes the statement terminator so that the semicolons inside the block do not end
    // it early. Departments 2200 to 2499 stay without people, and the hand-written departments use
    // ids from 1800000900001, well above the last generated one, 1800000007497, so tests can tell
    // them apart by id.
    return QStringLiteral(R"SQL(
SET TERM ^ ;
EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN
  WHILE (n < 2500) DO BEGIN
    INSERT INTO fb_pod (id, parent, name, sname, color) VALUES (1800000000000 + 3 * :n, 1001, 'Отдел ' || :n, 'О', '');
    IF (n < 2200) THEN
      INSERT INTO fb_usr (id, tabnum, lname, fname, podr, guest) VALUES (1800000100000 + :n, :n, 'Сотрудник', 'N' || :n,
        1800000000000 + 3 * :n, 0);
    n = n + 1;
  END
END^
SET TERM ; ^
INSERT INTO fb_pod (id, parent, name) VALUES (1800000900001, 1001, 'ёлочный участок');
INSERT INTO fb_pod (id, parent, name) VALUES (1800000900002, 1001, 'Ельник');
INSERT INTO fb_pod (id, parent, name) VALUES (1800000900003, 1001, 'Агрегатный цех');
INSERT INTO fb_pod (id, parent, name) VALUES (1800000900004, 1001, 'Ершовский цех');
INSERT INTO fb_usr (id, lname, fname, podr) VALUES (1800000200001, 'Ершов', 'Иван', 1800000900001);
INSERT INTO fb_usr (id, lname, fname, podr) VALUES (1800000200002, 'Ёлкин', 'Пётр', 1800000900001);
INSERT INTO fb_usr (id, lname, fname, podr) VALUES (1800000200003, 'Абрамов', 'Олег', 1800000900001);
INSERT INTO fb_usr (id, lname, fname, podr) VALUES (1800000200004, 'елизаров', 'Ян', 1800000900001);
INSERT INTO fb_usr (id, lname, fname, podr) VALUES (1800000200005, 'Яковлев', 'Ёж', 1800000900001);
INSERT INTO fb_usr (id, lname, fname, podr) VALUES (1800000200006, 'абаев', 'Игорь', 1800000900001);
INSERT INTO fb_usr (id, lname, fname, podr) VALUES (1800000200007, 'Ежов', 'Лев', 1800000900001);
COMMIT;
)SQL");
}

// Has its own databases, so the thousands of generated rows do not disturb the expected lists of
// the small register.
class LargeInstallation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dbs = new testsupport::TestDatabases(false, largeInstallationSql());
        s_db = new vessar::db::Session;
        s_db->open(s_dbs->mainParams());
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        delete s_dbs;
    }
    static vessar::db::Session& db() { return *s_db; }

    static testsupport::TestDatabases* s_dbs;
    static vessar::db::Session* s_db;
};

testsupport::TestDatabases* LargeInstallation::s_dbs = nullptr;
vessar::db::Session* LargeInstallation::s_db = nullptr;

} // namespace

TEST_F(LargeInstallation, AFilterOfTwoThousandDepartmentsListsItsPeople)
{
    // Departments 100 .. 2 099: 2 000 ids, each with its employee.
    QStringList ids;
    for (int n = 100; n < 2100; ++n)
        ids << QString::number(kFirstDepartment + 3 * n);
    const QString limit = ids.join(QLatin1Char(','));
    UserFilters f;
    // The filters are left off, so the 2000 people counted below are the work of the limit alone.
    const SqlConditions cond = BuildUserConditions(f, limit);
    EXPECT_EQ(CountUsers(db(), cond), 2000);
    const UserSortList byTab(QStringLiteral("11"));
    const QVector<QStringList> page = LoadUsersPage(db(), cond, byTab, 1, 100);
    ASSERT_EQ(page.size(), 100);
    // The lowest tab number inside the filter is 100, and that person sits in department
    // 1800000000000 + 300.
    EXPECT_EQ(page.first().value(ColDepartmentId), QString::number(kFirstDepartment + 3 * 100));
    const qint64 last = 1800000100000 + 2099;
    EXPECT_GT(UserListNumber(db(), cond, byTab, last), 0);
    // Number 2100 is the first one past the end of the loop above. The employee exists, so -1 can
    // only come from the limit.
    EXPECT_EQ(UserListNumber(db(), cond, byTab, 1800000100000 + 2100), -1); // department outside the filter
    // The group operations' people list goes through the same condition.
    EXPECT_EQ(LoadGroupRows(db(), BuildGroupQuery({}, limit)).size(), 2000);
    // A filter of every department (and one that is gone) still fits one statement.
    QVector<qint64> all;
    // Only the first 2500 of these 5000 ids exist and only 2200 of those have an employee. The
    // seven people with hand-written surnames belong to a department outside this range and are
    // not counted.
    for (int n = 0; n < 5000; ++n)
        all << kFirstDepartment + 3 * n;
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM fb_usr a WHERE ") + vessar::db::IdListCondition(QStringLiteral("a.podr"), all)).toInt(),
              2200);
}

TEST_F(LargeInstallation, PeopleAndDepartmentsInTheRussianOrder)
{
    const SqlConditions cond = BuildUserConditions({}, QStringLiteral("1800000900001"));
    QStringList surnames;
    for (const QStringList& row : LoadUsersPage(db(), cond, UserSortList(QStringLiteral("12")), 1, 100))
        surnames << row.value(ColSurname);
    // Case is ignored and "ё" counts as "е": "елизаров" precedes "Ёлкин" because "и" comes before
    // "к", and "Ершов" follows both. Plain code order would move the lower-case names and "Ё" away
    // from their neighbours.
    EXPECT_EQ(surnames, (QStringList{"абаев", "Абрамов", "Ежов", "елизаров", "Ёлкин", "Ершов", "Яковлев"}));
    // Every person's list number agrees with that order, also descending.
    const UserSortList down(QStringLiteral("22"));
    EXPECT_EQ(UserListNumber(db(), cond, down, 1800000200005), 1); // Яковлев
    // Descending turns place k of the seven into 8 - k, so "Ёлкин" moves from fifth to third.
    EXPECT_EQ(UserListNumber(db(), cond, down, 1800000200002), 3); // Ёлкин
    EXPECT_EQ(UserListNumber(db(), cond, down, 1800000200006), 7); // абаев

    QStringList departments;
    for (const Department& d : LoadDepartments(db()))
        if (d.id > 1800000900000)
            departments << d.name;
    // With "ё" read as "е", the third letter decides between "ёлочный" and "Ельник", and "о" comes
    // before "ь".
    EXPECT_EQ(departments, (QStringList{"Агрегатный цех", "ёлочный участок", "Ельник", "Ершовский цех"}));
    QStringList records;
    for (const DepartmentRecord& d : LoadDepartmentRecords(db()))
        if (d.id.toLongLong() > 1800000900000)
            records << d.name;
    // The two department loaders must agree on the order, although one gives the id as a number
    // and the other as text.
    EXPECT_EQ(records, departments);
}
