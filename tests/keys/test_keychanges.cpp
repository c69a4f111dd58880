// Registering, saving and deleting keys on a real database: the rows each path leaves in fb_key,
// fb_gkey_odo, fb_key_h, the change queue fb_upd and the journal fb_SYL, the refusals, and that a
// failure in the middle leaves nothing behind.
#include "keys/keychanges.h"
#include "keys/keycardreads.h"
#include "keysfixture.h"
#include "serversim/changequeueworker.h"

using namespace vessar::keys;
using keystest::KeysDb;

#include <limits>

namespace {
QString u8(const char* s) { return QString::fromUtf8(s); }
// Ids of this size do not fit in 32 bits, so they are held as qint64 and cast to qlonglong where a
// statement binds one.
constexpr qint64 kPerson = 1690000000901;
constexpr qint64 kSchemeA = 1690000000401;
constexpr qint64 kSchemeB = 1690000000402;
} // namespace

using KeyRegistration = KeysDb;
using KeySave = KeysDb;
using KeyDelete = KeysDb;

// Three keys are registered one after another and read back together by ascending id, so rows 0, 1
// and 2 are the guest key (negative id), 12345 and 8106606. Queue and journal are checked after
// all three, which also shows which registrations queue nothing.
TEST_F(KeyRegistration, EachTypeWritesItsRowJournalAndQueue)
{
    scheme(kSchemeA, u8("Вход"), {QStringLiteral("00003A000001")});
    scheme(kSchemeB, u8("Склад"), {QStringLiteral("00003A000002")});
    // An entry of the guest key queued earlier is replaced, not repeated.
    db().exec(QStringLiteral("insert into fb_upd (type_upd,id_upd,flag_upd,time_upd) values (3,'-9223372036854775808',2,'now')"));

    NewKey normal;
    normal.id = 12345;
    normal.terms.unlimited = false;
    normal.terms.limit = 7;
    normal.terms.noExpiry = false;
    normal.terms.date = QDate(2027, 3, 1);
    // Hour and minute end up in one column as minutes since midnight: 10 * 60 + 5 = 605, the value
    // expected in expt below.
    normal.terms.hour = 10;
    normal.terms.minute = 5;
    normal.terms.blocked = true;
    // An apostrophe ends a string literal in SQL, so this registration succeeds only if the text
    // reaches the statement bound or escaped.
    normal.comment = u8("Пропуск д'Артаньяна");
    normal.extcode = 77;
    ASSERT_TRUE(RegisterKey(db(), normal).ok());

    NewKey guest;
    guest.type = KeyType::Guest;
    // The smallest qint64 has the bits of the unsigned number 2^63. The row and the queue carry it
    // signed, as -9223372036854775808, while the journal prints 9223372036854775808.
    guest.id = std::numeric_limits<qint64>::min();
    // The larger id stands first, so tick order and sorted order give different results: odo must
    // hold kSchemeB, while the scheme list reads back as A, B.
    guest.schemes = {kSchemeB, kSchemeA};
    guest.extcode = 5;
    guest.terms.unlimited = false; // ignored: a guest key has no limit
    const KeyWriteResult g = RegisterKey(db(), guest);
    ASSERT_TRUE(g.ok());
    EXPECT_TRUE(g.queued);

    NewKey system;
    system.type = KeyType::System;
    system.id = 8106606;
    // Text and id are the same number in two notations: 123 * 65536 + 45678 = 8106606.
    system.uid = QStringLiteral("123-45678");
    system.systemAction = 6;
    system.terms.unlimited = false; // the normal panel's box does not reach a system key's journal
    ASSERT_TRUE(RegisterKey(db(), system).ok());

    // The checks below address cells by position in this column list, so a column added anywhere
    // but at the end shifts them.
    const vessar::db::Result r = db().query(QStringLiteral(
        "select id,uid,expd,expt,fblock,flag1,flag2,flag3,flag4,odo,extcode,inhex,gdate,tip,guid,cid from fb_key order by id"));
    ASSERT_EQ(r.size(), 3);
    // Guest: negative id, fixed terms, first ticked scheme in odo.
    EXPECT_EQ(r.value(0, 0).toLongLong(), std::numeric_limits<qint64>::min());
    // A key without expiry is stored as the date 1900-01-01 with -1 for the minutes, and a key
    // without a pass limit as 255 in flag1.
    EXPECT_EQ(r.value(0, 2).toDate(), QDate(1900, 1, 1));
    EXPECT_EQ(r.value(0, 3).toInt(), -1);
    EXPECT_EQ(r.value(0, 5).toInt(), 255);
    EXPECT_EQ(r.value(0, 7).toInt(), 1);
    EXPECT_EQ(r.value(0, 8).toInt(), 1);
    EXPECT_EQ(r.value(0, 9).toLongLong(), kSchemeB);
    EXPECT_EQ(r.value(0, 10).toInt(), 5);
    // Twelve hex digits hold 48 bits. The one bit set in this id is bit 63, outside that range, so
    // the text is all zeros; 12345 in the next row is 0x3039 and gives 000000003039.
    EXPECT_EQ(r.value(0, 11).toString(), QStringLiteral("000000000000"));
    // System key: the typed facility-card text kept, action in flag2, EXT-code 0.
    EXPECT_EQ(r.value(1, 0).toLongLong(), 12345);
    // Row 1 is the normal key, where the typed terms do arrive: date, 605 minutes, block, limit 7
    // and EXT-code 77. The system key is row 2.
    EXPECT_EQ(r.value(1, 2).toDate(), QDate(2027, 3, 1));
    EXPECT_EQ(r.value(1, 3).toInt(), 605);
    EXPECT_EQ(r.value(1, 4).toInt(), 1);
    EXPECT_EQ(r.value(1, 5).toInt(), 7);
    EXPECT_EQ(r.value(1, 8).toInt(), 0);
    EXPECT_EQ(r.value(1, 10).toInt(), 77);
    EXPECT_EQ(r.value(1, 11).toString(), QStringLiteral("000000003039"));
    EXPECT_EQ(r.value(2, 1).toString(), QStringLiteral("123-45678"));
    EXPECT_EQ(r.value(2, 6).toInt(), 6);
    EXPECT_EQ(r.value(2, 10).toInt(), 0);
    // Whatever its type, a newly registered key has no holder yet: guid is 0 and the issue date is
    // the same 1900-01-01 placeholder.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.value(i, 12).toDate(), QDate(1900, 1, 1));
        EXPECT_EQ(r.value(i, 13).toInt(), 1);
        EXPECT_EQ(r.value(i, 14).toLongLong(), 0);
        EXPECT_EQ(r.value(i, 15).toLongLong(), 0);
    }
    EXPECT_EQ(ReadGuestKeySchemes(db(), std::numeric_limits<qint64>::min()), (QList<qint64>{kSchemeA, kSchemeB}));
    // An entry reads type|id|flag, where flag 1 sends the key and 2 removes it. The waiting
    // removal of the guest key has given way to flag 1, and neither the normal nor the system key
    // is queued.
    EXPECT_EQ(queue(), QStringList{QStringLiteral("3|-9223372036854775808|1")});
    // The limit tail appears for the normal key alone, although unlimited was switched off for all
    // three. The number after the bar is the sync column, 0 for a registration.
    EXPECT_EQ(journal(), (QStringList{u8("Добавлен новый ключ \"12345\" [LIMIT:7]|0"),
                                      u8("Добавлен новый ключ \"9223372036854775808\"|0"),
                                      u8("Добавлен новый ключ \"8106606\"|0")}));
}

