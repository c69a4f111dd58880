// The people picker on a small register: each mode's list and ticks, the counter, the in-list
// filter, and what "Применить" writes, checked in the database.
#include "peoplefixture.h"
#include "registersuite.h"
#include "accounts/operatoraccounts.h"
#include "accounts/ui/accountspanel.h"
#include "keys/ui/keybatchpage.h"
#include "keys/ui/keycard.h"
#include "keys/ui/keysectionpanel.h"
#include "people/peoplepicker.h"
#include "people/ui/peopleregister.h"
#include "people/ui/peoplepickerdialog.h"
#include "people/ui/peoplepickerservice.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/dblinkproxy.h"
#include "support/shellfixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vessar::people;
using namespace peopletest;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

// 61 people of a store room for the owner limit, keys and access rows for the copies, and a
// person whose access rows the database refuses (to break a batch in the middle).
QString pickerSql()
{
    QString sql = registerSql();
    sql += QStringLiteral("INSERT INTO FB_POD (ID, PARENT, NAME, SNAME) VALUES (1700000000004, 1001, 'Склад', 'С');\n");
    for (int i = 0; i < 61; ++i)
        sql += QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, PODR) VALUES (%1, 'S%2', 'Кладовщик%2', "
                              "'К', 1700000000004);\n")
                   .arg(1700000002000 + i)
                   .arg(i, 2, 10, QLatin1Char('0'));
    // Ivanov: keys of accesses 1 and 3, access rows of access 2. Petrov holds a key too.
    sql += QStringLiteral(
        "INSERT INTO FB_KEY (ID, GUID, DN, ODO) VALUES (5001, 1700000001001, 1, 0);\n"
        "INSERT INTO FB_KEY (ID, GUID, DN, ODO) VALUES (5003, 1700000001001, 3, NULL);\n"
        "INSERT INTO FB_KEY (ID, GUID, DN, ODO) VALUES (5004, 1700000001004, 1, 0);\n"
        "INSERT INTO FB_TDG (USERID, TD, GYEAR1, GRAPH1, GYEAR2, GRAPH2, FLAG1) VALUES (1700000001001, 7, 2000, 1, 2001, 1, 2);\n"
        "INSERT INTO FB_TDG (USERID, TD, GYEAR1, GRAPH1, GYEAR2, GRAPH2, FLAG1) VALUES (1700000001004, 7, 2000, 1, 2001, 1, 1);\n"
        "INSERT INTO FB_HST (DVS, USR) VALUES ('0A0B0C0D0E0F', 1700000001002);\n"
        "INSERT INTO FB_HST (DVS, USR) VALUES ('0A0B0C0D0E0F', 1700000001007);\n"
        "COMMIT;\n"
        "CREATE EXCEPTION E_REFUSED 'refused';\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER TDG_REFUSE FOR FB_TDG BEFORE INSERT AS BEGIN IF (NEW.USERID = 1700000002020) THEN EXCEPTION E_REFUSED; END^\n"
        "SET TERM ; ^\n");
    return sql;
}

class PeoplePickerTest : public RegisterSuite {
protected:
    static void SetUpTestSuite() { StartSuite(pickerSql()); }
    void SetUp() override
    {
        OpenSession({});
        vessar::session::state().workstation().DepartmentFilter.clear();
        vessar::session::state().setOperatorLogin(QStringLiteral("oper"));
        SetPeoplePickerRunner({});
        picker = PeoplePicker();
    }
    vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }
    QStringList ids() const
    {
        QStringList out;
        for (int r = 1; r <= picker->grid->DataRowCount(); ++r)
            out << picker->grid->Cells(PickId, r);
        return out;
    }
    QStringList tickedIds() const
    {
        QStringList out;
        for (int r = 1; r <= picker->grid->DataRowCount(); ++r)
            if (picker->grid->GetCheckBoxState(PickTick, r))
                out << picker->grid->Cells(PickId, r);
        return out;
    }
    void tick(const QStringList& people)
    {
        for (int r = 1; r <= picker->grid->DataRowCount(); ++r)
            if (people.contains(picker->grid->Cells(PickId, r)))
                picker->grid->SetCheckBoxState(PickTick, r, true);
    }
    // Opens the picker, ticks the people, presses "Применить".
    PickerResult run(const PickerInput& in, const QStringList& people)
    {
        SetPeoplePickerRunner([&](PeoplePickerDialog* d) {
            tick(people);
            d->onApply();
        });
        return OpenPeoplePicker(in);
    }
    qint64 count(const QString& sql) { return db().scalar(sql).toLongLong(); }

    PeoplePickerDialog* picker = nullptr;
};

