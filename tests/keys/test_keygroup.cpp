// Group processing on a real database: what a selection holds and refuses, which keys each action
// takes, the rows each action leaves in fb_key, fb_gkey_odo, the queue and the journal, and a
// failure in the middle of a run.
#include "keys/keygroup.h"
#include "keys/keychanges.h"
#include "keysfixture.h"

#include "platform/text/keynumbers.h"

using namespace vessar::keys;
using keystest::KeysDb;

namespace {
QString u8(const char* s) { return QString::fromUtf8(s); }
constexpr qint64 kPerson = 1690000000901;

// The defaults describe a free normal key with no limit, no repeated passage and no expiry, so a
// call names just what differs. A limit of 255, the largest quint8, means none.
SelectedKey entry(qint64 key, int guest = 0, int system = 0, int blocked = 0, int issued = 0, int limit = 255,
                  int repeat = 0, int dated = 0)
{
    SelectedKey k;
    k.key = key;
    k.guest = quint8(guest);
    k.system = quint8(system);
    k.blocked = quint8(blocked);
    k.issued = quint8(issued);
    k.limit = quint8(limit);
    k.repeat = quint8(repeat);
    k.dated = quint8(dated);
    return k;
}
// The new values the change cases set: a date and time, blocked, a limit of 5, no repeat.
struct ChangedValues {
    // There is one value per action, each with its own field changed and the rest at their
    // defaults.
    GroupValue dated, block, limit, noRepeat;
};
ChangedValues changedValues()
{
    ChangedValues v;
    v.dated.noExpiry = false;
    v.dated.date = QDate(2027, 5, 6);
    // The time is stored as 10 * 60 + 30 = 630 minutes, the number the validity case expects in
    // expt.
    v.dated.hour = 10;
    v.dated.minute = 30;
    v.block.blocked = true;
    v.limit.unlimited = false;
    v.limit.limit = 5;
    v.noRepeat.repeat = false;
    return v;
}
} // namespace

TEST(SelectedKeysList, HoldsEachKeyOnceUpToTheLimitAndRemovesByTheLastEntry)
{
    SelectedKeys s;
    // ASSERT ends the test at the first wrong answer, which keeps one early fault from printing
    // thousands of failures.
    for (qint64 k = 1; k <= SelectedKeys::kMax; ++k)
        ASSERT_EQ(s.add(entry(k)), SelectedKeys::Added::Added);
    // The list is full at this point, so the answer also fixes the order of the checks: a key
    // already held is reported as present, not as refused for lack of room.
    EXPECT_EQ(s.add(entry(5)), SelectedKeys::Added::Present);
    // The 10 001st key is refused and the count stays.
    EXPECT_EQ(s.add(entry(SelectedKeys::kMax + 1)), SelectedKeys::Added::Full);
    EXPECT_EQ(s.size(), SelectedKeys::kMax);

    EXPECT_TRUE(s.remove(2));
    EXPECT_FALSE(s.remove(2));
    // Removal fills the gap with the last entry instead of shifting the rest, so the order of a
    // selection is not kept across a removal.
    EXPECT_EQ(s.entries()[1].key, SelectedKeys::kMax); // the last took its place
    // The moved key must be found at its new place. A lookup still pointing to the old last
    // position would go wrong here or in the removal that follows.
    EXPECT_TRUE(s.contains(SelectedKeys::kMax));
    EXPECT_TRUE(s.remove(SelectedKeys::kMax));
    EXPECT_EQ(s.size(), SelectedKeys::kMax - 2);
    // Two removals made room, so the key that was refused above now fits.
    EXPECT_EQ(s.add(entry(SelectedKeys::kMax + 1)), SelectedKeys::Added::Added);
}

