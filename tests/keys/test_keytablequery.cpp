// The key table's reads on a real database: filters, search, range, sort, page windows, the jump's
// row number, the department test of the non-paged loader and the pass-limit history.
#include "keys/keycardreads.h"
#include "keys/keychanges.h"
#include "keys/keytablequery.h"
#include "keysfixture.h"

using namespace vessar::keys;
using keystest::KeysDb;

#include <algorithm>
#include <limits>

namespace {
QString u8(const char* s) { return QString::fromUtf8(s); }
constexpr qint64 kIvanov = 1690000000901;
constexpr qint64 kDartanyan = 1690000000902;

// Compares keys as the text of the third grid cell, not as row ids. The ids are signed 64-bit
// numbers, so a key from 2^63 up has a negative id, while its cell shows the unsigned digits.
QStringList keysOf(const QVector<KeyListRow>& rows)
{
    QStringList out;
    for (const KeyListRow& r : rows)
        out << KeyGridCells(r, false)[2];
    return out;
}
} // namespace

class KeyTableReads : public KeysDb {
protected:
    // Eight keys for each test. A negative id stands for itself plus 2^64: -2 is shown as
    // 18446744073709551614. Keys 10 and 13 have holders, in departments 5 and 15; the others have
    // none. Tests below rely on these counts and on the rows' positions, so another key here
    // shifts many expected numbers.
    void SetUp() override
    {
        KeysDb::SetUp();
        person(kIvanov, u8("Иванов"), u8("Иван"), 5);
        person(kDartanyan, u8("д'Артаньян"), u8("Шарль"), 15);
        key(9);
        key(10, u8("Склад Б"), kIvanov, 0, 0, 1);
        key(11, u8("гость"), 0, 0, 1);
        key(12, {}, 0, 3);
        key(13, u8("лимит"), kDartanyan, 0, 0, 0, 20, QDate(2000, 1, 1), 600);
        key(std::numeric_limits<qint64>::max(), u8("склад а"));     // 9223372036854775807
        key(std::numeric_limits<qint64>::min() + 1);              // 9223372036854775809
        key(-2);                                                  // 18446744073709551614
        // A null flag1, which the limit filter must treat as no limit: filter 6 has to leave key 9
        // out, and filter 7 still has to list it.
        db().exec(QStringLiteral("update fb_key set flag1=null where id=9"));
    }

    // Sorts by the key column ascending unless told otherwise. first = 0 reads without a page
    // window; otherwise first and last are row numbers counted from 1, both included.
    QStringList read(const KeyTableFilter& f, int sort = 2, bool desc = false, int first = 0, int last = 0)
    {
        const KeyCondition c = BuildKeyCondition(f);
        const QVector<KeyListRow> rows = ReadKeys(db(), c, KeyOrderBy(sort, desc), first, last);
        // Only an unpaged read can be compared with the count, because the count covers the whole
        // condition and a page holds just a part of it. So each unpaged read also checks that both
        // statements apply the same condition.
        if (first == 0) {
            EXPECT_EQ(CountKeys(db(), c), rows.size()) << CountStatement(c).toStdString();
        }
        return keysOf(rows);
    }
};