TEST_F(KeyRegistration, RefusalsLeaveTheDirectoryAsItWas)
{
    scheme(kSchemeA, u8("Вход"), {QStringLiteral("00003A000001"), QStringLiteral("00003A000009")});
    // There is room for one key here and key 55, tied to the scheme below, takes it. The other
    // controller of the scheme has room for 100, so the refusal must list this one alone.
    controller(QStringLiteral("00003A000001"), 1);
    controller(QStringLiteral("00003A000009"), 100);
    key(55);
    db().exec(QStringLiteral("insert into fb_gkey_odo (odo,keyid) values (:o,55)"), {{"o", qlonglong(kSchemeA)}});

    NewKey twice;
    twice.id = 55;
    EXPECT_EQ(RegisterKey(db(), twice).refusal, u8("Ключ с таким UID уже есть в списке."));

    NewKey guest;
    guest.type = KeyType::Guest;
    guest.id = 56;
    EXPECT_EQ(RegisterKey(db(), guest).refusal, u8("Укажите как минимум одну схему доступа для гостевого ключа."));
    // With a scheme chosen the same key passes the previous check and gets as far as the one for
    // room in the controllers.
    guest.schemes = {kSchemeA};
    EXPECT_EQ(RegisterKey(db(), guest).refusal,
              u8("В следующих контроллерах не хватает места для добавления ключей:\n00003A000001"));

    // A comment the database cannot store: refused with the field and its limit, before any write.
    NewKey commented;
    commented.id = 57;
    commented.comment = QStringLiteral("Łukasz");
    EXPECT_EQ(RegisterKey(db(), commented).refusal,
              u8("Поле \"Комментарий\" содержит знак \"Ł\", который база данных не может сохранить. Замените его, пожалуйста."));
    // One character above the limit of 512, the shortest comment that must be refused for its
    // length.
    commented.comment = QString(513, QLatin1Char('x'));
    EXPECT_EQ(RegisterKey(db(), commented).refusal, u8("Поле \"Комментарий\" может содержать не более 512 знаков (сейчас 513)."));
    // Key 55 exists, so this refusal can come only from the comment and not from a missing row:
    // saving terms applies the same length rule as registering.
    EXPECT_EQ(SaveKeyTerms(db(), 55, KeyTerms{}, QString(513, QLatin1Char('x'))).refusal,
              u8("Поле \"Комментарий\" может содержать не более 512 знаков (сейчас 513)."));

    // The one row left is key 55, which the setup put there.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key")), 1);
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(KeyRegistration, AFailureInTheMiddleLeavesNothing)
{
    scheme(kSchemeA, u8("Вход"), {QStringLiteral("00003A000001")});
    scheme(kSchemeB, u8("Склад"), {QStringLiteral("00003A000002")});
    // The second scheme row of the key fails, after the key row and the first scheme row.
    db().exec(QStringLiteral("create exception keys_test_fault 'scheme row refused'"));
    // The number in the trigger text is kSchemeB written out; the two must be changed together, or
    // the fault no longer fires.
    db().exec(QStringLiteral("create trigger keys_test_fault_t for fb_gkey_odo before insert as begin "
                             "if (new.odo = 1690000000402) then exception keys_test_fault; end"));
    NewKey guest;
    guest.type = KeyType::Guest;
    guest.id = 77;
    guest.schemes = {kSchemeA, kSchemeB};
    // A refusal comes back as text in the result, but a failing statement surfaces as an
    // exception, so the caller has to deal with both.
    EXPECT_THROW(RegisterKey(db(), guest), vessar::db::DbError);
    // The trigger goes first because Firebird does not drop an exception that a trigger still
    // uses. Both are removed before the checks, and EXPECT_THROW does not end the test on failure,
    // so the drops run either way.
    db().exec(QStringLiteral("drop trigger keys_test_fault_t"));
    db().exec(QStringLiteral("drop exception keys_test_fault"));

    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_gkey_odo")), 0);
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_TRUE(journal().isEmpty());
}

// One key of each kind is saved in turn and the queue is looked at in between. An issued normal
// key is queued, with flag 2 when blocked and 1 otherwise; a free or a system key is not; a guest
// key is queued when its schemes or EXT-code differ from what was loaded.
TEST_F(KeySave, QueueFollowsTheKindOfChange)
{
    scheme(kSchemeA, u8("Вход"), {QStringLiteral("00003A000001")});
    scheme(kSchemeB, u8("Склад"), {QStringLiteral("00003A000002")});
    person(kPerson, u8("Иванов"), u8("Иван"));
    // After the id the arguments are comment, holder, system action and guest flag.
    key(10, {}, kPerson);                       // issued normal key
    key(11);                                    // free normal key
    key(-2, {}, 0, 0, 1);                       // guest key 18446744073709551614
    key(13, {}, 0, 4);                          // system key
    db().exec(QStringLiteral("insert into fb_gkey_odo (odo,keyid) values (:o,-2)"), {{"o", qlonglong(kSchemeA)}});

    KeyEdit issued;
    issued.id = 10;
    issued.holder = QString::number(kPerson);
    issued.terms.blocked = true;
    ASSERT_TRUE(SaveKey(db(), issued).ok());
    EXPECT_EQ(queue(), QStringList{QStringLiteral("3|10|2")});
    // Unblocking with a new limit must replace the waiting removal. If both entries stayed, the
    // queue would still hold an order to remove a key that is valid again.
    issued.terms.blocked = false;
    issued.terms.unlimited = false;
    issued.terms.limit = 3;
    ASSERT_TRUE(SaveKey(db(), issued).ok());
    EXPECT_EQ(queue(), QStringList{QStringLiteral("3|10|1")});

    KeyEdit free;
    free.id = 11;
    ASSERT_TRUE(SaveKey(db(), free).ok());
    KeyEdit system;
    system.type = KeyType::System;
    system.id = 13;
    system.systemAction = 4;
    ASSERT_TRUE(SaveKey(db(), system).ok());
    EXPECT_EQ(queue(), QStringList{QStringLiteral("3|10|1")});

    KeyEdit guest;
    guest.type = KeyType::Guest;
    guest.id = -2;
    guest.schemes = {kSchemeA};
    // The loaded fields hold what the card showed when it was opened. Here they equal the edited
    // ones, so the save changes nothing but the comment and queues nothing.
    guest.loadedSchemes = {kSchemeA};
    guest.extcodeText = guest.loadedExtcodeText = QStringLiteral("0");
    guest.comment = u8("только комментарий");
    ASSERT_TRUE(SaveKey(db(), guest).ok());
    EXPECT_EQ(queue().size(), 1);
    // One more scheme: queued without removing what was queued before.
    guest.schemes = {kSchemeB, kSchemeA};
    ASSERT_TRUE(SaveKey(db(), guest).ok());
    // Moving the loaded list forward leaves the EXT-code, "9" against the loaded "0", as the sole
    // difference, so the third save proves that this alone queues the key.
    guest.loadedSchemes = guest.schemes;
    guest.extcodeText = QStringLiteral("9");
    guest.extcode = 9;
    ASSERT_TRUE(SaveKey(db(), guest).ok());
    EXPECT_EQ(queue(), (QStringList{QStringLiteral("3|10|1"), QStringLiteral("3|-2|1"), QStringLiteral("3|-2|1")}));
    EXPECT_EQ(ReadGuestKeySchemes(db(), -2), (QList<qint64>{kSchemeA, kSchemeB}));
    // The first scheme in the edit decides odo here too: the list {B, A} moved it to kSchemeB, and
    // the later EXT-code save kept it.
    EXPECT_EQ(db().scalar(QStringLiteral("select odo from fb_key where id=-2")).toLongLong(), kSchemeB);
    EXPECT_EQ(db().scalar(QStringLiteral("select extcode from fb_key where id=-2")).toInt(), 9);
    EXPECT_EQ(db().scalar(QStringLiteral("select flag2 from fb_key where id=13")).toInt(), 4);

    // Seven saves give seven journal rows, including those that queued nothing. Changes carry sync
    // 1, and -2 is printed as 2^64 - 2 = 18446744073709551614.
    EXPECT_EQ(journal(), (QStringList{u8("Изменен ключ \"10\"|1"), u8("Изменен ключ \"10\" [LIMIT:3]|1"),
                                      u8("Изменен ключ \"11\"|1"), u8("Изменен ключ \"13\"|1"),
                                      u8("Изменен ключ \"18446744073709551614\"|1"),
                                      u8("Изменен ключ \"18446744073709551614\"|1"),
                                      u8("Изменен ключ \"18446744073709551614\"|1")}));
}

TEST_F(KeySave, RefusalsAndAKeyDeletedMeanwhile)
{
    person(kPerson, u8("Иванов"), u8("Иван"));
    key(10, u8("старый"), kPerson);
    // This row makes the person the owner of a room, and the option for repeated passage is
    // refused for such a holder.
    db().exec(QStringLiteral("insert into fb_hst (dvs,usr) values ('00003A000001',:u)"), {{"u", qlonglong(kPerson)}});

    KeyEdit owner;
    owner.id = 10;
    owner.holder = QString::number(kPerson);
    owner.terms.repeatPass = true;
    owner.comment = u8("новый");
    EXPECT_EQ(SaveKey(db(), owner).refusal,
              u8("Опция \"Всегда разрешать повторный проход\" не может быть включена для хозяина помещения."));

    KeyEdit guest;
    guest.type = KeyType::Guest;
    // Row 10 is a normal key; the type given in the edit is what brings in the rule about schemes.
    guest.id = 10;
    EXPECT_EQ(SaveKey(db(), guest).refusal, u8("Укажите как минимум одну схему доступа для гостевого ключа."));
    // The old text shows that the refused edit, which carried a new comment, wrote nothing.
    EXPECT_EQ(db().scalar(QStringLiteral("select descr from fb_key where id=10")).toString(), u8("старый"));

    KeyEdit gone;
    // No row 99 was created, which is what a save or delete meets when the key was removed
    // elsewhere. All three paths must answer with the same text and leave no trace.
    gone.id = 99;
    EXPECT_EQ(SaveKey(db(), gone).refusal, KeyGoneText(QStringLiteral("99")));
    EXPECT_EQ(SaveKeyTerms(db(), 99, {}, {}).refusal, KeyGoneText(QStringLiteral("99")));
    EXPECT_EQ(DeleteKey(db(), 99, 0).refusal, KeyGoneText(QStringLiteral("99")));
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key_h")), 0);
}

// Both keys get the same terms through SaveKeyTerms, which is given no holder, so the difference
// in the queue comes from the stored rows: 10 is issued and 11 is free. Both are journaled.
TEST_F(KeySave, TheEditDialogQueuesIssuedKeysOnly)
{
    person(kPerson, u8("Иванов"), u8("Иван"));
    key(10, {}, kPerson);
    key(11);
    KeyTerms terms;
    terms.blocked = true;
    terms.noExpiry = false;
    terms.date = QDate(2026, 12, 31);
    // Half past midnight is 0 * 60 + 30 = 30, a small but real time, distinct from the -1 of a key
    // without expiry.
    terms.hour = 0;
    terms.minute = 30;
    ASSERT_TRUE(SaveKeyTerms(db(), 10, terms, u8("диалог")).ok());
    ASSERT_TRUE(SaveKeyTerms(db(), 11, terms, {}).ok());
    EXPECT_EQ(queue(), QStringList{QStringLiteral("3|10|2")});
    const std::optional<KeyTermsRow> row = ReadKeyTerms(db(), 10);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->expd, QDate(2026, 12, 31));
    EXPECT_EQ(row->expt, QStringLiteral("30"));
    EXPECT_EQ(row->descr, u8("диалог"));
    EXPECT_EQ(row->fblock, 1);
    EXPECT_EQ(journal(), (QStringList{u8("Изменен ключ \"10\"|1"), u8("Изменен ключ \"11\"|1")}));
}