// The table row carries its flags and holder as text, and the entry is made of small numbers.
// Empty or unreadable text must turn into a defined value, not into a limit of 0.
TEST(SelectedKeysList, EntryOfATableRowReadsTheTableTexts)
{
    KeyListRow row;
    row.id = -2;
    row.flag3 = QStringLiteral("1");
    row.flag2 = QStringLiteral("3");
    row.fblock = 1;
    row.expd = QDate(2030, 1, 1);
    row.flag1 = QString(); // empty: no limit
    row.guid = QStringLiteral("1690000000901");
    row.flag4 = QStringLiteral("1");
    SelectedKey k = SelectedKeyOf(row);
    EXPECT_EQ(k.key, -2);
    EXPECT_EQ(k.guest, 1);
    EXPECT_EQ(k.system, 3);
    EXPECT_EQ(k.blocked, 1);
    EXPECT_EQ(k.dated, 1);
    EXPECT_EQ(k.limit, 255);
    EXPECT_EQ(k.issued, 1);
    EXPECT_EQ(k.repeat, 1);

    // A written "0" stays a limit of 0, while "x" and empty text mean no limit. Mixing the two up
    // would turn a key without a limit into one with no passes.
    const struct { const char* flag1; int limit; } limits[] = {{"5", 5}, {"0", 0}, {"255", 255}, {"x", 255}, {"", 255}};
    for (const auto& c : limits) {
        row.flag1 = QString::fromLatin1(c.flag1);
        EXPECT_EQ(SelectedKeyOf(row).limit, c.limit) << c.flag1;
    }
    // The date 1900-01-01 is the stored form of no expiry, and holder "0" that of a free key, so
    // both flags must drop.
    row.expd = QDate(1900, 1, 1);
    row.guid = QStringLiteral("0");
    k = SelectedKeyOf(row);
    EXPECT_EQ(k.dated, 0);
    EXPECT_EQ(k.issued, 0);
}

// The five entries cover the kinds the choice depends on. Delete takes free keys of any type; the
// other actions take normal keys and, for a block, repeated passage or the lifting of a limit or
// expiry, only those the new value would change.
TEST(GroupActionChoice, EachActionTakesItsKeysInSelectionOrder)
{
    SelectedKeys s;
    s.add(entry(1));                                  // free normal, no expiry, no limit
    s.add(entry(2, 1));                               // guest
    s.add(entry(3, 0, 4));                            // system
    // This key is the one that lifting a block, a limit or an expiry has something to do for,
    // which is why it stands alone in those three cases.
    s.add(entry(4, 0, 0, 1, 1, 5, 1, 1));             // issued, blocked, limit 5, repeat, dated
    s.add(entry(5, 0, 0, 0, 1));                      // issued
    // The defaults mean no expiry, not blocked, no limit and repeated passage allowed, so passing
    // v unchanged asks for a restriction to be lifted.
    GroupValue v;
    const struct {
        GroupAction action;
        GroupValue value;
        QVector<qint64> keys;
    } cases[] = {
        {GroupAction::Delete, v, {1, 2, 3}},
        {GroupAction::Validity, v, {4}},                              // unlimited validity: dated keys only
        {GroupAction::Validity, [] { GroupValue g; g.noExpiry = false; return g; }(), {1, 4, 5}},
        {GroupAction::Blocked, [] { GroupValue g; g.blocked = true; return g; }(), {1, 5}},
        {GroupAction::Blocked, v, {4}},
        {GroupAction::Limit, v, {4}},
        {GroupAction::Limit, [] { GroupValue g; g.unlimited = false; g.limit = 5; return g; }(), {1, 4, 5}},
        {GroupAction::Repeat, v, {1, 5}},
        {GroupAction::None, v, {}},
    };
    // The lists are compared in order, so a choice with the right keys in another order fails.
    // Setting a limit of 5 still takes key 4, which has that limit already.
    for (const auto& c : cases)
        EXPECT_EQ(TakeKeysForAction(s, c.action, c.value), c.keys) << int(c.action);
    // Deletion applies to all types and needs no notice; the limit can be changed for normal keys
    // only, and the user is told so.
    EXPECT_TRUE(GroupActionNotice(GroupAction::Delete).isEmpty());
    EXPECT_EQ(GroupActionNotice(GroupAction::Limit),
              u8("Поле \"Лимит проходов\" доступно для изменения только для ключей с типом \"Обычный ключ\""));
}

