// The users table on a register of 100 000 people (300 positions, 400 departments in three
// levels, 100 000 keys, guests, property values): the time of each operator action from the call
// to the painted grid, beside the table's own narrow statements for the same page (the count and
// the page, or the list number or first match, the count and the page) on the main connection.
// Nothing read ahead before the action serves it (those pages are dropped before the clock
// starts); the pages the action reads ahead are drained before the raw side runs, and the time
// to the end of them is shown too. Ours and raw alternate which goes first; medians of 10 turns.
// After the first turn the rows the grid shows must equal the raw page's at the same list numbers.
// Each action also prints the longest time the window's event loop stood still ("longest stall").
//
//   bench_people_table [runs]     (default 10; needs the local Firebird server)
#include "bench.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "people/userspagereader.h"
#include "people/userfilters.h"
#include "people/usersortlist.h"
#include "people/userstablequeries.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"
#include "support/stallmeter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace vessar::people;

namespace {

const int kPeople = bench::sized(100000, 300);

QString registerSql()
{
    return QStringLiteral(R"SQL(
SET TERM ^ ;
EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN
  WHILE (n < 300) DO BEGIN
    INSERT INTO fb_dol (id, name) VALUES (1950000000000 + :n, _UTF8 'Должность ' || LPAD(:n, 3, '0'));
    n = n + 1;
  END
  n = 0;
  WHILE (n < 10) DO BEGIN
    INSERT INTO fb_pod (id, parent, name, sname, color) VALUES (1960000000000 + :n, 1001, _UTF8 'Отдел ' || :n, 'O' || :n, '');
    n = n + 1;
  END
  n = 0;
  WHILE (n < 40) DO BEGIN
    INSERT INTO fb_pod (id, parent, name, sname, color)
      VALUES (1960000001000 + :n, 1960000000000 + MOD(:n, 10), _UTF8 'Сектор ' || :n, 'S' || :n, '');
    n = n + 1;
  END
  n = 0;
  WHILE (n < 350) DO BEGIN
    INSERT INTO fb_pod (id, parent, name, sname, color)
      VALUES (1960000002000 + :n, 1960000001000 + MOD(:n, 40), _UTF8 'Группа ' || :n, 'G' || :n, '');
    n = n + 1;
  END
  n = 0;
  WHILE (n < %1) DO BEGIN
    INSERT INTO fb_usr (id, tabnum, fname, lname, sname, dolz, podr, dop1, dop2, guest, balance)
      VALUES (1900000000000 + :n, LPAD(:n, 6, '0'),
        CASE MOD(:n, 5) WHEN 0 THEN _UTF8 'Иван' WHEN 1 THEN _UTF8 'Пётр' WHEN 2 THEN _UTF8 'Анна'
          WHEN 3 THEN _UTF8 'Олег' ELSE _UTF8 'Мария' END,
        CASE MOD(:n * 7919, 12) WHEN 0 THEN _UTF8 'Иванов' WHEN 1 THEN _UTF8 'Петров' WHEN 2 THEN _UTF8 'Сидоров'
          WHEN 3 THEN _UTF8 'Кузнецов' WHEN 4 THEN _UTF8 'Смирнов' WHEN 5 THEN _UTF8 'Попов'
          WHEN 6 THEN _UTF8 'Соколов' WHEN 7 THEN _UTF8 'Лебедев' WHEN 8 THEN _UTF8 'Новиков'
          WHEN 9 THEN _UTF8 'Морозов' WHEN 10 THEN _UTF8 'Волков' ELSE _UTF8 'Ёлкин' END || ' ' || MOD(:n * 31, 9973),
        _UTF8 'Петрович', 1950000000000 + MOD(:n * 17, 300),
        CASE WHEN MOD(:n, 50) = 0 THEN 0 ELSE 1960000002000 + MOD(:n * 13, 350) END,
        'D' || MOD(:n, 97), 'E' || MOD(:n, 13), CASE WHEN MOD(:n, 20) = 0 THEN 1 ELSE 0 END, MOD(:n, 500));
    INSERT INTO fb_key (id, guid, gdate) VALUES (5000000 + :n, 1900000000000 + :n, CURRENT_DATE);
    n = n + 1;
  END
END^
SET TERM ; ^
)SQL")
        .arg(kPeople);
}

// The page the raw side read last: its first list number and its rows, for the check against
// the grid.
struct RawPage {
    int first = 0;
    QVector<QStringList> rows;
};
RawPage lastRawPage;

// The raw side: the table's own narrow statements (userstablequeries.h) on the main connection,
// with nothing read ahead: the count and the page of 100 rows from `first` (-1: the last page).
void rawPage(vessar::db::Session& db, const UserFilters& f, const QString& limit, const UserSortList& sort, int first)
{
    const SqlConditions cond = BuildUserConditions(f, limit);
    const int total = CountUsers(db, cond);
    // A page past the end (the positions are the full register's; the small one is shorter) is
    // the last page, as the table shows it.
    if (first < 0 || first > total - 99)
        first = std::max(1, total - 99);
    lastRawPage = {first, LoadUsersPage(db, cond, sort, first, first + 99)};
}

// The rows the grid shows (its page, list numbers from the window's first row) that the raw page
// holds too, as texts of the grid's cells and of the raw row's; the two lists must be equal.
void requireSameRows(const char* what, UsersTable* t)
{
    QStringList ours, raw;
    const int firstRow = t->window().firstRow();
    for (int r = 1; r <= t->grid()->DataRowCount(); ++r) {
        const int at = firstRow + r - 1 - lastRawPage.first;
        if (at < 0 || at >= lastRawPage.rows.size())
            continue;
        const QStringList& plain = lastRawPage.rows[at];
        QStringList cells;
        for (int c = 0; c < plain.size(); ++c)
            cells << t->grid()->Cells(c, r);
        ours << QString::number(firstRow + r - 1) + QLatin1Char(' ') + cells.join(QLatin1Char('|'));
        raw << QString::number(firstRow + r - 1) + QLatin1Char(' ') + plain.join(QLatin1Char('|'));
    }
    if (ours.isEmpty() && (t->grid()->DataRowCount() > 0 || !lastRawPage.rows.isEmpty())) {
        std::fprintf(stderr, "%s: the grid's page (from row %d, %d rows) and the raw page (from row %d, %lld rows) do not overlap\n",
                     what, firstRow, t->grid()->DataRowCount(), lastRawPage.first, static_cast<long long>(lastRawPage.rows.size()));
        std::exit(1);
    }
    bench::requireSame(what, ours, raw);
}

// The list number of a person, then the page that shows him as the last visible row.
void rawJump(vessar::db::Session& db, const UserSortList& sort, qint64 id, int visible)
{
    const int n = UserListNumber(db, BuildUserConditions(UserFilters(), {}), sort, id);
    rawPage(db, UserFilters(), {}, sort, std::max(1, n - visible + 1));
}

// The first match of a text in the surname column, then its page.
void rawFirstMatch(vessar::db::Session& db, const UserSortList& sort, const QString& text, int visible)
{
    const UserMatchWalk walk = FindUserMatches(db, BuildUserConditions(UserFilters(), {}), sort, ColSurname, text, 0);
    rawPage(db, UserFilters(), {}, sort, std::max(1, (walk.first ? walk.first->number : 1) - visible + 1));
}

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int runs = std::max(1, bench::intArg(argc, argv, 0, bench::sized(10, 2)));
    runs += runs % 2; // each side goes first in half of the turns
    std::printf("preparing a register of %d people ...\n", kPeople);
    std::fflush(stdout);
    testsupport::TestDatabases dbs(false, registerSql());
    QTemporaryDir settings;
    testsupport::UseTestSession(dbs, settings.path());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    vessar::ui::MessageScript script; // no box may stop the bench
    auto& db = vessar::session::pFIBDatabase1();