TEST_F(KeyDelete, HistoryRowOnlyForAnIssuedKeyQueueAlways)
{
    scheme(kSchemeA, u8("Вход"), {QStringLiteral("00003A000001")});
    person(kPerson, u8("Иванов"), u8("Иван"));
    key(10, {}, kPerson);
    key(-5, {}, 0, 0, 1);
    db().exec(QStringLiteral("insert into fb_gkey_odo (odo,keyid) values (:o,-5)"), {{"o", qlonglong(kSchemeA)}});

    // The last argument is the holder the operator confirmed, 0 for a free key. It has to match
    // the stored one or the delete is refused.
    ASSERT_TRUE(DeleteKey(db(), 10, kPerson).ok());
    ASSERT_TRUE(DeleteKey(db(), -5, 0).ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_gkey_odo")), 0);
    const vessar::db::Result h = db().query(QStringLiteral("select id,usr,usr_fn from fb_key_h"));
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h.value(0, 0).toLongLong(), 10);
    // The history row names no user, although kPerson held the key until now. Comparing with
    // QString() accepts null and empty text alike, since Qt treats them as equal.
    EXPECT_EQ(h.value(0, 1).toLongLong(), 0);
    EXPECT_EQ(h.value(0, 2).toString(), QString());
    EXPECT_EQ(queue(), (QStringList{QStringLiteral("3|10|2"), QStringLiteral("3|-5|2")}));
    // The negative id is again printed unsigned: 2^64 - 5 = 18446744073709551611.
    EXPECT_EQ(journal(), (QStringList{u8("Удален ключ \"10\"|0"), u8("Удален ключ \"18446744073709551611\"|0")}));
}