TEST_F(PeoplePickerTest, EachModeListsItsPeopleAndPrechecksWholeIds)
{
    MessageScript script;
    struct Case {
        QString mode;
        QString precheck;
        bool hasIvanov, hasPetrov;
        QStringList ticked;
    };
    const QString ivanovAndSidorov = kIvanov + kSidorov;
    const Case cases[] = {
        {pickermode::kReportSchedule, {}, false, true, {}},
        {pickermode::kAccessSchemes, {}, false, true, {}},
        {pickermode::kBatchKeys, {}, false, false, {}},
        {pickermode::kMailing, {}, true, true, {}},
        {pickermode::kRoomOwners, kYolkin + "," + kSidorov, true, true, {kYolkin, kSidorov}},
        {pickermode::kRoomOwners, QStringLiteral("*"), true, true, {kYolkin, kSidorov}},
        {pickermode::kRoomOwners, QString(), true, true, {}},
        {pickermode::kAccountAdd, ivanovAndSidorov, true, true, {kIvanov, kSidorov}},
        // A part of an id is no id: "00000001001" inside another id ticks nobody.
        {pickermode::kAccountChange, kIvanov.mid(2), true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString() + " " + c.precheck.toStdString());
        PickerInput in;
        in.mode = c.mode;
        in.currentPerson = kIvanov.toLongLong();
        in.precheck = c.precheck;
        in.controllerId = QStringLiteral("0A:0B:0C:0D:0E:0F");
        picker->prepare(in);
        EXPECT_EQ(ids().contains(kIvanov), c.hasIvanov);
        EXPECT_EQ(ids().contains(kPetrov), c.hasPetrov);
        EXPECT_EQ(ids().size(), c.mode == pickermode::kBatchKeys ? 66 : (c.hasIvanov ? 68 : 67));
        QStringList ticked = tickedIds();
        ticked.sort();
        QStringList expected = c.ticked;
        expected.sort();
        EXPECT_EQ(ticked, expected);
        EXPECT_EQ(picker->counter->text(),
                  QStringLiteral("Выбрано пользователей %1 из %2").arg(expected.size()).arg(ids().size()));
        EXPECT_EQ(picker->accessPanel->isHidden(), c.mode != pickermode::kAccessSchemes);
    }
    // The gkey showing's information box comes 100 ms later, still into this script.
    QTest::qWait(150);
    EXPECT_EQ(picker->grid->Cells(PickMail, 0), QStringLiteral("Адрес рассылки"));
    EXPECT_TRUE(picker->grid->IsHiddenColumn(PickDepartmentAbbrev));
}

TEST_F(PeoplePickerTest, DepartmentLimitHoldsInEveryModeAndGkeyExplainsItself)
{
    MessageScript script;
    vessar::session::state().workstation().DepartmentFilter = kCeh + "," + kUchastok + ",bogus)";
    // gkey last: a later showing drops the box of an earlier one.
    for (const QString& m : {pickermode::kReportSchedule, pickermode::kAccessSchemes, pickermode::kMailing,
                             pickermode::kRoomOwners, pickermode::kAccountAdd, pickermode::kBatchKeys}) {
        SCOPED_TRACE(m.toStdString());
        PickerInput in;
        in.mode = m;
        in.currentPerson = kSidorov.toLongLong();
        picker->prepare(in);
        for (int r = 1; r <= picker->grid->DataRowCount(); ++r) {
            const QString dep = picker->grid->Cells(PickDepartmentId, r);
            EXPECT_TRUE(dep == kCeh || dep == kUchastok) << dep.toStdString();
        }
        EXPECT_GT(picker->grid->DataRowCount(), 0);
    }
    // The last gkey showing told the operator why some people are missing.
    QTest::qWait(150);
    EXPECT_TRUE(script.contains(QStringLiteral("Показаны только те пользователи, за которыми не закреплены ключи.")));
}

TEST_F(PeoplePickerTest, FilterUnticksAndMatchesByTypedNameOrChosenDepartmentAndSortKeepsTicks)
{
    MessageScript script;
    PickerInput in;
    in.mode = pickermode::kMailing;
    picker->prepare(in);
    picker->onTickAll();
    EXPECT_EQ(picker->counter->text(), QStringLiteral("Выбрано пользователей 68 из 68"));

    // A typed department: by name (Участок people only).
    picker->filterFields[5]->setText(QStringLiteral("Участок"));
    picker->onApplyFilter();
    EXPECT_EQ(picker->counter->text(), QStringLiteral("Выбрано пользователей 0 из 2"));

    // The tree: the root cannot be chosen; "Цех" is that department alone, not the one below it.
    picker->onShowDepartmentTree();
    QTreeWidgetItem* root = picker->departmentTree->topLevelItem(0);
    picker->departmentTree->setCurrentItem(root);
    picker->onChooseDepartment();
    EXPECT_TRUE(picker->departmentId->text().isEmpty());
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QStringLiteral("Цех"))
            picker->departmentTree->setCurrentItem(root->child(i));
    picker->onChooseDepartment();
    EXPECT_EQ(picker->departmentId->text(), kCeh);
    picker->onApplyFilter();
    EXPECT_EQ(picker->shownCount(), 2); // Иванов, Иванова
    // Typing after a choice turns it back into a typed name.
    picker->filterFields[5]->setText(QStringLiteral("Це"));
    EXPECT_TRUE(picker->departmentId->text().isEmpty());

    picker->onClearFilter();
    picker->onApplyFilter();
    EXPECT_EQ(picker->shownCount(), 68);
    tick({kONeil, kSidorov});
    picker->grid->SortByColumn(PickSurname, Qt::DescendingOrder);
    QStringList ticked = tickedIds();
    ticked.sort();
    EXPECT_EQ(ticked, (QStringList{kONeil, kSidorov}));
}

