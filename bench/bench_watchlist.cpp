// The people grid of "Уведомления" on a register of 100 000 people: FillNotifyPeopleGrid (count,
// rows, guest colours) beside the raw SQL of the same count and select fetched to the end through
// the same database layer, and a search over the grid beside a plain loop over the same cells.
// Medians of the runs.
//
//   bench_watchlist [runs] [--small]   (default 5; needs the local Firebird server)
#include "bench.h"
#include "integration/ui/watchlistpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vessar::integration;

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
  WHILE (n < 400) DO BEGIN
    INSERT INTO fb_pod (id, parent, name, sname, color) VALUES (1960000000000 + :n, 1001, _UTF8 'Отдел ' || :n, 'O' || :n, '');
    n = n + 1;
  END
  n = 0;
  WHILE (n < %1) DO BEGIN
    INSERT INTO fb_usr (id, tabnum, fname, lname, sname, dolz, podr, dop1, dop2, guest)
      VALUES (1900000000000 + :n, LPAD(:n, 6, '0'),
        CASE MOD(:n, 5) WHEN 0 THEN _UTF8 'Иван' WHEN 1 THEN _UTF8 'Пётр' WHEN 2 THEN _UTF8 'Анна'
          WHEN 3 THEN _UTF8 'Олег' ELSE _UTF8 'Мария' END,
        _UTF8 'Фамилия ' || MOD(:n * 31, 9973), _UTF8 'Петрович', 1950000000000 + MOD(:n * 17, 300),
        1960000000000 + MOD(:n * 13, 400), 'D' || MOD(:n, 97), 'E' || MOD(:n, 13),
        CASE WHEN MOD(:n, 20) = 0 THEN 1 ELSE 0 END);
    n = n + 1;
  END
END^
SET TERM ; ^
)SQL")
        .arg(kPeople);
}

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

qint64 timed(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = std::max(1, bench::intArg(argc, argv, 0, bench::sized(5, 2)));
    std::printf("preparing a register of %d people ...\n", kPeople);
    std::fflush(stdout);
    testsupport::TestDatabases dbs(false, registerSql());
    QTemporaryDir settings;
    testsupport::UseTestSession(dbs, settings.path());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    vessar::ui::MessageScript script;
    auto& db = vessar::session::pFIBDatabase1();

    WatchListPanel panel;
    panel.resize(1400, 900);
    panel.show();
    QApplication::processEvents();

    // The raw SQL of the fill: the count and the select fetched to the end.
    auto rawFill = [&] {
        db.scalar(QStringLiteral("SELECT count(a.id) FROM fb_usr a"));
        int rows = 0;
        db.queryEach(QStringLiteral("SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,a.dop3,"
                                    "a.dop4,a.guest FROM fb_usr a left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  "
                                    "on (a.podr=c.id) ORDER BY a.tabnum"),
                     {}, [&](const vessar::db::Row&) { return ++rows > 0; });
    };
    rawFill(); // warm the cache for both sides
    std::vector<qint64> fill, raw, search, searchRaw;
    for (int i = 0; i < runs; ++i) {
        fill.push_back(timed([&] {
            panel.FillNotifyPeopleGrid();
            QApplication::processEvents();
        }));
        raw.push_back(timed(rawFill));
        // A search for a text near the end of the list (the whole grid is walked), beside a plain
        // loop over the same cells in the same order, the first side alternating.
        panel.searchEdit->setText(QStringLiteral("099999"));
        const auto ours = [&] { panel.onSearch(vessar::people::GridSearchKind::First); };
        const auto plain = [&] {
            vessar::ui::StringGrid* g = panel.peopleGrid;
            const QList<int> cols = g->VisibleColumns();
            const QString text = QStringLiteral("099999");
            bool hit = false;
            for (int row = 1; row < g->RowCount() && !hit; ++row)
                if (!g->isRowHidden(row - 1))
                    for (int col : cols)
                        if (g->Cells(col, row).contains(text, Qt::CaseInsensitive)) {
                            hit = true;
                            break;
                        }
            if (!hit)
                std::printf("the plain loop found nothing\n");
        };
        if (i % 2 == 0) {
            search.push_back(timed(ours));
            searchRaw.push_back(timed(plain));
        } else {
            searchRaw.push_back(timed(plain));
            search.push_back(timed(ours));
        }
    }
    const qint64 f = median(fill), r = median(raw), s = median(search), sr = median(searchRaw);
    std::printf("rows in the grid: %d, runs: %d (medians)\n", panel.peopleGrid->DataRowCount(), runs);
    std::printf("%-40s %6lld ms   raw SQL %6lld ms\n", "FillNotifyPeopleGrid", static_cast<long long>(f), static_cast<long long>(r));
    std::printf("%-40s / raw SQL: %.2fx\n", "FillNotifyPeopleGrid", r > 0 ? double(f) / double(r) : 0.0);
    std::printf("%-40s %6lld ms   plain loop %6lld ms\n", "search (whole grid)", static_cast<long long>(s), static_cast<long long>(sr));
    std::printf("%-40s / raw SQL: %.2fx\n", "search (whole grid)", sr > 0 ? double(s) / double(sr) : 0.0);
    bench::figure("FillNotifyPeopleGrid", f, r);
    bench::figure("search (whole grid)", s, sr, 1.3);
    return 0;
}
