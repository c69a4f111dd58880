// The one statement that reads every ticked person's passes (presence time, presence by days and
// its files, the detailed report) and every person's latest pass ("Кто внутри") against one
// statement per person, on generated journals: the same rows in the same order for each person,
// with and without the archive, past the bound limits of people and of controllers.
#include "listreporttools.h"

#include "reports/passquery.h"
#include "reports/presencelists.h"

#include "platform/text/network.h"

#include <random>

using namespace listreports;

namespace {

constexpr qint64 kFirstPerson = 1830000000001;
constexpr qint64 kFirstRow = 1830000100001;
const int kPeople = kMaxBoundPeople + 60;

class PassesByPersonSuite : public WeekSuite {
protected:
    // Every generated person a few passes over the week (distinct seconds), some of them other
    // events, at the four controllers; the archive repeats part of them and adds its own.
    static void SetUpTestSuite()
    {
        WeekSuite::SetUpTestSuite();
        vessar::db::Session db;
        db.open(s_dbs->mainParams());
        std::mt19937 random(69);
        const QString controllers[] = {kCtrlA, kCtrlB, kCtrlC, kCtrlGone};
        const QString insert = QStringLiteral("INSERT INTO %1 (ID, DT, DVS, EVN, EVNH, UID, IDH, USR, EKEY, EKEYH) VALUES "
                                              "(:id, :dt, :dvs, :evn, :evnh, :uid, 0, :usr, 1, '')");
        db.begin();
        qint64 row = kFirstRow;
        for (int p = 0; p < kPeople; ++p) {
            const qint64 usr = kFirstPerson + p;
            const int passes = int(random() % 9);
            QSet<qint64> seconds;
            for (int i = 0; i < passes; ++i) {
                // From the Sunday before the week to the Monday after it, so the bounds cut stays.
                qint64 s = 0;
                do
                    s = qint64(random() % (9 * 86400));
                while (seconds.contains(s));
                seconds.insert(s);
                const QDateTime dt = QDateTime(kMonday.addDays(-1), QTime(0, 0)).addSecs(s);
                const int kind = int(random() % 10);
                const vessar::db::Params params{{"id", row++},
                                                {"dt", dt},
                                                {"dvs", controllers[random() % 4]},
                                                {"evn", kind < 4 ? 3 : kind < 8 ? 5 : 7},
                                                {"evnh", kind == 9 ? 1 : 0},
                                                {"uid", QStringLiteral("%1").arg(random() % 5, 12, 10, QLatin1Char('0'))},
                                                {"usr", usr}};
                const int where = int(random() % 4); // 0: the archive only, 1: both, else the journal
                if (where != 0)
                    db.exec(insert.arg(QStringLiteral("FB_EVN")), params);
                if (where <= 1)
                    db.exec(insert.arg(kArchive), params);
            }
        }
        db.commit();
        db.close();
    }

    static ReportSelection generated(int people, bool archive)
    {
        ReportSelection s = WeekSelection();
        s.people.clear();
        // In an order of their own, with the week's people among them and one person twice.
        for (int p = people - 1; p >= 0; --p) {
            QStringList cells(PeopleColumnCount);
            cells[PeopleId] = QString::number(kFirstPerson + p);
            cells[PeopleTabNumber] = QString::number(p);
            cells[PeopleSurname] = QStringLiteral("Сгенерированный");
            s.people << ReportPerson{cells, int(s.people.size()) + 1};
        }
        for (const ReportPerson& p : WeekSelection().people)
            s.people << ReportPerson{p.cells, int(s.people.size()) + 1};
        s.people << ReportPerson{s.people.first().cells, int(s.people.size()) + 1};
        s.peopleRows = int(s.people.size());
        s.options.useArchive = archive;
        return s;
    }
};

QStringList texts(const QVector<PassRow>& passes)
{
    QStringList out;
    for (const PassRow& p : passes)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(p.dt.toString(Qt::ISODateWithMs))
                   .arg(p.evn)
                   .arg(p.evnh)
                   .arg(p.uid, p.dvs, p.controllerName)
                   .arg(p.vor);
    return out;
}

// The latest pass of one person by its own statement: the first row, latest first.
std::optional<vessar::db::Row> latestOfOne(vessar::db::Session& db, const ReportSelection& s, qint64 person)
{
    ReportSelection whenever = s;
    whenever.start = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    whenever.end = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
    PassQuery q;
    q.columns = QStringLiteral("a.dt,a.evn,a.dvs,c.name,c.id,c.vor");
    q.events = QStringLiteral("a.evnh=0 and (a.evn=3 or a.evn=5)");
    q.orderBy = QStringLiteral("a.dt DESC, a.evn DESC");
    PassStatement st = BuildPassStatement(q, whenever, {});
    st.setPerson(person);
    std::optional<vessar::db::Row> out;
    ReadJournalRows(db, st, [&](const vessar::db::Row& row) {
        out = row;
        return false;
    });
    return out;
}

} // namespace

TEST_F(PassesByPersonSuite, OneStatementReadsWhatEachPersonsOwnReads)
{
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    QStringList manyControllers = WeekSelection().controllerIds;
    for (int i = 0; manyControllers.size() <= kMaxBoundControllers; ++i)
        manyControllers << QStringLiteral("%1").arg(i + 1, 12, 16, QLatin1Char('0'));
    const struct {
        const char* what;
        int people;
        bool archive;
        QStringList controllers;
    } cases[] = {
        {"everybody read, the others dropped", kPeople, false, {}},
        {"everybody read, with the archive", kPeople, true, {}},
        {"the people bound", 40, false, {kCtrlA, kCtrlB, kCtrlGone}},
        {"the people bound, with the archive", 40, true, {kCtrlC, kCtrlB}},
        {"the controllers filtered while reading", 40, true, manyControllers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReportSelection s = generated(c.people, c.archive);
        if (!c.controllers.isEmpty())
            s.controllerIds = c.controllers;
        const QStringList tables = c.archive ? vessar::session::ReadArchiveTables(db) : QStringList();
        ASSERT_EQ(tables.isEmpty(), !c.archive);
        const PassesByPerson all = ReadPassesByPerson(db, s, tables);
        PassStatement one = BuildPassStatement(PassQuery{}, s, tables);
        int withPasses = 0;
        for (const ReportPerson& p : s.people) {
            one.setPerson(p.id());
            const QVector<PassRow> own = ReadPasses(db, one);
            withPasses += own.isEmpty() ? 0 : 1;
            ASSERT_EQ(texts(all.value(p.id())), texts(own)) << p.id();
        }
        EXPECT_GT(withPasses, c.people / 2);

        // "Кто внутри": each person's latest pass as the person's own statement finds it.
        QList<QStringList> expected;
        for (const ReportPerson& p : s.people) {
            const std::optional<vessar::db::Row> latest = latestOfOne(db, s, p.id());
            if (!latest)
                continue;
            const int vor = latest->value(5).isNull() ? 0 : latest->value(5).toInt();
            if (!PassIsEntry(latest->value(1).toInt(), vor))
                continue;
            QString controller = latest->value(3).toString();
            if (controller.isEmpty() && !latest->value(4).isNull())
                controller = vessar::text::FormatMac(latest->value(4).toString().trimmed());
            expected << QStringList{p.tabNumber(), p.fullName(), latest->value(0).toDateTime().toString("dd.MM.yyyy H:mm:ss"),
                                    controller};
        }
        EXPECT_GT(expected.size(), 10);
        EXPECT_EQ(GridRows(RunBuilder(BuildWhoIsInside, s).list), expected);
    }
}
