// The deviation documents without windows: the period and minutes rules, the list with and
// without the operator's department limit, and the stored rows of every change.
#include "deviationfixture.h"
#include "reports/deviationdocrules.h"
#include "reports/deviationdocstore.h"
#include "reports/reportlists.h"
#include "platform/text/storabletext.h"

#include <gtest/gtest.h>

using namespace vessar::reports;
using namespace devdocstest;

namespace {

// QDate does not roll an impossible day over into the next month: it gives an invalid date, so the
// arguments must name a real calendar day.
QDate D(int y, int m, int d)
{
    return QDate(y, m, d);
}

// A period counts both its first and its last day, so days is the distance between the dates plus
// one: 1 to 10 March is 9 + 1 = 10, and 28 February to 1 March 2028 is 3 because the 29th exists.
// For the same reason the cut period ends at start + kMaxDocumentDays - 1.
TEST(DeviationRules, PeriodAndDaysKeepInStep)
{
    // Start 01.03, end 10.03: ten days.
    EXPECT_EQ(PeriodAfterDateChange(D(2026, 3, 1), D(2026, 3, 10)), (DocumentPeriod{D(2026, 3, 1), D(2026, 3, 10), 10}));
    // A start after the end pulls the end along.
    EXPECT_EQ(PeriodAfterDateChange(D(2026, 3, 12), D(2026, 3, 10)), (DocumentPeriod{D(2026, 3, 12), D(2026, 3, 12), 1}));
    // Across a leap day.
    EXPECT_EQ(PeriodAfterDateChange(D(2028, 2, 28), D(2028, 3, 1)).days, 3);
    // Longer than the longest period: cut at its last day.
    EXPECT_EQ(PeriodAfterDateChange(D(2020, 1, 1), D(2030, 1, 1)),
              (DocumentPeriod{D(2020, 1, 1), D(2020, 1, 1).addDays(kMaxDocumentDays - 1), kMaxDocumentDays}));

    // The typed count is clamped to 1..2300 first, and the end follows from the clamped value as
    // start + days - 1: 10 gives 1 March + 9 = 10 March, and 5000 gives the same row as 2300. The
    // limit is written here as a number, so a change of the longest period needs these rows
    // changed too.
    const struct {
        int typed;
        int days;
        QDate end;
    } counts[] = {
        {1, 1, D(2026, 3, 1)}, {0, 1, D(2026, 3, 1)}, {-5, 1, D(2026, 3, 1)}, {10, 10, D(2026, 3, 10)},
        {2300, 2300, D(2026, 3, 1).addDays(2299)}, {5000, 2300, D(2026, 3, 1).addDays(2299)},
    };
    for (const auto& c : counts)
        EXPECT_EQ(PeriodAfterDaysChange(D(2026, 3, 1), c.typed), (DocumentPeriod{D(2026, 3, 1), c.end, c.days})) << c.typed;

    // A new document that starts and ends on one day is one day long, never zero, which matches
    // the lower bound of the typed count.
    EXPECT_EQ(NewDocumentDays(D(2026, 3, 1), D(2026, 3, 1)), 1);
    EXPECT_EQ(NewDocumentDays(D(2026, 3, 1), D(2026, 3, 10)), 10);
}

TEST(DeviationRules, MinutesPerDay)
{
    // The schedule flag wins over whatever hours and minutes hold, so 5:10 is stored as 0. A typed
    // 0:00 is stored as 0 as well, so the stored number alone does not tell the two apart.
    // Otherwise it is hours * 60 + minutes, cut at 1440: 24:30 would be 1470.
    const struct {
        bool bySchedule;
        int hours, minutes, stored;
    } cases[] = {
        {true, 5, 10, 0},       // "по графику": the day's scheduled time
        {false, 0, 0, 0},
        {false, 1, 30, 90},
        {false, 24, 0, 1440},
        {false, 24, 30, 1440},  // at most a whole day
        {false, 23, 59, 1439},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentMinutes(c.bySchedule, c.hours, c.minutes), c.stored) << c.hours << ":" << c.minutes;
    EXPECT_EQ(SplitDocumentMinutes(90), (HoursMinutes{1, 30}));
    // A whole day must come back as 24:00 and not wrap to 0:00, because 0 already has its own
    // meaning in storage.
    EXPECT_EQ(SplitDocumentMinutes(1440), (HoursMinutes{24, 0}));
    EXPECT_EQ(SplitDocumentMinutes(0), (HoursMinutes{0, 0}));
}

using DeviationStore = DeviationSuite;

// Reduces the listed rows to their document numbers and keeps their order, so one comparison
// checks both which documents are listed and how they are sorted. value() gives an empty string
// for a row that is too short instead of reading past its end.
QStringList Numbers(const QVector<QStringList>& rows)
{
    QStringList out;
    for (const QStringList& r : rows)
        out << r.value(DocNumber);
    return out;
}

TEST_F(DeviationStore, ListNewestFirstAndLimitedToTheOperatorsDepartments)
{
    // Everyone: newest start first; the document whose person is gone has empty names.
    QVector<QStringList> rows = LoadDeviationDocs(db(), {});
    // ASSERT and not EXPECT: the checks below index rows 0, 1 and 3, which is valid only if all
    // four documents came back.
    ASSERT_EQ(Numbers(rows), (QStringList{QStringLiteral("К-7"), QStringLiteral("Б-1"), QStringLiteral("ОТ 12"), QStringLiteral("Б-9")}));
    // Comparing the whole row pins the number and order of the columns, which the Doc... indexes
    // rely on. Each cell is text, with dates as dd.MM.yyyy and ids as decimal digits.
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("Б"), QStringLiteral("Б-1"), QStringLiteral("Иванов"), QStringLiteral("Иван"),
                                    QStringLiteral("Иванович"), QStringLiteral("01.03.2026"), QStringLiteral("10.03.2026"),
                                    QStringLiteral("10"), QStringLiteral("справка"), QStringLiteral("по гриппу"),
                                    QStringLiteral("28.02.2026 10:00:00"), QStringLiteral("admin"), QStringLiteral("1"),
                                    QString::number(kDocIvanov), QStringLiteral("Больничный"), QStringLiteral("0"),
                                    QString::number(kSick), QString::number(kIvanov), QString::number(kCeh)}));
    // An inactive document is still listed; its state is only reported in the row.
    EXPECT_EQ(rows[0].value(DocActive), QStringLiteral("0"));
    EXPECT_EQ(rows[0].value(DocMinutes), QStringLiteral("90"));
    // Qt treats a null and an empty QString as equal, so this checks that the three cells exist
    // and are empty, not which of the two they hold.
    EXPECT_EQ(rows[3].mid(DocSurname, 3), (QStringList{QString(), QString(), QString()}));

    // The limit of an operator of type 2 or 4: "Цех" with its "Участок"; the orphan is not listed.
    const QString workshop = QString::number(kCeh) + QLatin1Char(',') + QString::number(kUchastok);
    EXPECT_EQ(Numbers(LoadDeviationDocs(db(), workshop)), (QStringList{QStringLiteral("К-7"), QStringLiteral("Б-1")}));
    EXPECT_EQ(Numbers(LoadDeviationDocs(db(), QString::number(kOffice))), QStringList{QStringLiteral("ОТ 12")});

    // The stored limit is read as numbers only: SQL inside it is never run and lists nothing.
    const QString hostile = QStringLiteral("0) OR (1=1");
    // A limit that is not empty but yields no usable number must list nothing. If it fell back to
    // an empty limit, it would list everyone's documents, as in the first call of this test.
    EXPECT_TRUE(LoadDeviationDocs(db(), hostile).isEmpty());
    // An empty result alone would not show that the text stayed out of the statement, so the built
    // SQL is checked as well.
    EXPECT_FALSE(DeviationDocsListQuery(hostile).sql.contains(QStringLiteral("1=1")));
    // The limit is taken piece by piece between commas: the office id in front still counts, while
    // the rest is dropped. The row count after it shows that the DELETE did not run.
    EXPECT_EQ(Numbers(LoadDeviationDocs(db(), QStringLiteral("%1,x);DELETE FROM fb_do;--").arg(kOffice))),
              QStringList{QStringLiteral("ОТ 12")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_do")), 4);
}

// One document is carried through add, save, deactivate, activate and delete, so each step depends
// on the ones before it. At the end the table must again hold the four documents it started with.
TEST_F(DeviationStore, DocumentChangesAsStored)
{
    DeviationDocFields f;
    EXPECT_EQ(DeviationDocProblem(f), QStringLiteral("Укажите тип документа"));
    f.type = kTrip;
    // The checks run in a fixed order, type before person, and the first problem found is the one
    // reported. A person needs both an id and a shown name.
    EXPECT_EQ(DeviationDocProblem(f), QStringLiteral("Выберите сотрудника"));
    f.person = kSidorova;
    EXPECT_EQ(DeviationDocProblem(f), QStringLiteral("Выберите сотрудника")); // no name shown
    f.personText = QStringLiteral("Сидорова Анна Сергеевна");
    EXPECT_TRUE(DeviationDocProblem(f).isEmpty());

    f.number = QStringLiteral("К-8");
    f.start = D(2026, 5, 4);
    f.end = D(2026, 5, 6);
    f.days = 3;
    f.minutes = 120;
    f.extra = QStringLiteral("Тула");
    f.comment = QStringLiteral("строка 1\nстрока 2");
    // The time is passed in instead of read from the clock, so the stored change time can be
    // compared exactly.
    const QDateTime now(D(2026, 5, 1), QTime(8, 15, 0));
    const qint64 id = AddDeviationDoc(db(), f, kLogin, now);
    // Reads the stored row afresh on each call. The checks below address columns by position, such
    // as 0 for dnum, 2 for dauthor, 11 for dact and 12 for flag1, so changing the SELECT list
    // shifts them.
    const auto row = [&](qint64 doc) {
        return db().query(QStringLiteral("SELECT dnum,dcdate,dauthor,dtype,dusr,dusrs,dcom,ddop,dd1,dd2,ddays,dact,flag1 "
                                         "FROM fb_do WHERE id=:id"),
                          {{QStringLiteral("id"), doc}});
    };
    auto r = row(id);
    ASSERT_EQ(r.size(), 1);
    // The 1 before the minutes is dact: a new document is stored as active. The minutes go into
    // flag1.
    EXPECT_EQ(r.rows[0], (vessar::db::Row{QStringLiteral("К-8"), now, kLogin, kTrip, kSidorova,
                                          QStringLiteral("Сидорова Анна Сергеевна"), QStringLiteral("строка 1\nстрока 2"),
                                          QStringLiteral("Тула"), D(2026, 5, 4), D(2026, 5, 6), 3, 1, 120}));
    EXPECT_GT(id, 1700000000000LL); // a time id of today

    // Save rewrites the fields, the author and the time of the change.
    f.number = QStringLiteral("К-8/1");
    f.minutes = 0;
    const QDateTime later = now.addSecs(3600);
    EXPECT_TRUE(SaveDeviationDoc(db(), id, f, QStringLiteral("kadry"), later));
    // The earlier result is a snapshot from before the save, so the row has to be queried again.
    r = row(id);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("К-8/1"));
    EXPECT_EQ(r.value(0, 1).toDateTime(), later);
    EXPECT_EQ(r.value(0, 2).toString(), QStringLiteral("kadry"));
    EXPECT_EQ(r.value(0, 12).toInt(), 0);

    EXPECT_TRUE(SetDeviationDocActive(db(), id, false));
    EXPECT_EQ(row(id).value(0, 11).toInt(), 0);
    EXPECT_TRUE(SetDeviationDocActive(db(), id, true));
    EXPECT_EQ(row(id).value(0, 11).toInt(), 1);
    EXPECT_TRUE(DeleteDeviationDoc(db(), id));
    // Deleting removes the row itself, unlike deactivating, which leaves it with dact at 0.
    EXPECT_EQ(row(id).size(), 0);

    // A document deleted elsewhere: nothing is written and the caller is told.
    EXPECT_FALSE(SaveDeviationDoc(db(), id, f, kLogin, later));
    EXPECT_FALSE(SetDeviationDocActive(db(), id, true));
    EXPECT_FALSE(DeleteDeviationDoc(db(), id));
    // The unchanged count also shows that saving under a missing id does not insert a new row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_do")), 4);
}