TEST_F(PeoplePickerTest, HandBackModesReturnTheirTextsAndRefuse)
{
    MessageScript script;
    PickerInput in;
    in.mode = pickermode::kMailing;
    PickerResult r = run(in, {kYolkin, kONeil});
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(r.text, QString()); // neither has an address
    r = run(in, {kIvanov, kYolkin});
    EXPECT_EQ(r.text, QStringLiteral("+7900"));
    r = run(in, {});
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(script.lastText(), QStringLiteral("Не выбраны пользователи."));

    QStringList store;
    for (int i = 0; i < 61; ++i)
        store << QString::number(1700000002000 + i);
    in.mode = pickermode::kRoomOwners;
    r = run(in, store);
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(script.lastText(), QStringLiteral("Максимальное число хозяев помещения - 60"));
    r = run(in, store.mid(0, 60));
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(r.count, 60);
    EXPECT_EQ(r.text.split(u',').size(), 60);

    in.mode = pickermode::kAccountChange;
    r = run(in, {kSidorov, kIvanov});
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.text.size(), 26);
    EXPECT_TRUE(r.text.contains(kIvanov) && r.text.contains(kSidorov));
}

TEST_F(PeoplePickerTest, ReportScheduleCopiedOrRemoved)
{
    MessageScript script;
    db().exec(QStringLiteral("DELETE FROM fb_tdg_r"));
    db().exec(QStringLiteral("INSERT INTO fb_tdg_r (userid,gyear1,graph1) VALUES (1700000001004, 2020, 3)"));
    PickerInput in;
    in.mode = pickermode::kReportSchedule;
    in.currentPerson = kIvanov.toLongLong();
    in.reportYear = QStringLiteral("2031");
    in.reportSchedule = QStringLiteral("77");
    script.answer(Button::Yes);
    script.answer(Button::Ok);
    EXPECT_TRUE(run(in, {kPetrov, kYolkin}).applied);
    EXPECT_EQ(count("SELECT count(*) FROM fb_tdg_r WHERE gyear1=2031 AND graph1=77"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM fb_tdg_r"), 2);
    EXPECT_TRUE(script.contains(QStringLiteral("График для отчетов успешно скопирован!")));

    in.reportYear.clear();
    script.answer(Button::Yes);
    EXPECT_TRUE(run(in, {kPetrov}).applied);
    EXPECT_EQ(count("SELECT count(*) FROM fb_tdg_r"), 1);

    script.answer(Button::No);
    EXPECT_FALSE(run(in, {kYolkin}).applied);
    EXPECT_EQ(count("SELECT count(*) FROM fb_tdg_r"), 1);
}

TEST_F(PeoplePickerTest, AccessSchemeTargetsAndTheirWrites)
{
    auto& d = db();
    const int year = QDate::currentDate().year();
    const QVector<AccessTemplate> templates{{11, 1, 2}, {12, 0, 0}};

    // A new access: after keys 1 and 3 and access rows 2, number 4; nobody's first access is 1.
    auto targets = CollectAccessTargets(d, AccessCopyChoice::NewAccess, 1, {kIvanov, kONeil});
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(targets[0].accesses, QVector<int>{4});
    EXPECT_EQ(targets[1].accesses, QVector<int>{1});
    EXPECT_TRUE(targets[0].keys.isEmpty());

    // Only access 3: Ivanov's key 5003 is queued; O'Neil without access 3 still gets the rows.
    targets = CollectAccessTargets(d, AccessCopyChoice::OnlyAccess, 3, {kIvanov, kONeil});
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(targets[0].keys, QStringList{QStringLiteral("5003")});
    EXPECT_TRUE(targets[1].keys.isEmpty());
    d.exec(QStringLiteral("DELETE FROM fb_upd"));
    WriteAccessTemplates(d, AccessCopyChoice::OnlyAccess, targets, templates, year);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_tdg WHERE userid=%1 AND flag1=3 AND gyear1=%2 AND gyear2=%3")
                        .arg(kONeil).arg(year).arg(year + 1)),
              2);
    EXPECT_EQ(count("SELECT count(*) FROM fb_upd WHERE type_upd=3 AND id_upd='5003' AND flag_upd=1"), 1);

    // All accesses: people without any number are no targets; Ivanov has 1, 2 and 3.
    targets = CollectAccessTargets(d, AccessCopyChoice::AllAccesses, 1, {kIvanov, kYolkin});
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets[0].accesses, (QVector<int>{1, 2, 3}));
    EXPECT_EQ(targets[0].keys, (QStringList{QStringLiteral("5001"), QStringLiteral("5003")}));
    WriteAccessTemplates(d, AccessCopyChoice::AllAccesses, targets, templates, year);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_tdg WHERE userid=%1").arg(kIvanov)), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_tdg WHERE userid=%1 AND td=7").arg(kIvanov)), 0);
    EXPECT_EQ(count("SELECT count(*) FROM fb_upd WHERE type_upd=3 AND id_upd='5003'"), 1);
}

