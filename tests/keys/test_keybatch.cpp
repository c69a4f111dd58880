// Batch registration on a real database: the list of keys the directory lacks (capture, the last
// day's events, a text file) and registering ticked rows as normal or guest keys.
#include "keys/keybatch.h"
#include "keysfixture.h"

#include "platform/text/keynumbers.h"

using namespace vessar::keys;
using keystest::KeysDb;

namespace {
// The brackets matter in a call: u8 directly before a quote would be read as the literal prefix,
// not as this function.
QString u8(const char* s) { return QString::fromUtf8(s); }
// The guest test repeats the first id as a number inside its SQL text, so the two must change
// together. It is also the smaller one, which lets the order test list the schemes in descending
// order.
constexpr qint64 kSchemeA = 1690000000401;
constexpr qint64 kSchemeB = 1690000000402;

QStringList shownOf(const QVector<BatchKeyRow>& rows)
{
    QStringList out;
    for (const BatchKeyRow& r : rows)
        out << r.shown;
    return out;
}
} // namespace

TEST(KeyImport, KeepsOneRowPerNumberAndDropsWhatIsNoKey)
{
    // Equality goes by number and the first spelling stays: "000123" wins over "123". Zero,
    // 18446744073709551615 (the largest 64-bit value) and longer numbers are dropped, while one
    // below the largest is kept. In the facility-card form 786777 is 12 * 65536 + 345, so
    // "012-00345"; 16777216 is 256 * 65536, and 256 no longer fits the eight-bit facility part.
    const struct {
        const char* name;
        QStringList lines;
        QSet<qint64> existing;
        bool wiegand;
        QStringList shown;
    } cases[] = {
        {"file order, spaces, letters, empty", {"000123", "12 34", "abc", ""}, {}, false, {"000123", "1234"}},
        {"equal numbers stand once", {"000123", "123", "1234", "00123"}, {}, false, {"000123", "1234"}},
        {"zero, top value, 21 digits", {"0", "000", "18446744073709551615", "123456789012345678901", "18446744073709551614"},
         {}, false, {"18446744073709551614"}},
        {"keys of the directory", {"5", "6", "7"}, {6}, false, {"5", "7"}},
        {"facility-card view", {"786777", "16777216"}, {}, true, {"012-00345", "*error*"}},
        {"windows line ends", {"77\r"}, {}, false, {"77"}},
    };
    for (const auto& c : cases) {
        const ImportResult r = ParseKeyImport(c.lines, c.existing, c.wiegand);
        EXPECT_TRUE(r.error.isEmpty()) << c.name;
        EXPECT_EQ(shownOf(r.rows), c.shown) << c.name;
    }
    // All lines hold the same number, so a limit on different keys would let them through. It is
    // the lines that count, and one line too many refuses the whole import without any rows.
    const ImportResult big = ParseKeyImport(QStringList(kMaxImportLines + 1, QStringLiteral("1")), {}, false);
    EXPECT_EQ(big.error, u8("Допускается загрузка не более 100 000 ключей за один раз"));
    EXPECT_TRUE(big.rows.isEmpty());
    // The number is kept beside the text, so a row without a facility-card form still names its key.
    EXPECT_EQ(ParseKeyImport({QStringLiteral("16777216")}, {}, true).rows.front().id, 16777216);
}

TEST(BatchList, TicksCountsAndKeepsTheUntickedRows)
{
    BatchKeyList list;
    EXPECT_TRUE(list.append(1, {}, QStringLiteral("1")));
    EXPECT_TRUE(list.append(2, {}, QStringLiteral("2")));
    // The text differs but the number is the same, so the row is refused.
    EXPECT_FALSE(list.append(1, {}, QStringLiteral("0001")));
    EXPECT_EQ(list.counterText(), u8("Выбрано ключей 0 из 2"));
    list.setAllTicked(true);
    EXPECT_EQ(list.counterText(), u8("Выбрано ключей 2 из 2"));
    // Unticks one row so that the two differ; keepUnticked() then drops the ticked key 2 and
    // leaves key 1.
    list.rows()[0].ticked = false;
    list.keepUnticked();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.rows()[0].id, 1);
    EXPECT_FALSE(list.rows()[0].ticked);
}