    UsersSectionPanel panel;
    panel.resize(1400, 900);
    panel.show();
    QApplication::processEvents();
    UsersTable* t = panel.table();
    const int v = t->visibleRows();
    const QString deptLimit = QStringLiteral("1960000000003,1960000001003,1960000001013,1960000001023,1960000001033");

    struct Action {
        const char* name;
        std::function<void()> setup;
        std::function<void()> act;
        std::function<void()> raw;
        bool paging = false; // a move whose stall has its target
    };
    auto painted = [&] { panel.repaint(); };
    const UserSortList bySurname(QStringLiteral("12"));
    const UserFilters none;
    const std::vector<Action> actions = {
        {"section open to first page painted", [] {}, [&] { panel.OpenSection(); painted(); },
         [&] { rawPage(db, none, {}, bySurname, 1); }},
        {"slide down (onto row 100)", [&] { panel.OpenSection(); }, [&] { t->grid()->SetRow(100); painted(); },
         [&] { rawPage(db, none, {}, bySurname, 100 - v + 1); }, true},
        {"slide up (onto row 1 at 50 000)", [&] { panel.OpenSection(); t->onScrollReleased(50000); },
         [&] { t->grid()->SetRow(1); painted(); },
         [&] { rawPage(db, none, {}, bySurname, std::max(1, 49980 + v - 100)); }, true},
        {"End", [&] { panel.OpenSection(); }, [&] { t->onEnd(); painted(); },
         [&] { rawPage(db, none, {}, bySurname, -1); }, true},
        {"scroll bar released at 50 000", [&] { panel.OpenSection(); }, [&] { t->onScrollReleased(50000); painted(); },
         [&] { rawPage(db, none, {}, bySurname, 49980); }},
        {"sort by position", [&] { panel.OpenSection(); }, [&] { t->sortBy(5, false); painted(); },
         [&] { rawPage(db, none, {}, UserSortList(QStringLiteral("15")), 1); }},
        {"then Shift + surname", [&] { panel.OpenSection(); t->sortList().setText(QStringLiteral("15")); },
         [&] { t->sortBy(2, true); painted(); },
         [&] { rawPage(db, none, {}, UserSortList(QStringLiteral("15\n12")), 1); }},
        {"surname pattern and department limit",
         [&] {
             panel.OpenSection();
             vessar::session::state().workstation().DepartmentFilter = deptLimit;
             t->filters().setPattern(SurnameSlot, QStringLiteral("ИВАН%"));
             panel.setFilterOn(true);
         },
         [&] { t->loadFirstPage(); painted(); },
         [&] {
             UserFilters f;
             f.on = true;
             f.setPattern(SurnameSlot, QStringLiteral("ИВАН%"));
             rawPage(db, f, deptLimit, bySurname, 1);
         }},
        {"jump by id (person 60 000)",
         [&] {
             vessar::session::state().workstation().DepartmentFilter.clear();
             panel.OpenSection();
         },
         [&] { t->jumpTo(QStringLiteral("1900000060000")); painted(); },
         [&] { rawJump(db, bySurname, 1900000060000LL, v); }},
        {"next match (\"Морозов 5\")", [&] { panel.OpenSection(); },
         [&] { t->findNext(QStringLiteral("Морозов 5"), 2); painted(); },
         [&] { rawFirstMatch(db, bySurname, QStringLiteral("Морозов 5"), v); }},
    };