TEST_F(PeoplePickerTest, AccessSchemesWrittenInBatchesAndAFailedBatchKeepsTheEarlierOnes)
{
    MessageScript script;
    // 25 store people; the 21st (index 20) is refused by the database: batches 1 and 2 stand.
    QStringList store;
    for (int i = 0; i < 25; ++i)
        store << QString::number(1700000002000 + i);
    db().exec(QStringLiteral("DELETE FROM fb_tdg WHERE userid>=1700000002000"));
    PickerInput in;
    in.mode = pickermode::kAccessSchemes;
    in.currentPerson = kIvanov.toLongLong();
    in.templates = {{11, 1, 2}};
    script.answer(Button::Yes);
    SetPeoplePickerRunner([&](PeoplePickerDialog* d) {
        tick(store);
        d->newAccess->setChecked(true);
        d->onApply();
    });
    const PickerResult r = OpenPeoplePicker(in);
    EXPECT_FALSE(r.applied);
    // The 20 people written are told, and the 5 that are not.
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral(
        "Схемы доступа скопированы не всем выбранным пользователям (скопировано: 20 из 25, не скопировано: 5): "
        "ошибка базы данных.\nСообщение сервера: ")))
        << script.lastText().toStdString();
    EXPECT_EQ(count("SELECT count(DISTINCT userid) FROM fb_tdg WHERE userid>=1700000002000"), 20);

    // Refused in the first batch: nothing was written, and the message says only that.
    script.answer(Button::Yes);
    SetPeoplePickerRunner([&](PeoplePickerDialog* d) {
        tick({QStringLiteral("1700000002020")});
        d->newAccess->setChecked(true);
        d->onApply();
    });
    EXPECT_FALSE(OpenPeoplePicker(in).applied);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Изменения не сохранены: ошибка базы данных.\nСообщение сервера: ")))
        << script.lastText().toStdString();

    // Without the refused person the 24 others are written, 10/10/4, with progress after each batch.
    store.removeAt(20);
    QVector<int> done;
    const auto targets = CollectAccessTargets(db(), AccessCopyChoice::OnlyAccess, 5, store);
    WriteAccessTemplates(db(), AccessCopyChoice::OnlyAccess, targets, {{11, 1, 2}}, 2030,
                         [&](int n) { done << n; });
    EXPECT_EQ(done, (QVector<int>{10, 20, 24}));
}

TEST_F(PeoplePickerTest, BatchKeysGivenOneToOne)
{
    EXPECT_EQ(KeyTextToNumberText(QStringLiteral("123-45678")), QStringLiteral("8106606"));
    EXPECT_EQ(KeyTextToNumberText(QStringLiteral("000123")), QStringLiteral("123"));
    EXPECT_EQ(KeyTextToNumberText(QStringLiteral("0")), QStringLiteral("0"));

    MessageScript script;
    db().exec(QStringLiteral("DELETE FROM fb_upd"));
    PickerInput in;
    in.mode = pickermode::kBatchKeys;
    in.keyTexts = {QStringLiteral("123-45678"), QStringLiteral("9001")};
    // Mismatch: nothing written.
    PickerResult r = run(in, {kYolkin, kSidorov, kONeil});
    EXPECT_FALSE(r.applied);
    EXPECT_TRUE(script.contains(QStringLiteral("Несоответствие количества ключей и пользователей.\nКлючей выбрано: 2\n"
                                               "Пользователей выбрано: 3")));
    EXPECT_EQ(count("SELECT count(*) FROM fb_key WHERE id IN (8106606, 9001)"), 0);

    // Yolkin has no access rows, Sidorov gets some: only Sidorov's key is queued.
    db().exec(QStringLiteral("INSERT INTO fb_tdg (userid, td, flag1) VALUES (1700000001007, 7, 1)"));
    r = run(in, {kYolkin, kSidorov});
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(r.keysGiven, (QVector<int>{0, 1}));
    const auto row = db().query(QStringLiteral("SELECT guid, inhex, dn, flag1, expt, descr FROM fb_key WHERE id=8106606"));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.value(0, 0).toLongLong(), kYolkin.toLongLong());
    EXPECT_EQ(row.value(0, 1).toString(), QStringLiteral("0000007BB26E"));
    EXPECT_EQ(row.value(0, 2).toInt(), 1);
    EXPECT_EQ(row.value(0, 3).toInt(), 255);
    EXPECT_EQ(row.value(0, 4).toInt(), -1);
    EXPECT_TRUE(row.value(0, 5).toString().startsWith(QStringLiteral("Пакетное добавление [")));
    EXPECT_EQ(count("SELECT count(*) FROM fb_upd WHERE type_upd=3"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM fb_upd WHERE id_upd='9001'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM fb_key_h WHERE id=8106606 AND usr_fn='Ёлкин Пётр'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM fb_syl WHERE evnt='Добавлен новый ключ \"123-45678\"' AND usr='oper'"), 1);

    // The picker closed within 100 ms: its information box never comes over whatever is shown next.
    QTest::qWait(150);
    EXPECT_FALSE(script.contains(QStringLiteral("Показаны только те пользователи, за которыми не закреплены ключи.")));
}

TEST_F(PeoplePickerTest, AFailedKeyBatchKeepsOnlyTheUncommittedKeys)
{
    // Three keys committed one by one; the third already exists, so only the first two leave.
    QVector<BatchKeyPerson> people{{1700000002030, "a"}, {1700000002031, "b"}, {1700000002032, "c"}};
    db().exec(QStringLiteral("INSERT INTO fb_key (id, guid) VALUES (7003, 0)"));
    QString error;
    const int committed = AssignBatchKeys(db(), {QStringLiteral("7001"), QStringLiteral("7002"), QStringLiteral("7003")},
                                          people, QDateTime::currentDateTime(), &error, 1);
    EXPECT_EQ(committed, 2);
    // The keys given before the refused one are told.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Ключи выданы не всем выбранным пользователям (выдано ключей: 2 из 3, не выдано: 1): "
                                                "такая запись в базе данных уже есть.\nСообщение сервера: ")))
        << error.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM fb_key WHERE id IN (7001, 7002)"), 2);
    EXPECT_FALSE(db().inTransaction());

    // Through the window: the kept keys stay for another try, the people who got theirs are unticked.
    MessageScript script;
    PickerInput in;
    in.mode = pickermode::kBatchKeys;
    in.keyTexts = {QStringLiteral("7011"), QStringLiteral("7003")};
    const PickerResult r = run(in, {QStringLiteral("1700000002040"), QStringLiteral("1700000002041")});
    EXPECT_FALSE(r.applied);
    EXPECT_TRUE(r.keysTried);
    EXPECT_TRUE(r.keysGiven.isEmpty()); // one transaction of up to 100: the whole run rolled back
    EXPECT_EQ(count("SELECT count(*) FROM fb_key WHERE id=7011"), 0);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Ключи не выданы: такая запись в базе данных уже есть.")))
        << script.lastText().toStdString();
}