using BatchDb = KeysDb;

TEST_F(BatchDb, CaptureAddsOnlyNewKeysInTheViewsForm)
{
    key(500);
    BatchKeyList list;
    const QDateTime seen(QDate(2026, 3, 4), QTime(10, 5, 6));
    // The cases share one list and run in this order: the second 786777 is refused only because
    // the first has already been added.
    const struct { const char* key; bool wiegand; bool added; } cases[] = {
        {"0", false, false},         // a frame without a key
        {"500", false, false},       // in the directory
        {"786777", false, true},
        {"786777", false, false},    // listed already
        {"786778", true, true},      // shown in the facility-card form
        {"", false, false},
        {"18446744073709551615", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddCapturedKey(db(), list, QString::fromLatin1(c.key), seen, c.wiegand), c.added) << c.key;
    // A row keeps the form that was in force when it was captured, so both forms can stand in one
    // list: 786778 is 12 * 65536 + 346.
    EXPECT_EQ(shownOf(list.rows()), (QStringList{QStringLiteral("786777"), QStringLiteral("012-00346")}));
    EXPECT_EQ(list.rows()[0].time, QStringLiteral("04.03.2026 10:05:06"));
}

TEST_F(BatchDb, UnknownKeysOfTheLastDayNewestFirstEachOnce)
{
    key(500);
    int next = 0;
    // The age is put into the SQL text because it contains a unit keyword, which cannot be bound
    // as a parameter; the key itself is bound.
    const auto event = [&next](qint64 ekey, const char* ago) {
        db().exec(QStringLiteral("insert into fb_evn (id,dt,dvs,evn,ekey) values (:id,"
                                 "dateadd(%1 to current_timestamp),'00003A000001',1,:k)")
                      .arg(QLatin1String(ago)),
                  {{"id", ++next}, {"k", qlonglong(ekey)}});
    };
    // Key 12 has two events and gets one row. Its newer event, an hour old, places it before key
    // 123 with its event three hours ago.
    event(12, "-2 hour");
    event(12, "-1 hour");
    event(123, "-3 hour");
    event(500, "-1 hour");      // known
    event(0, "-1 hour");        // no key
    event(777, "-60 hour");     // too old
    BatchKeyList list;
    list.append(9, {}, QStringLiteral("9")); // replaced
    // Loading replaces the list instead of adding to it, so the 9 put in before is gone.
    LoadUnknownKeys(db(), list, false);
    EXPECT_EQ(shownOf(list.rows()), (QStringList{QStringLiteral("12"), QStringLiteral("123")}));
}

TEST_F(BatchDb, NormalKeysAreWrittenWithoutQueueOrLimit)
{
    // The first row's text has leading zeros and its number has none; the journal below shows 123,
    // so the number is what gets written there.
    QVector<BatchKeyRow> rows{{true, {}, QStringLiteral("000123"), 123}, {true, {}, QStringLiteral("16777216"), 16777216}};
    BatchRequest request;
    request.registeredAt = QDateTime(QDate(2026, 3, 4), QTime(9, 0, 0));
    const BatchResult r = RegisterBatch(db(), rows, request);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.done, 2);
    const vessar::db::Result k = db().query(QStringLiteral(
        "select id,uid,expd,expt,fblock,flag1,flag2,flag3,flag4,odo,extcode,cid,dn,descr,inhex from fb_key order by id"));
    ASSERT_EQ(k.size(), 2);
    EXPECT_EQ(k.value(0, 2).toDate(), QDate(1900, 1, 1));
    EXPECT_EQ(k.value(0, 3).toInt(), -1);
    // These are flag1, extcode, cid and dn, which must be left NULL rather than set to zero.
    for (const int col : {5, 10, 11, 12})
        EXPECT_TRUE(k.value(0, col).isNull()) << col;
    EXPECT_EQ(k.value(0, 8).toInt(), 0);
    // The description carries the registration time with an hour that has no leading zero.
    EXPECT_EQ(k.value(0, 13).toString(), u8("Пакетное добавление [04.03.2026 9:00:00]"));
    // 123 is 7B in hexadecimal, padded to twelve digits.
    EXPECT_EQ(k.value(0, 14).toString(), QStringLiteral("00000000007B"));
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_EQ(journal(), (QStringList{u8("Добавлен новый ключ \"123\"|0"), u8("Добавлен новый ключ \"16777216\"|0")}));

    // With the facility-card view on, uid only for a key that has that form.
    db().exec(QStringLiteral("delete from fb_key"));
    request.wiegandView = true;
    rows = {{true, {}, QStringLiteral("012-00345"), 786777}, {true, {}, QStringLiteral("*error*"), 16777216}};
    ASSERT_TRUE(RegisterBatch(db(), rows, request).ok());
    const vessar::db::Result w = db().query(QStringLiteral("select uid from fb_key order by id"));
    EXPECT_EQ(w.value(0, 0).toString(), QStringLiteral("012-00345"));
    // The "*error*" shown in the list is only for the eye and must not end up in the key's uid.
    EXPECT_TRUE(w.value(1, 0).toString().isEmpty());
}