using GroupRun = KeysDb;

TEST_F(GroupRun, DeleteRemovesFreeKeysAndQueuesOnlyGuestKeys)
{
    person(kPerson, u8("Иванов"), u8("Иван"));
    key(10);                       // free normal
    key(11, {}, 0, 0, 1);          // free guest
    key(12, {}, 0, 3);             // free system
    key(13);                       // ticked free, issued since
    db().exec(QStringLiteral("insert into fb_gkey_odo (odo,keyid) values (1,11)"));
    // The key gets its holder after the selection was made, as when another workstation issues it
    // in the meantime.
    db().exec(QStringLiteral("update fb_key set guid=:g where id=13"), {{"g", qlonglong(kPerson)}});

    // Besides the three free keys the list holds 13, issued by now, and 14, which has no row. Both
    // are passed over without an error and are missing from doneKeys.
    const GroupRunResult r = RunGroupAction(db(), GroupAction::Delete, {}, {10, 11, 12, 13, 14});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.done, 3);
    EXPECT_EQ(r.doneKeys, (QVector<qint64>{10, 11, 12}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_gkey_odo")), 0);
    // History rows belong to issued keys, and no such key was deleted here.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key_h")), 0);
    // Of the three deleted keys just the guest key needs a removal sent; the free normal key and
    // the system key leave the queue untouched.
    EXPECT_EQ(queue(), QStringList{QStringLiteral("3|11|2")});
    EXPECT_EQ(journal(), (QStringList{u8("Удален ключ \"10\"|0"), u8("Удален ключ \"11\"|0"), u8("Удален ключ \"12\"|0")}));
}

// The same four keys go through each change, and the queue depends on their stored state. A new
// validity queues free keys too, the other changes only issued ones, and a key that is blocked
// after the change gets flag 2.
TEST_F(GroupRun, ChangesWriteTheFieldJournalAndTheQueueFlagOfTheKeyAsItIsNow)
{
    person(kPerson, u8("Иванов"), u8("Иван"));
    // The number is 2^63 and does not fit a signed column as it stands, so it is stored as the
    // negative with the same bits. The queue shows that signed form and the journal the unsigned
    // one.
    const qint64 high = vessar::text::TextToUid(QStringLiteral("9223372036854775808"));
    key(20, {}, kPerson);              // issued
    key(21, {}, kPerson, 0, 0, 1);     // issued, blocked
    key(22);                           // free
    key(high, {}, kPerson);            // issued, above 2^63
    struct Case {
        const char* name;
        GroupAction action;
        GroupValue value;
        QString column;
        QStringList values; // of 20, 21, 22, high
        QStringList queued;
        QString journalTail;
        int sync;
    };
    const auto [dated, block, limit, noRepeat] = changedValues();
    const Case cases[] = {
        // Every key queued; the blocked one for removal, so the change cannot re-enable it.
        {"validity", GroupAction::Validity, dated, QStringLiteral("expt"), {"630", "630", "630", "630"},
         {"3|20|1", "3|21|2", "3|22|1", "3|-9223372036854775808|1"}, QString(), 1},
        {"block", GroupAction::Blocked, block, QStringLiteral("fblock"), {"1", "1", "1", "1"},
         {"3|20|2", "3|21|2", "3|-9223372036854775808|2"}, QString(), 1},
        {"limit", GroupAction::Limit, limit, QStringLiteral("flag1"), {"5", "5", "5", "5"},
         {"3|20|1", "3|21|2", "3|-9223372036854775808|1"}, QStringLiteral(" [LIMIT:5]"), 1},
        {"repeat", GroupAction::Repeat, noRepeat, QStringLiteral("flag4"), {"0", "0", "0", "0"},
         {"3|20|1", "3|21|2", "3|-9223372036854775808|1"}, QString(), 1},
    };
    for (const Case& c : cases) {
        db().exec(QStringLiteral("delete from fb_upd"));
        db().exec(QStringLiteral("delete from fb_syl"));
        // The block case sets fblock on all four keys. Without this reset the limit and repeat
        // cases after it would find 20 and the high key blocked and queue them with flag 2 instead
        // of 1.
        db().exec(QStringLiteral("update fb_key set fblock=0 where id<>21"));
        const GroupRunResult r = RunGroupAction(db(), c.action, c.value, {20, 21, 22, high});
        ASSERT_TRUE(r.ok()) << c.name;
        EXPECT_EQ(r.done, 4) << c.name;
        // A column name cannot be bound as a parameter, so it is put into the text, while the key
        // value is bound.
        const vessar::db::Result rows =
            db().query(QStringLiteral("select %1 from fb_key where id in (20,21,22,:h) order by id desc").arg(c.column),
                       {{"h", qlonglong(high)}});
        QStringList got;
        for (int i = 0; i < rows.size(); ++i)
            got << rows.value(i, 0).toString();
        // Positive keys in descending order first: 22, 21, 20, then the negative pattern.
        EXPECT_EQ(got, (QStringList{c.values[2], c.values[1], c.values[0], c.values[3]})) << c.name;
        // Both lists are sorted, so this case checks which entries exist but not their order; the
        // comparison on generated keys further down covers the order.
        QStringList queued = queue();
        queued.sort();
        QStringList want = c.queued;
        want.sort();
        EXPECT_EQ(queued, want) << c.name;
        // One journal row per key is expected, also for the free key that was not queued. The last
        // row belongs to the high key, which was passed last.
        const QStringList j = journal();
        ASSERT_EQ(j.size(), 4) << c.name;
        EXPECT_EQ(j.last(), u8("Изменен ключ \"9223372036854775808\"") + c.journalTail + QStringLiteral("|%1").arg(c.sync))
            << c.name;
    }
    // The date from the first case is still there after the three others, so those changes leave
    // the validity alone.
    EXPECT_EQ(db().scalar(QStringLiteral("select expd from fb_key where id=22")).toDate(), QDate(2027, 5, 6));
}

TEST_F(GroupRun, AFailureAtTheHundredAndFiftiethKeyKeepsTheFirstHundredAndReportsTheText)
{
    QVector<qint64> keys;
    // The run works in blocks of 100, so 250 keys make two full blocks and a half one. Key 1150 is
    // the 150th and falls into the second block, 1101 to 1200.
    for (qint64 k = 1001; k <= 1250; ++k) {
        key(k);
        keys << k;
    }
    db().exec(QStringLiteral("create exception e_group_test 'refused by the test'"));
    db().exec(QStringLiteral("create trigger t_group_test for fb_key before update as begin "
                             "if (new.id = 1150) then exception e_group_test; end"));
    GroupValue limit;
    limit.unlimited = false;
    limit.limit = 7;
    // The callback keeps the last number reported, so after the run it tells how far the run got,
    // not how much was stored.
    int progressed = 0;
    const GroupRunResult r = RunGroupAction(db(), GroupAction::Limit, limit, keys, [&](int n) { progressed = n; });
    // Trigger and exception are removed before the checks, the trigger first because it depends on
    // the exception.
    db().exec(QStringLiteral("drop trigger t_group_test"));
    db().exec(QStringLiteral("drop exception e_group_test"));

    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QStringLiteral("refused by the test"))) << r.error.toStdString();
    // Only the first block was committed. The 49 keys ahead of the failing one in the second block
    // are not counted, as their changes were undone with it.
    EXPECT_EQ(r.done, 100);
    EXPECT_EQ(r.doneKeys.size(), 100);
    EXPECT_EQ(r.doneKeys.last(), 1100);
    // A block's change is one statement at the block's end: the failing block was passed whole.
    EXPECT_EQ(progressed, 200);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key where flag1=7")), 100);
    // A hundred changed rows with 1100 as the highest id can only be 1001 to 1100, so the two
    // counts together pin down the first block exactly.
    EXPECT_EQ(count(QStringLiteral("select max(id) from fb_key where flag1=7")), 1100);
    // The journal rows share the transaction of their block, so those of the failed block are gone
    // as well.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_syl")), 100);
}