// A block is written by a few statements: a text that is no key number in the middle of the
// second block leaves that whole block out (the keys before it in the block too), the first stays
// with its journal rows.
TEST_F(PeoplePickerTest, AKeyTextThatIsNoNumberFailsItsWholeBlock)
{
    QVector<BatchKeyPerson> people;
    for (int i = 0; i < 5; ++i)
        people.push_back({1700000002055 + i, QStringLiteral("Пакет %1").arg(i)});
    db().exec(QStringLiteral("DELETE FROM fb_syl"));
    QString error;
    const int committed = AssignBatchKeys(db(), {"7201", "7202", "7203", "72x4", "7205"}, people, QDateTime::currentDateTime(), &error, 2);
    EXPECT_EQ(committed, 2);
    EXPECT_EQ(error, QStringLiteral("Ключи выданы не всем выбранным пользователям (выдано ключей: 2 из 5, не выдано: 3).\n"
                                    "«72x4» не является номером ключа"))
        << error.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM fb_key WHERE id BETWEEN 7201 AND 7205"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM fb_key_h WHERE id IN (7201, 7202) AND usr_fn STARTING WITH 'Пакет'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM fb_syl WHERE evnt STARTING WITH 'Добавлен новый ключ'"), 2);
    EXPECT_FALSE(db().inTransaction());
}

// A person listed twice in one batch ends with the rows of one write, as one person at a time.
TEST_F(PeoplePickerTest, APersonListedTwiceInABatchGetsTheRowsOnce)
{
    const auto targets = CollectAccessTargets(db(), AccessCopyChoice::OnlyAccess, 6, {kONeil, kPetrov, kONeil});
    WriteAccessTemplates(db(), AccessCopyChoice::OnlyAccess, targets, {{11, 1, 2}, {12, 3, 4}}, 2030);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_tdg WHERE userid=%1 AND flag1=6").arg(kONeil)), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_tdg WHERE userid=%1 AND flag1=6 AND td=12 AND graph1=3 AND graph2=4 "
                                   "AND gyear1=2030 AND gyear2=2031")
                        .arg(kPetrov)),
              1);
}

TEST_F(PeoplePickerTest, AKeyAboveTheSignedRangeIsQueuedUnderItsStoredNumber)
{
    // The server knows a key by the number the database stores (signed): 2^64 - 2 is queued as -2.
    db().exec(QStringLiteral("INSERT INTO fb_tdg (userid, td, flag1) VALUES (1700000002050, 7, 1)"));
    QString error;
    const int committed = AssignBatchKeys(db(), {QStringLiteral("18446744073709551614")}, {{1700000002050, "a"}},
                                          QDateTime::currentDateTime(), &error, 1);
    EXPECT_EQ(committed, 1) << error.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM fb_key WHERE id=-2"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM fb_upd WHERE type_upd=3 AND id_upd='-2'"), 1);
}