    std::printf("visible rows: %d, runs per action: %d (medians)\n", v, runs);
    testsupport::StallMeter stall;
    auto drainReadAheads = [&] {
        while (t->pagesAhead()->reading() > 0) {
            QThread::msleep(2);
            QApplication::processEvents();
        }
    };
    for (const Action& a : actions) {
        std::vector<qint64> ours, withAhead, raw, stalls;
        auto runOurs = [&] {
            a.setup();
            QApplication::processEvents();
            drainReadAheads();
            // The pages read ahead during the setup are dropped: the action reads what it shows.
            t->pagesAhead()->clear();
            QElapsedTimer clock;
            clock.start();
            stalls.push_back(stall.measure(a.act));
            ours.push_back(clock.elapsed());
            // The pages the action reads ahead are done before anything else reads.
            drainReadAheads();
            withAhead.push_back(clock.elapsed());
        };
        auto runRaw = [&] {
            QElapsedTimer clock;
            clock.start();
            a.raw();
            raw.push_back(clock.elapsed());
        };
        // The side that goes first alternates from turn to turn. After the first turn (ours, then
        // the raw side) the rows the grid shows must be the raw page's.
        for (int i = 0; i < runs; ++i) {
            if (i % 2 == 0) {
                runOurs();
                runRaw();
                if (i == 0)
                    requireSameRows(a.name, t);
            } else {
                runRaw();
                runOurs();
            }
        }
        const qint64 o = median(ours);
        const qint64 r = median(raw);
        const qint64 st = median(stalls);
        std::printf("%-40s %6lld ms   raw SQL %6lld ms   with its read-aheads %6lld ms   longest stall: %lld ms\n", a.name,
                    static_cast<long long>(o), static_cast<long long>(r), static_cast<long long>(median(withAhead)),
                    static_cast<long long>(st));
        std::printf("%-40s / raw SQL: %.2fx\n", a.name, r > 0 ? double(o) / double(r) : 0.0);
        bench::figure(a.name, o, r, 1.3);
        bench::figure((std::string(a.name) + ", with its read-aheads").c_str(), median(withAhead), r, 0);
        if (a.paging)
            bench::figureWithin((std::string(a.name) + ", longest stall").c_str(), st, r, 100);
        std::fflush(stdout);
    }
    if (!script.records().empty())
        std::printf("messages shown: %s\n", qPrintable(script.texts().join(QStringLiteral(" | "))));
    vessar::session::CloseMainConnections();
    return 0;
}