TEST_F(GroupRun, TickAllReadsEveryKeyTheFilterMatchesWithItsFlags)
{
    person(kPerson, u8("Петров"), u8("Пётр"));
    // After the guest flag come blocked, limit, date and minutes. This row sets them all, so that
    // each flag of the entry can be checked against a value other than its default.
    key(31, u8("склад"), kPerson, 0, 0, 1, 5, QDate(2030, 1, 1), 600);
    key(32, u8("склад"), 0, 0, 1);
    key(33, u8("офис"));
    key(34, u8("склад"), 0, 2);
    // A row left with empty flags reads as no limit, no system action, no repeat.
    db().exec(QStringLiteral("update fb_key set flag1=null, flag2=null, flag4=null where id=32"));
    KeyTableFilter filter;
    filter.field = KeySearchField::Comment;
    filter.searchDown = true;
    // The stored comments are in small letters, so a match also proves that the search ignores
    // case for Cyrillic text.
    filter.keyword = u8("СКЛАД");
    const KeyCondition condition = BuildKeyCondition(filter);
    QVector<SelectedKey> got = ReadFilterSelection(db(), condition);
    ASSERT_EQ(got.size(), 3);
    // No order is promised by the read, so the entries are sorted by key before they are addressed
    // by index.
    std::sort(got.begin(), got.end(), [](const SelectedKey& a, const SelectedKey& b) { return a.key < b.key; });
    EXPECT_EQ(got[0].key, 31);
    EXPECT_EQ(got[0].issued, 1);
    EXPECT_EQ(got[0].blocked, 1);
    EXPECT_EQ(got[0].dated, 1);
    EXPECT_EQ(got[0].limit, 5);
    EXPECT_EQ(got[0].repeat, 1);
    EXPECT_EQ(got[1].guest, 1);
    EXPECT_EQ(got[1].limit, 255);
    EXPECT_EQ(got[1].system, 0);
    EXPECT_EQ(got[1].repeat, 0);
    EXPECT_EQ(got[2].system, 2);
    EXPECT_EQ(got[2].issued, 0);
    EXPECT_EQ(got[2].limit, 255);
    // The ids alone must name the same three keys as the full entries, as both reads are given the
    // same condition.
    QVector<qint64> ids = ReadFilterKeyIds(db(), condition);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QVector<qint64>{31, 32, 34}));
}