TEST_F(KeyTableReads, TypeFiltersSelectTheirKeysInNumericOrder)
{
    const QString big = QStringLiteral("9223372036854775809"), max = QStringLiteral("18446744073709551614"),
                  top = QStringLiteral("9223372036854775807");
    // Order by number, not by text or by signed id: as text "10" would come before "9", and as
    // signed ids the last two would come first.
    const QStringList all = {QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                             QStringLiteral("12"), QStringLiteral("13"), top, big, max};
    struct Case {
        int filter;
        QStringList keys;
    };
    // The lists also have to fit together: filters 1, 2 and 3 split the eight keys into 6 + 1 + 1,
    // and filters 4 and 5 split them into 1 + 7.
    const Case cases[] = {
        {0, all},
        {1, {QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("13"), top, big, max}},
        {2, {QStringLiteral("11")}},
        {3, {QStringLiteral("12")}},
        {4, {QStringLiteral("10")}},
        {5, {QStringLiteral("9"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"), top, big, max}},
        // The batch's empty limit is no limit.
        {6, {QStringLiteral("13")}},
        {7, {QStringLiteral("9"), top, big, max}},
        {8, {QStringLiteral("13")}},
    };
    for (const Case& c : cases) {
        KeyTableFilter f;
        f.typeFilter = c.filter;
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(read(f), c.keys);
    }
}

TEST_F(KeyTableReads, SearchesMatchUnsignedKeysAnyCaseAndApostrophes)
{
    struct Case {
        KeySearchField field;
        const char* keyword;
        QStringList keys;
    };
    // Keywords match anywhere in the text: "5809" finds a key by its last digits, and "1" finds
    // five keys but not 9. "ИВАНОВ И" runs across surname and first name, so the holder is
    // searched as one joined text. "%" finds nothing, since it is taken literally and not as a
    // wildcard.
    const Case cases[] = {
        // Keys from 2^63 up are found by their unsigned digits, never by a minus sign.
        {KeySearchField::Key, "922337203685477580", {QStringLiteral("9223372036854775807"), QStringLiteral("9223372036854775809")}},
        {KeySearchField::Key, "5809", {QStringLiteral("9223372036854775809")}},
        {KeySearchField::Key, "18446744073709551614", {QStringLiteral("18446744073709551614")}},
        {KeySearchField::Key, "-", {}},
        {KeySearchField::Key, "1", {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                                    QStringLiteral("13"), QStringLiteral("18446744073709551614")}},
        {KeySearchField::Holder, "ИВАНОВ И", {QStringLiteral("10")}},
        {KeySearchField::Holder, "д'арт", {QStringLiteral("13")}},
        {KeySearchField::Holder, "' OR 1=1 --", {}},
        {KeySearchField::Comment, "СКЛАД", {QStringLiteral("10"), QStringLiteral("9223372036854775807")}},
        {KeySearchField::Comment, "%", {}},
    };
    for (const Case& c : cases) {
        KeyTableFilter f;
        f.searchDown = true;
        f.field = c.field;
        f.keyword = u8(c.keyword);
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(read(f), c.keys);
    }
    // A search button down with an empty keyword adds nothing.
    KeyTableFilter empty;
    empty.searchDown = true;
    EXPECT_FALSE(BuildKeyCondition(empty).searchApplied);
}

TEST_F(KeyTableReads, RangesSelectTheUnsignedInterval)
{
    KeyTableFilter f;
    f.range = QStringLiteral("9,10");
    EXPECT_EQ(read(f), (QStringList{QStringLiteral("9"), QStringLiteral("10")}));
    // The upper end, 10^19, is above 2^63, so as a signed number it is negative and a plain signed
    // comparison would find nothing. The interval has to take in 9223372036854775809 and still
    // stop before 18446744073709551614.
    f.range = QStringLiteral("5,10000000000000000000");
    EXPECT_EQ(read(f), (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                                    QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("9223372036854775807"),
                                    QStringLiteral("9223372036854775809")}));
    // Both ends are negative as signed ids. The lower end is 2^63 itself, one above the largest
    // positive key, which must stay out.
    f.range = QStringLiteral("9223372036854775808,18446744073709551614");
    EXPECT_EQ(read(f), (QStringList{QStringLiteral("9223372036854775809"), QStringLiteral("18446744073709551614")}));
    f.range = QStringLiteral("12,9223372036854775809");
    f.typeFilter = 1; // and the type filter together with it
    // Key 12 lies in the range, but type filter 1 does not list it, so the result starts at 13.
    EXPECT_EQ(read(f), (QStringList{QStringLiteral("13"), QStringLiteral("9223372036854775807"),
                                    QStringLiteral("9223372036854775809")}));
}

TEST_F(KeyTableReads, TheKeyTwoToTheSixtyThirdIsFoundLikeAnyOther)
{
    // 2^63 is stored as the smallest qint64, the one value whose negation does not fit the type,
    // so code that turns signs around breaks on this key first.
    const qint64 smallest = std::numeric_limits<qint64>::min();
    EXPECT_FALSE(KeyExists(db(), smallest));
    key(smallest);
    EXPECT_TRUE(KeyExists(db(), smallest));
    // The six positive keys of the fixture are 9 to 13 and 9223372036854775807.
    EXPECT_EQ(KeysBefore(db(), smallest), 6); // after every positive key
    KeyTableFilter f;
    f.range = QStringLiteral("9223372036854775808,9223372036854775808");
    EXPECT_EQ(CountKeys(db(), BuildKeyCondition(f)), 1);
    f.range = QStringLiteral("13,9223372036854775808");
    // Counts 13, 9223372036854775807 and 2^63 itself, as the upper end is included.
    EXPECT_EQ(CountKeys(db(), BuildKeyCondition(f)), 3);
}

TEST_F(KeyTableReads, SortsPagesAndTheJumpRowNumber)
{
    KeyTableFilter f;
    // Holders case-blind: "д'Артаньян" before "Иванов".
    EXPECT_EQ(read(f, 6, true).mid(0, 2), (QStringList{QStringLiteral("10"), QStringLiteral("13")}));
    // The six keys without a holder sort first, so the two holders take the last two places. By
    // plain character codes the small "д" would follow the capital "И" and the two would change
    // places.
    EXPECT_EQ(read(f, 6, false).mid(6), (QStringList{QStringLiteral("13"), QStringLiteral("10")}));
    // Comments case-blind: "Склад Б" after "склад а".
    EXPECT_EQ(read(f, 7, true).mid(0, 2), (QStringList{QStringLiteral("10"), QStringLiteral("9223372036854775807")}));
    EXPECT_EQ(read(f, 4, true).first(), QStringLiteral("10"));
    // Pages of equal sort values neither overlap nor skip a key.
    QStringList paged;
    // Windows 1-3, 4-6 and 7-9 over eight keys, so the last one returns two rows. Most keys tie in
    // this column, and without a fixed order among ties each query could arrange them differently.
    for (int first = 1; first <= 8; first += 3)
        paged << read(f, 4, false, first, first + 2);
    EXPECT_EQ(paged, read(f, 4, false));

    // KeysBefore counts the keys that come earlier in key order, so the smallest key gives 0.
    EXPECT_EQ(KeysBefore(db(), 9), 0);
    EXPECT_TRUE(KeyExists(db(), -2));
    EXPECT_FALSE(KeyExists(db(), 123));
}

TEST_F(KeyTableReads, KeysAboveTwoToTheSixtyThirdFollowTheLargestPositiveKey)
{
    key(std::numeric_limits<qint64>::min()); // 9223372036854775808
    const QStringList ascending = {QStringLiteral("13"), QStringLiteral("9223372036854775807"),
                                   QStringLiteral("9223372036854775808"), QStringLiteral("9223372036854775809"),
                                   QStringLiteral("18446744073709551614")};
    KeyTableFilter f;
    // Skips 9, 10, 11 and 12, leaving the five keys around the change of sign.
    EXPECT_EQ(read(f).mid(4), ascending);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(read(f, 2, true).mid(0, 5), descending);
    // A page boundary between the signs neither repeats nor skips a key.
    EXPECT_EQ(read(f, 2, false, 5, 6) + read(f, 2, false, 7, 9), ascending);
    // The jump finds a key's row in the same order.
    EXPECT_EQ(KeysBefore(db(), std::numeric_limits<qint64>::max()), 5);
    // One more than the row of the largest positive key: the smallest signed id has to come
    // directly after it, not at the top of the table.
    EXPECT_EQ(KeysBefore(db(), std::numeric_limits<qint64>::min()), 6);
    EXPECT_EQ(KeysBefore(db(), std::numeric_limits<qint64>::min() + 1), 7);
    EXPECT_EQ(KeysBefore(db(), -2), 8);
}

TEST_F(KeyTableReads, RowsCellsTintAndDepartments)
{
    KeyTableFilter f;
    const QVector<KeyListRow> rows = ReadKeys(db(), BuildKeyCondition(f), KeyOrderBy(2, false));
    const KeyListRow& issued = rows[1];
    // The checks below pick rows by index, so the test stops here if the order is not the expected
    // one.
    ASSERT_EQ(issued.id, 10);
    const QStringList cells = KeyGridCells(issued, false);
    EXPECT_EQ(cells.size(), 16);
    EXPECT_EQ(cells[3], QString());
    EXPECT_EQ(cells[4], u8("да"));
    EXPECT_EQ(cells[6], u8("Иванов Иван"));
    EXPECT_EQ(cells[11], QString::number(kIvanov));
    EXPECT_EQ(KeyExportCells(issued, false), (QStringList{QStringLiteral("10"), {}, u8("да"), {}, u8("Иванов Иван"), u8("Склад Б")}));
    const KeyListRow& expired = rows[4];
    EXPECT_EQ(KeyGridCells(expired, false)[3], QStringLiteral("01.01.2000"));
    const QDateTime now = QDateTime::currentDateTime();
    // Key 10, with "да" in its cell, and key 13, with a date in the past, are tinted; key 11 has
    // neither and is not.
    EXPECT_TRUE(KeyRowTinted(issued, now));
    EXPECT_TRUE(KeyRowTinted(expired, now));
    EXPECT_FALSE(KeyRowTinted(rows[2], now));

    // Membership in the list: department 5 is not "in" a list holding 15.
    EXPECT_TRUE(KeyVisibleForDepartments(issued, QStringLiteral("5,7")));
    // Looking for "5" as a piece of the text "15,7" would succeed; the numbers between the commas
    // have to be compared whole.
    EXPECT_FALSE(KeyVisibleForDepartments(issued, QStringLiteral("15,7")));
    EXPECT_TRUE(KeyVisibleForDepartments(expired, QStringLiteral("15,7")));
    // A key without a holder belongs to no department and is shown for any list; an empty list,
    // below, hides nothing.
    EXPECT_TRUE(KeyVisibleForDepartments(rows[2], QStringLiteral("15")));
    EXPECT_TRUE(KeyVisibleForDepartments(issued, QString()));
}

TEST_F(KeyTableReads, LimitHistoryTakesTheNewestLimitedPassUnlessChangedSince)
{
    const qint64 big = std::numeric_limits<qint64>::min() + 1;
    // LimitHistory returns nothing for a key without a limit, so the key gets one first. Its value
    // 5 differs from the limits in the passes, which shows that the result comes from the pass.
    db().exec(QStringLiteral("update fb_key set flag1=5 where id=:id"), {{"id", qlonglong(big)}});
    auto pass = [](qint64 keyId, int evn, int evnh, const QDateTime& at) {
        db().exec(QStringLiteral("insert into fb_evn (id,dt,dvs,evn,evnh,ekey) values (1,:t,'00003A000001',:e,:h,:k)"),
                  {{"t", at}, {"e", evn}, {"h", evnh}, {"k", qlonglong(keyId)}});
    };
    const QDateTime t0(QDate::currentDate().addDays(-2), QTime(9, 15, 30));
    pass(big, 4, 119, t0);
    pass(big, 3, 102, t0.addSecs(60));
    pass(big, 1, 5, t0.addSecs(120)); // not a limited passage
    std::optional<LimitFromPass> found = LimitHistory(db(), big);
    ASSERT_TRUE(found);
    // The limit is the evn value of the second pass, 60 seconds after t0. The third pass is newer
    // but is passed over.
    EXPECT_EQ(found->limit, 3);
    EXPECT_EQ(found->passTime, t0.addSecs(60));

    // A journal row of another key that merely starts alike does not count; a change of this key
    // after the passage does.
    db().exec(QStringLiteral("insert into fb_syl (evnt,ev_t,usr,sync) values (:e,'now','admin',1)"),
              {{"e", u8("Изменен ключ \"92233720368547758090\"")}});
    // The other key's text is this key's digits followed by a 0, so the comparison has to include
    // the closing quote.
    EXPECT_TRUE(LimitHistory(db(), big));
    db().exec(QStringLiteral("insert into fb_syl (evnt,ev_t,usr,sync) values (:e,'now','admin',1)"),
              {{"e", ChangedKeyText(QStringLiteral("9223372036854775809"), 5)}});
    // The change is journalled now and the passes are two days old, so the limit they recorded is
    // no longer current.
    EXPECT_FALSE(LimitHistory(db(), big));
    // A key without a limit has no history.
    EXPECT_FALSE(LimitHistory(db(), 9));
}