TEST_F(PeoplePickerTest, KeysBatchPageHandsItsTickedKeysOutAndKeepsWhatFailed)
{
    MessageScript script;
    RegisterPeopleSections();
    vessar::keys::KeySectionPanel keys;
    keys.OpenSection();
    vessar::keys::KeyBatchPage* page = keys.card->batchPage;
    ASSERT_TRUE(page->issueButton->isEnabled());
    // Nothing ticked: refused before the picker opens.
    int opened = 0;
    SetPeoplePickerRunner([&](PeoplePickerDialog*) { ++opened; });
    page->showRows({{false, {}, QStringLiteral("7101"), 7101}});
    page->onIssue();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(script.lastText(), QStringLiteral("Не выбраны ключи."));

    // Two ticked keys to two people: both leave, the unticked one stays; the key table shows the first.
    page->showRows({{true, {}, QStringLiteral("7101"), 7101}, {false, {}, QStringLiteral("7102"), 7102},
                    {true, {}, QStringLiteral("7103"), 7103}});
    SetPeoplePickerRunner([&](PeoplePickerDialog* d) {
        EXPECT_EQ(d->modeLabel->text(), pickermode::kBatchKeys);
        tick({QStringLiteral("1700000002040"), QStringLiteral("1700000002041")});
        d->onApply();
    });
    page->onIssue();
    ASSERT_EQ(page->rows().size(), 1);
    EXPECT_EQ(page->rows()[0].shown, QStringLiteral("7102"));
    EXPECT_EQ(count("SELECT count(*) FROM fb_key WHERE id IN (7101, 7103)"), 2);
    EXPECT_EQ(keys.card->pager->currentIndex(), int(vessar::keys::KeyCard::EditPage));

    // A key the directory already holds fails the batch: nothing leaves, the keys stay ticked.
    page->showRows({{true, {}, QStringLiteral("7104"), 7104}, {true, {}, QStringLiteral("7101"), 7101}});
    SetPeoplePickerRunner([&](PeoplePickerDialog* d) {
        tick({QStringLiteral("1700000002042"), QStringLiteral("1700000002043")});
        d->onApply();
    });
    page->onIssue();
    ASSERT_EQ(page->rows().size(), 2);
    EXPECT_TRUE(page->rows()[0].ticked && page->rows()[1].ticked);
    EXPECT_EQ(count("SELECT count(*) FROM fb_key WHERE id=7104"), 0);

    // The person of the middle key is deleted on another workstation before "Применить": that key
    // is kept back, never written, and stays in the list, ticked, for another try; the two written
    // leave; the unticked row stays as it was.
    const auto store = [](int n) { return QString::number(1700000002000 + n); };
    page->showRows({{true, {}, QStringLiteral("7105"), 7105}, {false, {}, QStringLiteral("7108"), 7108},
                    {true, {}, QStringLiteral("7106"), 7106}, {true, {}, QStringLiteral("7107"), 7107}});
    SetPeoplePickerRunner([&](PeoplePickerDialog* d) {
        tick({store(44), store(45), store(46)});
        EXPECT_TRUE(DeleteElsewhere(store(45), QStringLiteral("Кладовщик45 К")).deleted);
        d->onApply();
    });
    page->onIssue();
    EXPECT_EQ(script.lastText(), QStringLiteral("Ключи успешно закреплены за выбранными пользователями!\n\n"
                                                "Пользователи удалены на другом рабочем месте (пропущены):\n"
                                                "Кладовщик45 К (ключ \"7106\" не выдан)"));
    QStringList listed;
    for (const auto& row : page->rows())
        listed << (row.ticked ? QStringLiteral("+") : QString()) + row.shown;
    EXPECT_EQ(listed.join(u' ').toStdString(), "7108 +7106");
    EXPECT_EQ(count("SELECT count(*) FROM fb_key WHERE id IN (7105, 7107)"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM fb_key WHERE id=7106"), 0);
    EXPECT_EQ(keys.card->pager->currentIndex(), int(vessar::keys::KeyCard::EditPage));
    db().exec(QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, PODR) VALUES (1700000002045, 'S45', 'Кладовщик45', 'К', "
                             "1700000000004)"));
}

// People deleted on another workstation after the picker listed them: between two batches of
// the access copy (the one to be written next holds a key of access 3, which the deletion freed
// and queued as taken away), and before "Применить" of the batch keys (a person with access rows)
// and of the report schedule. Nothing is written for them, no key of theirs is queued as given,
// no key is registered for nobody, and the closing message names them.
TEST_F(PeoplePickerTest, PeopleDeletedElsewhereMeanwhileArePassedOverAndNamed)
{
    MessageScript script;
    const auto store = [](int n) { return QString::number(1700000002000 + n); };
    const auto storeName = [](int n) { return QStringLiteral("Кладовщик%1 К").arg(n, 2, 10, QLatin1Char('0')); };
    db().exec(QStringLiteral("DELETE FROM fb_upd"));
    db().exec(QStringLiteral("DELETE FROM fb_syl"));
    db().exec(QStringLiteral("INSERT INTO fb_key (id, guid, dn, odo) VALUES (5315, 1700000002015, 3, 0)"));
    db().exec(QStringLiteral("INSERT INTO fb_tdg (userid, td, flag1) VALUES (1700000002027, 7, 1)"));

    // sd3 to access 3 of 25 people; person 15 goes after the first batch of 10 is written.
    QStringList people;
    for (int n = 0; n <= 25; ++n)
        if (n != 20) // refused by the database
            people << store(n);
    PickerInput in;
    in.mode = pickermode::kAccessSchemes;
    in.currentPerson = kIvanov.toLongLong();
    in.templates = {{11, 1, 2}};
    QObject hook;
    QObject::connect(picker->progress, &QProgressBar::valueChanged, &hook, [&](int done) {
        if (done == 10) {
            EXPECT_TRUE(DeleteElsewhere(store(15), storeName(15)).deleted);
        }
    });
    script.answer(Button::Yes);
    SetPeoplePickerRunner([&](PeoplePickerDialog* d) {
        tick(people);
        d->onlyAccess->setChecked(true);
        d->accessNumber->setValue(3);
        d->onApply();
    });
    EXPECT_TRUE(OpenPeoplePicker(in).applied);
    EXPECT_EQ(script.lastText(), QStringLiteral("Схемы доступа успешно скопированы!\n\n"
                                                "Пользователи удалены на другом рабочем месте (пропущены):\nКладовщик15 К"));
    EXPECT_EQ(count("SELECT count(*) FROM fb_tdg WHERE userid=1700000002015"), 0);
    EXPECT_EQ(count("SELECT count(DISTINCT userid) FROM fb_tdg WHERE flag1=3 AND td=11 AND userid>=1700000002000"), 24);
    EXPECT_EQ(QueueEntries(), QStringList{QStringLiteral("3/5315/2")});

    // gkey: person 27, with access rows, goes before "Применить"; person 26 gets key 7301.
    in = {};
    in.mode = pickermode::kBatchKeys;
    in.keyTexts = {QStringLiteral("7301"), QStringLiteral("7302")};
    SetPeoplePickerRunner([&](PeoplePickerDialog* d) {
        tick({store(26), store(27)});
        EXPECT_TRUE(DeleteElsewhere(store(27), storeName(27)).deleted);
        d->onApply();
    });
    const PickerResult keys = OpenPeoplePicker(in);
    EXPECT_TRUE(keys.applied);
    EXPECT_EQ(script.lastText(), QStringLiteral("Ключи успешно закреплены за выбранными пользователями!\n\n"
                                                "Пользователи удалены на другом рабочем месте (пропущены):\n"
                                                "Кладовщик27 К (ключ \"7302\" не выдан)"));
    EXPECT_EQ(count("SELECT guid FROM fb_key WHERE id=7301"), 1700000002026);
    EXPECT_EQ(count("SELECT count(*) FROM fb_key WHERE id=7302 OR guid=1700000002027"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM fb_key_h WHERE id=7302 OR usr=1700000002027"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM fb_syl WHERE evnt LIKE '%7302%'"), 0);
    EXPECT_EQ(QueueEntries(), QStringList{QStringLiteral("3/5315/2")});

    // rep: person 29 goes before "Применить".
    in = {};
    in.mode = pickermode::kReportSchedule;
    in.currentPerson = kIvanov.toLongLong();
    in.reportYear = QStringLiteral("2031");
    in.reportSchedule = QStringLiteral("78");
    script.answer(Button::Yes);
    SetPeoplePickerRunner([&](PeoplePickerDialog* d) {
        tick({store(28), store(29)});
        EXPECT_TRUE(DeleteElsewhere(store(29), storeName(29)).deleted);
        d->onApply();
    });
    EXPECT_TRUE(OpenPeoplePicker(in).applied);
    EXPECT_EQ(script.lastText(), QStringLiteral("График для отчетов успешно скопирован!\n\n"
                                                "Пользователи удалены на другом рабочем месте (пропущены):\nКладовщик29 К"));
    EXPECT_EQ(count("SELECT count(*) FROM fb_tdg_r WHERE graph1=78"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM fb_tdg_r WHERE userid=1700000002029"), 0);

    // sd3 to every access: person 22 goes before "Применить" (its accesses with it), then person 23
    // ticked alone. Nothing is written for them, and both the success and the refusal name them.
    in = {};
    in.mode = pickermode::kAccessSchemes;
    in.currentPerson = kIvanov.toLongLong();
    in.templates = {{12, 1, 2}};
    db().exec(QStringLiteral("DELETE FROM fb_upd"));
    struct AllAccesses {
        QStringList ticked;
        int deleted;
        bool applied;
        QString message;
    };
    const AllAccesses allAccesses[] = {
        {{store(21), store(22)}, 22, true,
         QStringLiteral("Схемы доступа успешно скопированы!\n\n"
                        "Пользователи удалены на другом рабочем месте (пропущены):\nКладовщик22 К")},
        {{store(23)}, 23, false,
         QStringLiteral("Не выбраны пользователи или у выбранных пользователей отсутствуют доступы для изменения.\n\n"
                        "Пользователи удалены на другом рабочем месте (пропущены):\nКладовщик23 К")},
    };
    for (const AllAccesses& c : allAccesses) {
        SCOPED_TRACE(c.deleted);
        script.answer(Button::Yes);
        SetPeoplePickerRunner([&](PeoplePickerDialog* d) {
            tick(c.ticked);
            d->allAccesses->setChecked(true);
            EXPECT_TRUE(DeleteElsewhere(store(c.deleted), storeName(c.deleted)).deleted);
            d->onApply();
        });
        EXPECT_EQ(OpenPeoplePicker(in).applied, c.applied);
        EXPECT_EQ(script.lastText(), c.message);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_tdg WHERE userid=%1").arg(store(c.deleted))), 0);
    }
    EXPECT_EQ(count("SELECT count(*) FROM fb_tdg WHERE userid=1700000002021 AND flag1=3 AND td=12"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM fb_tdg WHERE userid=1700000002021 AND flag1=3 AND td<>12"), 0);

    for (int n : {15, 22, 23, 27, 29})
        db().exec(QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, PODR) VALUES (:id, :t, :l, 'К', 1700000000004)"),
                  {{QStringLiteral("id"), store(n).toLongLong()},
                   {QStringLiteral("t"), QStringLiteral("S%1").arg(n, 2, 10, QLatin1Char('0'))},
                   {QStringLiteral("l"), QStringLiteral("Кладовщик%1").arg(n, 2, 10, QLatin1Char('0'))}});
}

// The link to the database lost after 12 batches of the access copy: the message says that 120
// people were written and 10 were not, not that nothing was saved.
TEST_F(PeoplePickerTest, ALinkLostPartWayTellsWhatWasWritten)
{
    QStringList people;
    for (int n = 0; n < 61; ++n)
        if (n != 20) // refused by the database
            people << QString::number(1700000002000 + n);
    for (int n = 0; n < 70; ++n) {
        const qint64 id = 1700000006000 + n;
        db().exec(QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME) VALUES (:id, 'L', 'Связной', 'С')"),
                  {{QStringLiteral("id"), id}});
        people << QString::number(id);
    }
    ASSERT_EQ(people.size(), 130);
    testsupport::DbLinkProxy proxy;
    vessar::session::OpenMainConnections(proxy.through(s_dbs->mainParams()), proxy.through(s_dbs->imageParams()));
    MessageScript script;
    PickerInput in;
    in.mode = pickermode::kAccessSchemes;
    in.currentPerson = kIvanov.toLongLong();
    in.templates = {{13, 1, 2}};
    QObject hook;
    QObject::connect(picker->progress, &QProgressBar::valueChanged, &hook, [&](int done) {
        if (done == 120) {
            EXPECT_GT(proxy.resetAll(), 0);
        }
    });
    script.answer(Button::Yes);
    SetPeoplePickerRunner([&](PeoplePickerDialog* d) {
        tick(people);
        d->onlyAccess->setChecked(true);
        d->accessNumber->setValue(9);
        d->onApply();
    });
    EXPECT_FALSE(OpenPeoplePicker(in).applied);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral(
        "Связь с базой данных потеряна: схемы доступа скопированы не всем выбранным пользователям (скопировано: 120 из 130, "
        "не скопировано: 10).\nСообщение сервера: ")))
        << script.lastText().toStdString();
    vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
    EXPECT_EQ(count("SELECT count(DISTINCT userid) FROM fb_tdg WHERE flag1=9 AND td=13"), 120);
    db().exec(QStringLiteral("DELETE FROM fb_tdg WHERE userid>=1700000006000"));
    db().exec(QStringLiteral("DELETE FROM fb_usr WHERE id>=1700000006000"));
}

TEST_F(PeoplePickerTest, AccountsObserverPeopleComeFromThePickerAndAreSaved)
{
    MessageScript script;
    RegisterPeopleSections();
    vessar::accounts::AccountsPanel accounts;
    accounts.OpenSection();
    accounts.addTypeChooser->setCurrentIndex(2);
    accounts.onAddTypeChanged();
    accounts.addScopeChooser->setCurrentIndex(2);
    accounts.onAddScopeChanged();
    ASSERT_TRUE(accounts.addPeopleButton->isEnabled());
    SetPeoplePickerRunner([&](PeoplePickerDialog* d) {
        EXPECT_EQ(d->modeLabel->text(), pickermode::kAccountAdd);
        tick({kIvanov, kSidorov});
        d->onApply();
    });
    accounts.onAddPickPeople();
    const QString chosen = accounts.addPersonIds->text();
    EXPECT_EQ(chosen.size(), 26);
    EXPECT_TRUE(chosen.contains(kIvanov) && chosen.contains(kSidorov));
    EXPECT_EQ(accounts.addPeopleButton->text(), QStringLiteral("2"));
    accounts.addLoginEdit->setText(QStringLiteral("наблюдатель2"));
    accounts.addPasswordEdit->setText(QStringLiteral("n2"));
    accounts.addConfirmationEdit->setText(QStringLiteral("n2"));
    accounts.onAddAccount();
    const auto stored = vessar::accounts::FindOperatorAccount(db(), QStringLiteral("наблюдатель2"));
    ASSERT_TRUE(stored.has_value()) << script.lastText().toStdString();
    EXPECT_EQ(stored->u_set3, QStringLiteral("2|") + chosen);

    // Opening again starts from the saved ids, ticked.
    SetPeoplePickerRunner([&](PeoplePickerDialog*) {
        QStringList ticked = tickedIds();
        ticked.sort();
        EXPECT_EQ(ticked, (QStringList{kIvanov, kSidorov}));
    });
    accounts.addPersonIds->setText(chosen);
    accounts.onAddPickPeople();
}

} // namespace