namespace {

// A directory of 450 keys whose kinds follow their numbers (guest, system, issued, blocked,
// dated, limited, a scheme for each guest key), and queue entries already waiting for some of
// them and for other types.
void fillGeneratedKeys()
{
    // Emptying all four tables lets two runs start from equal rows. The identity of fb_upd is not
    // reset, so ids differ between runs and only their order can be compared.
    for (const char* t : {"fb_key", "fb_gkey_odo", "fb_upd", "fb_syl"})
        KeysDb::db().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    // The recursion yields n from 0 to 449, within Firebird's limit of 1024 levels, and the ids
    // 5000 to 5449. Kinds may overlap: for n = 0 key 5000 is guest, issued, blocked, dated,
    // limited to 3 and has system action 2, while for n = 1 key 5001 is a free normal key with
    // none of these.
    KeysDb::db().exec(QStringLiteral(
        "INSERT INTO fb_key (id,uid,expd,descr,fblock,gdate,tip,guid,inhex,flag1,expt,flag2,flag3,flag4,odo,extcode,cid) "
        "WITH RECURSIVE r (n) AS (SELECT 0 FROM rdb$database UNION ALL SELECT n + 1 FROM r WHERE n < 449) "
        "SELECT 5000 + n,'',IIF(MOD(n,4)=0,DATE '2030-01-01',DATE '1900-01-01'),'gen',IIF(MOD(n*7,10)<3,1,0),"
        "DATE '1900-01-01',1,IIF(MOD(n*3,5)<2,1690000000901,0),'',IIF(MOD(n,6)=0,3,255),-1,IIF(MOD(n*11,10)=0,2,0),"
        "IIF(MOD(n*13,5)=0,1,0),MOD(n,2),0,0,0 FROM r"));
    // This reads the guest flag of the rows just inserted and so has to come after them.
    KeysDb::db().exec(QStringLiteral("INSERT INTO fb_gkey_odo (odo,keyid) SELECT 1,id FROM fb_key WHERE flag3=1"));
    // These keys already wait in the queue: 5000 * 17 ends in 0 and 5003 * 17 in 1, so both are
    // in, while 5001 * 17 ends in 7 and is not. A run has to replace such entries, not add to
    // them.
    KeysDb::db().exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) SELECT 3,CAST(id AS VARCHAR(64)),"
                                     "1,'now' FROM fb_key WHERE MOD(id*17,10)<3"));
    // These entries use the same id texts under another type, for example 5004 = 9 * 556. A
    // removal that matched the id without the type would delete them and show up in the
    // comparison.
    KeysDb::db().exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) SELECT 1,CAST(id AS VARCHAR(64)),"
                                     "1,'now' FROM fb_key WHERE MOD(id,9)=0"));
}