TEST_F(BatchDb, GuestKeysGetTheirSchemesQueueAndCapacityCheck)
{
    // The second controller has room for three keys; that number decides between refusal and
    // success below.
    controller(QStringLiteral("00003A000001"), 100);
    controller(QStringLiteral("00003A000002"), 3);
    scheme(kSchemeA, u8("Вход"), {QStringLiteral("00003A000001")}, 1);
    scheme(kSchemeB, u8("Склад"), {QStringLiteral("00003A000002")});
    QVector<BatchKeyRow> rows;
    for (qint64 k : {41, 42, 43})
        rows.append({true, {}, QString::number(k), k});
    BatchRequest request;
    request.guest = true;
    request.registeredAt = QDateTime::currentDateTime();

    // A refusal is kept apart from an error: it reports a condition found before anything is
    // written.
    EXPECT_EQ(RegisterBatch(db(), rows, request).refusal, u8("Укажите как минимум одну схему доступа для гостевого ключа."));
    rows.append({true, {}, QStringLiteral("44"), 44});
    // Four keys go to both schemes, but the second scheme's controller takes three. The whole
    // batch is refused, not just the fourth key, so fb_key must still be empty.
    request.schemes = {kSchemeA, kSchemeB};
    const BatchResult full = RegisterBatch(db(), rows, request);
    EXPECT_TRUE(full.refusal.startsWith(u8("В следующих контроллерах не хватает места для добавления ключей:\n")))
        << full.refusal.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key")), 0);

    rows.removeLast();
    // With the fourth row removed the three keys fill the small controller exactly, which is
    // allowed.
    const BatchResult r = RegisterBatch(db(), rows, request);
    ASSERT_TRUE(r.ok()) << r.error.toStdString() << r.refusal.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key where flag3=1 and flag4=1 and odo=1690000000401")), 3);
    // Three keys with two schemes each give six rows, whereas the queue below gets one row per
    // key, however many schemes it has.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_gkey_odo")), 6);
    EXPECT_EQ(queue(), (QStringList{QStringLiteral("3|41|1"), QStringLiteral("3|42|1"), QStringLiteral("3|43|1")}));
    EXPECT_EQ(journal().size(), 3);
}

TEST_F(BatchDb, AFailedBlockRollsBackAndEarlierBlocksStand)
{
    QVector<BatchKeyRow> rows;
    for (qint64 k = 2001; k <= 2250; ++k)
        rows.append({true, {}, QString::number(k), k});
    // Rows are written in blocks of 100. Key 2150 is the 150th row, so it breaks the second block:
    // the first 100 keys stand, the 49 before it in its own block are rolled back, and the third
    // block adds nothing. With the row inserted here that makes 101 keys but 100 journal entries.
    key(2150); // registered meanwhile
    BatchRequest request;
    request.registeredAt = QDateTime::currentDateTime();
    const BatchResult r = RegisterBatch(db(), rows, request);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.done, 100);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key")), 101);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_syl")), 100);
}