// Each case confirms a holder that is no longer the stored one. The delete must refuse, say who
// holds the key now, and change nothing, so that the operator can be asked again with the right
// name.
TEST_F(KeyDelete, TheHolderIsReadInsideTheDeleteNotTakenFromTheTable)
{
    person(kPerson, u8("Иванов"), u8("Иван"));
    key(30);          // free when the table was read; issued since at another workstation
    key(31, {}, kPerson); // issued when the table was read; returned since
    db().exec(QStringLiteral("update fb_key set guid=:p where id=30"), {{"p", qlonglong(kPerson)}});
    db().exec(QStringLiteral("update fb_key set guid=0 where id=31"));

    const struct {
        qint64 key;
        qint64 confirmed; // what the operator was asked about
        KeyHolder now;
        const char* refusal;
    } cases[] = {{30, 0, {kPerson, u8("Иванов Иван")}, "Ключ \"30\" за это время закреплен за пользователем: Иванов Иван. Ключ не удален."},
                 {31, kPerson, {0, {}}, "Ключ \"31\" за это время освобожден. Ключ не удален."}};
    for (const auto& c : cases) {
        const KeyWriteResult r = DeleteKey(db(), c.key, c.confirmed);
        EXPECT_EQ(r.refusal, u8(c.refusal));
        // An empty holderNow has to stop the test here, because the next line dereferences it.
        ASSERT_TRUE(r.holderNow) << c.key;
        EXPECT_EQ(*r.holderNow, c.now) << c.key;
        // The holder reported with the refusal must be what a separate read finds, so the caller
        // can confirm with it and try again, as the deletes after the loop do.
        EXPECT_EQ(ReadKeyHolder(db(), c.key), c.now);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key_h")), 0);
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_TRUE(journal().isEmpty());

    // Confirmed with the holder as stored: the history row follows the stored holder.
    ASSERT_TRUE(DeleteKey(db(), 30, kPerson).ok());
    ASSERT_TRUE(DeleteKey(db(), 31, 0).ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key_h where id=30 and usr=0")), 1);
    // Key 31 was free when it was deleted, so it leaves no history row, although it had a holder
    // earlier.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key_h where id=31")), 0);
    // A deleted key reads as no value at all, unlike a free key, which reads as holder 0 with an
    // empty name.
    EXPECT_FALSE(ReadKeyHolder(db(), 30));
}

using KeyQueueServer = KeysDb;

// The simulated server works off the queue as the installation's server does: it sees the key
// changes of each path once, in order, with what a later change replaced already gone.
TEST_F(KeyQueueServer, TheServerTakesEachKeyChangeOnce)
{
    controller(QStringLiteral("00003A000001"), 100);
    scheme(kSchemeA, u8("Вход"), {QStringLiteral("00003A000001")});
    person(kPerson, u8("Иванов"), u8("Иван"));
    key(10, {}, kPerson);
    serversim::ChangeQueueWorker server(testsupport::TestDatabases::shared().mainParams());
    // Whatever the setup has queued is worked off and forgotten first, so that the counts below
    // cover the test's own changes.
    server.process();
    server.clearTaken();

    NewKey guest;
    guest.type = KeyType::Guest;
    guest.id = std::numeric_limits<qint64>::min();
    guest.schemes = {kSchemeA};
    ASSERT_TRUE(RegisterKey(db(), guest).ok());
    KeyEdit issued;
    issued.id = 10;
    issued.holder = QString::number(kPerson);
    issued.terms.blocked = true;
    ASSERT_TRUE(SaveKey(db(), issued).ok());
    issued.terms.blocked = false;
    ASSERT_TRUE(SaveKey(db(), issued).ok());
    // Three writes were made but two entries remain: the guest key, and the unblock of key 10 that
    // took the place of its block.
    EXPECT_EQ(server.process(), 2);
    EXPECT_EQ(server.takenTexts(), (QStringList{QStringLiteral("3/-9223372036854775808/1"), QStringLiteral("3/10/1")}))
        << "the block was replaced by the unblock before the server came";

    ASSERT_TRUE(DeleteKey(db(), guest.id, 0).ok());
    EXPECT_EQ(server.process(), 1);
    EXPECT_EQ(server.takenTexts().last(), QStringLiteral("3/-9223372036854775808/2"));
    for (const serversim::TakenChange& c : server.taken())
        EXPECT_FALSE(c.unknownKey) << qPrintable(c.text());
    // Once the controller's last_upd_id has reached the highest id in the queue, nothing is left
    // for it, and the next call returns 0.
    EXPECT_EQ(db().scalar(QStringLiteral("select last_upd_id from fb_dvs")).toLongLong(),
              db().scalar(QStringLiteral("select max(id) from fb_upd")).toLongLong());
    EXPECT_EQ(server.process(), 0);
}

// The key card's scheme list reads in the Russian order: Latin first, then case-blind with Ё as
// Е, not the server's binary order (Ё and ё ahead of Е, capitals ahead of small letters).
TEST_F(KeySave, SchemeListInTheRussianOrder)
{
    // With case ignored and Ё read as Е, the Russian names compare as еж, елка, елочный, ель: ж
    // comes before л, then к before о before ь. The ids follow the list as written here, so
    // reading by id would put ель first and fail.
    const QStringList names = {u8("ель"), u8("Zeta"), u8("ёлочный"), u8("Ёж"), u8("Елка")};
    for (int i = 0; i < names.size(); ++i)
        scheme(kSchemeA + 10 + i, names[i], {});
    QStringList shown;
    for (const SchemeItem& s : ReadSchemes(db()))
        shown << s.name;
    EXPECT_EQ(shown, (QStringList{u8("Zeta"), u8("Ёж"), u8("Елка"), u8("ёлочный"), u8("ель")}));
}