// What a run leaves: the key rows, the schemes of guest keys, the queue in its order (without
// the identity, which goes on counting) and the journal.
QStringList runState()
{
    QStringList out;
    auto rows = [&](const QString& sql) {
        KeysDb::db().queryEach(sql, {}, [&](const vessar::db::Row& r) {
            QStringList cells;
            for (int c = 0; c < r.size(); ++c)
                cells << r.value(c).toString();
            out << cells.join(QLatin1Char('|'));
            return true;
        });
        // The separator marks where one table ends, so rows cannot slip from one section into the
        // next unnoticed.
        out << QStringLiteral("--");
    };
    rows(QStringLiteral("select id,expd,expt,fblock,flag1,flag4 from fb_key order by id"));
    rows(QStringLiteral("select odo,keyid from fb_gkey_odo order by keyid,odo"));
    // Sorting by id without selecting it keeps the queue's order in the result and leaves out the
    // numbers that differ between runs.
    rows(QStringLiteral("select type_upd,id_upd,flag_upd from fb_upd order by id"));
    // The journal is sorted by its text, so its contents are compared but not the order in which
    // the rows were written.
    rows(QStringLiteral("select evnt,usr,sync from fb_syl order by evnt,sync"));
    return out;
}

// The action as one statement after another per key, in blocks of 100: its row read, its change,
// its journal row, and its queue entry replacing a waiting one.
void runKeyByKey(GroupAction action, const GroupValue& value, const QVector<qint64>& keys)
{
    vessar::db::Session& db = KeysDb::db();
    auto queue = [&](qint64 id, int flag) {
        // Deleting before inserting moves a key that was already waiting to the end of the queue,
        // and that new place is part of what is compared.
        db.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=3 AND id_upd=:v2"), {{"v2", QString::number(id)}});
        db.exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) VALUES (3,:v2,:v3,'now')"),
                {{"v2", QString::number(id)}, {"v3", flag}});
    };
    auto journal = [&](const QString& text, int sync) {
        // The user is fixed as 'admin' and runState reads usr, so the group run must journal under
        // the same name for the states to match.
        db.exec(QStringLiteral("INSERT INTO fb_SYL (evnt,ev_t,usr,sync) VALUES (:v1,'now','admin',:s)"), {{"v1", text}, {"s", sync}});
    };
    db.begin();
    for (int i = 0; i < keys.size(); ++i) {
        const qint64 id = keys[i];
        // Holder, guest flag and block are read from the row before the change, because the
        // decisions follow the key as stored now and not as it was when ticked.
        const vessar::db::Result r = db.query(QStringLiteral("SELECT flag3,guid,fblock FROM fb_key WHERE id=:id"), {{"id", id}});
        if (!r.isEmpty()) {
            const bool guest = r.value(0, 0).toInt() == 1, issued = r.value(0, 1).toLongLong() != 0,
                       blocked = r.value(0, 2).toInt() == 1;
            const QString decimal = vessar::text::UidToText(id);
            const vessar::db::Params p{{"id", id}};
            if (action == GroupAction::Delete) {
                // An issued key is left as it is, without a journal row or a queue entry.
                if (!issued) {
                    db.exec(QStringLiteral("DELETE FROM FB_GKEY_ODO WHERE keyid=:id"), p);
                    db.exec(QStringLiteral("DELETE FROM fb_KEY WHERE id=:id"), p);
                    journal(DeletedKeyText(decimal), 0);
                    if (guest)
                        queue(id, 2);
                }
            } else {
                // By default a change is queued for issued keys alone, and the flag follows the
                // block already stored.
                bool queueIt = issued, blockedAfter = blocked;
                std::optional<int> limit;
                if (action == GroupAction::Validity) {
                    db.exec(QStringLiteral("UPDATE fb_KEY SET expd=:d,expt=:t WHERE id=:id"),
                            {{"d", value.date}, {"t", value.hour * 60 + value.minute}, {"id", id}});
                    // A new validity is sent for free keys too.
                    queueIt = true;
                } else if (action == GroupAction::Blocked) {
                    db.exec(QStringLiteral("UPDATE fb_KEY SET fblock=:v WHERE id=:id"), {{"v", value.blocked ? 1 : 0}, {"id", id}});
                    // Here the new value decides the flag, as the stored block was read before the
                    // update and is out of date.
                    blockedAfter = value.blocked;
                } else if (action == GroupAction::Limit) {
                    db.exec(QStringLiteral("UPDATE fb_KEY SET flag1=:v WHERE id=:id"), {{"v", value.limit}, {"id", id}});
                    // Setting the limit adds the tail such as [LIMIT:5] to the journal text; for
                    // other actions it stays empty and no tail is written.
                    limit = value.limit;
                } else {
                    db.exec(QStringLiteral("UPDATE fb_KEY SET flag4=:v WHERE id=:id"), {{"v", value.repeat ? 1 : 0}, {"id", id}});
                }
                journal(ChangedKeyText(decimal, limit), 1);
                if (queueIt)
                    queue(id, blockedAfter ? 2 : 1);
            }
        }
        // Position in the list is counted, not keys changed, so a missing or skipped key still
        // fills a place in its block.
        if ((i + 1) % 100 == 0) {
            db.commit();
            db.begin();
        }
    }
    // This stores the last, shorter block, or ends an empty transaction when the number of keys is
    // a multiple of 100.
    db.commit();
}

} // namespace