TEST_F(DeviationStore, TypesAddedUniqueAndKeptWhileUsed)
{
    const QVector<DeviationType> types = LoadDeviationTypes(db());
    ASSERT_EQ(types.size(), 3);
    EXPECT_EQ(DeviationTypeEntry(types[0]), QStringLiteral("Больничный (Б)"));
    EXPECT_EQ(DeviationTypeEntry(types[1]), QStringLiteral("Командировка (К)"));
    EXPECT_EQ(types[2].rule, -1);

    // The order matters: "Донорский день" is first refused for its index and then added with a
    // free one. If a refusal had left a row behind, the last case would come back as Duplicate.
    const struct {
        const char* name;
        const char* index;
        TypeAddOutcome outcome;
    } adds[] = {
        {"", "Д", TypeAddOutcome::Incomplete},
        {"Донор", "", TypeAddOutcome::Incomplete},
        {"Донорский день", "ОТ", TypeAddOutcome::Duplicate}, // index of "Отпуск"
        {"Отпуск", "ОО", TypeAddOutcome::Duplicate},         // name of "Отпуск"
        {"Донорский день", "Д", TypeAddOutcome::Added},
    };
    for (const auto& a : adds) {
        // Reset for each case, so an id can only come from the current call: it must stay 0 on a
        // refusal.
        qint64 id = 0;
        EXPECT_EQ(AddDeviationType(db(), QString::fromUtf8(a.name), QString::fromUtf8(a.index), 1, &id), a.outcome) << a.name;
        EXPECT_EQ(id != 0, a.outcome == TypeAddOutcome::Added);
    }
    EXPECT_EQ(TypeAddRefusal(TypeAddOutcome::Incomplete), QStringLiteral("Укажите наименованием и индекс."));
    EXPECT_EQ(TypeAddRefusal(TypeAddOutcome::Duplicate),
              QStringLiteral("Тип документа с таким наименованием или индексом уже существует."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_dot")), 4);
    // Here count() returns the value of flag1, not a number of rows: it must be the 1 passed to
    // AddDeviationType above.
    EXPECT_EQ(count(QStringLiteral("SELECT flag1 FROM fb_dot WHERE st='Д'")), 1);

    // "Командировка" is used by one inactive document only: still refused.
    EXPECT_EQ(DeleteDeviationType(db(), kTrip), TypeDeleteOutcome::InUse);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_dot WHERE id=:id"), {{QStringLiteral("id"), kTrip}}), 1);
    // With its documents gone the type is free, so the same call now succeeds. A repeat then
    // reports Missing, which is kept apart from InUse.
    db().exec(QStringLiteral("DELETE FROM fb_do WHERE dtype=:id"), {{QStringLiteral("id"), kTrip}});
    EXPECT_EQ(DeleteDeviationType(db(), kTrip), TypeDeleteOutcome::Deleted);
    EXPECT_EQ(DeleteDeviationType(db(), kTrip), TypeDeleteOutcome::Missing);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_dot")), 3);
}

} // namespace

// Texts the database cannot store are refused with the field's name before anything is written.
TEST_F(DeviationStore, TextsTheDatabaseCannotStoreAreRefused)
{
    // A base that already passes the type and person checks, so the only problem in each case is
    // the text put into it.
    DeviationDocFields f;
    f.type = kSick;
    f.person = kIvanov;
    f.personText = QStringLiteral("Иванов Иван Иванович");
    // A pointer to member lets one loop fill different fields. The last two rows mark the limit
    // from both sides: 4001 characters are refused and 4000 accepted, with an empty refusal
    // meaning no problem. The accepted text is made of "ё", which takes two bytes in UTF-8, so the
    // limit counts characters and not UTF-8 bytes.
    const struct {
        QString DeviationDocFields::*field;
        QString text;
        QString refusal;
    } fields[] = {
        {&DeviationDocFields::number, QStringLiteral("Б-Әлиев"),
         QStringLiteral("Поле \"Номер документа\" содержит знак \"Ә\", который база данных не может сохранить. Замените его, "
                        "пожалуйста.")},
        {&DeviationDocFields::number, QString(101, QChar(u'7')),
         QStringLiteral("Поле \"Номер документа\" может содержать не более 100 знаков (сейчас 101).")},
        {&DeviationDocFields::extra, QStringLiteral("Łukasz"),
         QStringLiteral("Поле \"Дополнительно\" содержит знак \"Ł\", который база данных не может сохранить. Замените его, "
                        "пожалуйста.")},
        {&DeviationDocFields::comment, QString(4001, QChar(u'к')),
         QStringLiteral("Поле \"Комментарий\" может содержать не более 4000 знаков (сейчас 4001).")},
        {&DeviationDocFields::comment, QString(4000, QChar(u'ё')), QString()},
    };
    for (const auto& c : fields) {
        // A fresh copy each time; otherwise the refused text of one case would still be there in
        // the next.
        DeviationDocFields typed = f;
        typed.*c.field = c.text;
        EXPECT_EQ(DeviationDocProblem(typed), c.refusal) << c.text.left(10).toStdString();
    }

    const int types = count(QStringLiteral("SELECT count(*) FROM fb_dot"));
    // The first pair fails on its name, the second on its three-character index, and the size of
    // the index selects which field the message must start with. Unlike an incomplete or duplicate
    // type, a text that cannot be stored is reported by an exception and not by an outcome.
    for (const auto& [name, index] : {std::pair{QStringLiteral("Әлиев"), QStringLiteral("А")},
                                      std::pair{QStringLiteral("Донор"), QStringLiteral("ДДД")}}) {
        try {
            AddDeviationType(db(), name, index, 0);
            // Reached only if nothing was thrown.
            ADD_FAILURE() << "stored: " << name.toStdString();
        } catch (const vessar::text::UnstorableText& e) {
            EXPECT_TRUE(e.message().startsWith(index.size() > 2 ? QStringLiteral("Поле \"Индекс\"")
                                                                : QStringLiteral("Поле \"Наименование\"")))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_dot")), types);
}

// The lists of the report page and the document types read in the Russian order: Latin first,
// then case-blind with Ё as Е ("Ёж", "Елка", "ёлочный", "ель"), not the server's binary order
// (Ё and ё ahead of Е, capitals ahead of small letters); the people within one personnel number.
TEST_F(DeviationSuite, ListsComeInTheRussianOrder)
{
    const QStringList names = {"ель", "Zeta", "ёлочный", "Ёж", "Елка"};
    // Ё compares as Е, so "Ёж" comes first by its ж. The others share "ел" and are decided by the
    // third letter: к, then о, then ь. The ids rise in the order of insertion, starting with
    // "ель", so a list sorted by id would fail.
    const QStringList russian = {"Zeta", "Ёж", "Елка", "ёлочный", "ель"};
    for (int i = 0; i < names.size(); ++i) {
        const vessar::db::Params p{{"id", qint64(1890000000000 + i)}, {"name", names[i]}};
        const QString dvs = QStringLiteral("0000AB00000%1").arg(i);
        // Written by direct SQL because all five types share the index 'X', which AddDeviationType
        // would refuse as a duplicate.
        db().exec(QStringLiteral("INSERT INTO FB_DOT (ID, NAME, ST, FLAG1) VALUES (:id, :name, 'X', 0)"), p);
        // All five people get the same personnel number, so only the name can decide their order.
        db().exec(QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, GUEST) VALUES (:id, '900', :name, 0)"), p);
        db().exec(QStringLiteral("INSERT INTO FB_DVS (ID, NAME, STAT, VTYPE, TPN, REL) VALUES (:dvs, :name, 0, 0, 0, 0)"),
                  {{"dvs", dvs}, {"name", names[i]}});
        db().exec(QStringLiteral("INSERT INTO FB_ODO (ID, NAME) VALUES (:id, :name)"), p);
        // Ties the scheme of each name to the controller of the same name.
        db().exec(QStringLiteral("INSERT INTO FB_ODO2 (OB, KONT) VALUES (:id, :dvs)"), {{"id", qint64(1890000000000 + i)}, {"dvs", dvs}});
    }
    // The loaded list also holds the fixture's own types. Filtering keeps the relative order, so
    // the comparison still checks the sorting.
    QStringList types;
    for (const DeviationType& t : LoadDeviationTypes(db()))
        if (russian.contains(t.name))
            types << t.name;
    EXPECT_EQ(types, russian);
    QStringList people;
    for (const QStringList& row : vessar::reports::ReadReportPeople(db(), vessar::reports::PeopleKind::Everyone, {}))
        if (row.value(2) == QLatin1String("900"))
            people << row.value(3);
    EXPECT_EQ(people, russian);
    QStringList schemes;
    for (const QString& name : vessar::reports::ReadReportSchemes(db(), {}).names)
        if (russian.contains(name))
            schemes << name;
    EXPECT_EQ(schemes, russian);
    QStringList controllers;
    for (const auto& c : vessar::reports::ReadReportControllers(db(), {}, false))
        if (c.cells.value(1).startsWith(QLatin1String("0000AB")))
            controllers << c.cells.value(3);
    EXPECT_EQ(controllers, russian);
    // The comparisons above are EXPECTs, so a wrong order does not end the test before these rows
    // are removed. The controller ids are text and are matched by prefix; the others are matched
    // by their high number range.
    for (const char* sql : {"DELETE FROM FB_USR WHERE ID >= 1890000000000", "DELETE FROM FB_DVS WHERE ID STARTING WITH '0000AB'",
                            "DELETE FROM FB_ODO WHERE ID >= 1890000000000", "DELETE FROM FB_ODO2 WHERE OB >= 1890000000000"})
        db().exec(QString::fromLatin1(sql));
}