// A block is written by a few set statements: its rows must still follow the list, and a key the
// block holds twice, or holds again after an earlier block, must fail the block as a whole. The
// journal and the scheme rows carry no order of their own, so this database numbers them as they
// are written.
TEST(BatchOrder, RowsFollowTheListAndABlockWithARepeatedKeyFailsWhole)
{
    // Uses a database of its own, since the added columns and triggers would otherwise change the
    // shared one for other tests. SET TERM is needed because the trigger bodies contain
    // semicolons.
    testsupport::TestDatabases dbs(false,
        QStringLiteral("ALTER TABLE fb_syl ADD seq BIGINT;\nALTER TABLE fb_gkey_odo ADD seq BIGINT;\n"
                       "CREATE SEQUENCE test_order;\nSET TERM ^ ;\n"
                       "CREATE TRIGGER test_syl_order FOR fb_syl BEFORE INSERT AS BEGIN NEW.seq = NEXT VALUE FOR test_order; END^\n"
                       "CREATE TRIGGER test_odo_order FOR fb_gkey_odo BEFORE INSERT AS BEGIN NEW.seq = NEXT VALUE FOR test_order; END^\n"
                       "SET TERM ; ^\n"));
    vessar::db::Session db;
    db.open(dbs.mainParams());
    // This test does not use the fixture, so it has to set the operator itself.
    vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
    const auto column = [&db](const QString& sql) {
        QStringList out;
        for (const auto& row : db.query(sql).rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    // 150 keys in an order that is not theirs, registered as guest keys with two schemes.
    QVector<BatchKeyRow> list;
    // 37 and 150 have no common factor, so the ids 1000 to 1149 each come up once, in the order
    // 1000, 1037, 1074, 1111, 1148, 1035 and so on. Output sorted by id would therefore not match
    // the list.
    for (int i = 0; i < 150; ++i) {
        const qint64 id = 1000 + (i * 37) % 150;
        list.append({true, {}, QString::number(id), id});
    }
    BatchRequest request;
    request.guest = true;
    request.schemes = {kSchemeB, kSchemeA};
    request.registeredAt = QDateTime::currentDateTime();
    // Rows 0 to 99 form the first block and 100 to 149 the second. A repeat that shows up in the
    // second block leaves 100 keys done, even if its twin is in the first; a repeat within the
    // first block leaves none.
    const struct {
        const char* name;
        int at, copyOf; // the row at `at` repeats the key of the row `copyOf` (-1: no repeat)
        int done;
    } cases[] = {
        {"no repeat", -1, -1, 150},
        {"a key twice in the second block", 140, 120, 100},
        {"a key of the first block again in the second", 130, 10, 100},
        {"a key twice in the first block", 50, 20, 0},
    };
    for (const auto& c : cases) {
        for (const char* t : {"fb_key", "fb_syl", "fb_gkey_odo", "fb_upd"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        QVector<BatchKeyRow> rows = list;
        // Overwrites a row instead of adding one, so the list keeps its 150 rows and the block
        // limits stay where they are.
        if (c.at >= 0)
            rows[c.at] = rows[c.copyOf];
        const BatchResult r = RegisterBatch(db, rows, request);
        EXPECT_EQ(r.error.isEmpty(), c.done == 150) << c.name;
        EXPECT_EQ(r.done, c.done) << c.name;
        QStringList keys, journal, schemes, queue;
        // Builds the expected contents from the rows of the finished blocks only; with none done,
        // all four tables must be empty. Each key brings its two scheme rows together, in the
        // order of the request.
        for (int i = 0; i < c.done; ++i) {
            const QString id = QString::number(rows[i].id);
            keys << id;
            journal << u8("Добавлен новый ключ \"") + id + u8("\"");
            schemes << QString::number(kSchemeB) + u8("|") + id << QString::number(kSchemeA) + u8("|") + id;
            queue << id;
        }
        // fb_key is read back by id, so its list is sorted too. Sorting as text gives the numeric
        // order here because all ids have four digits.
        keys.sort();
        EXPECT_EQ(column(QStringLiteral("select id from fb_key order by id")), keys) << c.name;
        EXPECT_EQ(column(QStringLiteral("select evnt from fb_syl order by seq")), journal) << c.name;
        EXPECT_EQ(column(QStringLiteral("select odo,keyid from fb_gkey_odo order by seq")), schemes) << c.name;
        // The queue is not sorted: its own ids must rise in the order of the list.
        EXPECT_EQ(column(QStringLiteral("select id_upd from fb_upd order by id")), queue) << c.name;
    }
}