// On generated keys every action leaves the rows, queue entries (in their order) and journal rows
// that one statement after another per key leaves.
TEST_F(GroupRun, SetStatementsLeaveWhatKeyByKeyStatementsLeave)
{
    QVector<qint64> keys;
    // The loop gives 150 keys, 5449 down to 5002. With the three added below there are 153, one
    // block of 100 and one of 53.
    for (qint64 k = 5449; k >= 5000; k -= 3) // every third key, from the top, crossing blocks
        keys << k;
    // Key 5002 was already the last one from the loop and so comes twice in the second block. For
    // a change the reference journals it twice but leaves one queue entry, and the group run has
    // to do the same.
    keys << 9999 << 5001 << 5002;           // one missing; two from the bottom
    const auto [dated, block, limit, noRepeat] = changedValues();
    const struct {
        GroupAction action;
        GroupValue value;
    } cases[] = {{GroupAction::Delete, {}}, {GroupAction::Validity, dated}, {GroupAction::Blocked, block},
                 {GroupAction::Limit, limit}, {GroupAction::Repeat, noRepeat}};
    for (const auto& c : cases) {
        fillGeneratedKeys();
        runKeyByKey(c.action, c.value, keys);
        const QStringList expected = runState();
        // The second fill restores the starting rows, so both ways of working begin from the same
        // state.
        fillGeneratedKeys();
        const GroupRunResult r = RunGroupAction(db(), c.action, c.value, keys);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(runState(), expected) << int(c.action);
        // A comparison of two empty queues would prove nothing, so a fair number of key entries
        // has to be present.
        EXPECT_GT(count(QStringLiteral("select count(*) from fb_upd where type_upd=3")), 10) << int(c.action);
    }
}
