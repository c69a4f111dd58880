// The people grid of "Уведомления" on a register of 100 000 people: FillNotifyPeopleGrid (count,
// rows, guest colours) beside the raw SQL of the same count and select fetched to the end through
// the same database layer, and a search over the grid beside a plain loop over the same cells.
// Both sides must give the same people and find the same row; then in turns with the first side
// alternating, the medians.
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

    // The raw SQL of the fill: the count and the select fetched to the end, the ids kept.
    QStringList rawIds;
    auto rawFill = [&] {
        rawIds.clear();
        db.scalar(QStringLiteral("SELECT count(a.id) FROM fb_usr a"));
        db.queryEach(QStringLiteral("SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,a.dop3,"
                                    "a.dop4,a.guest FROM fb_usr a left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  "
                                    "on (a.podr=c.id) ORDER BY a.tabnum"),
                     {}, [&](const vessar::db::Row& r) {
                         rawIds << r.value(0).toString();
                         return true;
                     });
    };
    const auto fill = [&] {
        panel.FillNotifyPeopleGrid();
        QApplication::processEvents();
    };
    rawFill(); // warm the cache for both sides
    fill();
    {
        QStringList gridIds;
        for (int row = 1; row <= panel.peopleGrid->DataRowCount(); ++row)
            gridIds << panel.peopleGrid->Cells(0, row);
        bench::requireSame("FillNotifyPeopleGrid: the people in the grid", gridIds, rawIds);
    }
    const bench::Pair filled = bench::medianInTurns(runs, fill, rawFill);

    // A search for the text of the list's last row (the whole grid is walked), beside a plain
    // loop over the same cells in the same order; both must stop on the same row.
    const QString text = QStringLiteral("%1").arg(kPeople - 1, 6, 10, QLatin1Char('0')); // the last person's number
    int plainRow = 0;
    panel.searchEdit->setText(text);
    const auto ours = [&] { panel.onSearch(vessar::people::GridSearchKind::First); };
    const auto plain = [&] {
        vessar::ui::StringGrid* g = panel.peopleGrid;
        const QList<int> cols = g->VisibleColumns();
        plainRow = 0;
        for (int row = 1; row < g->RowCount() && !plainRow; ++row)
            if (!g->isRowHidden(row - 1))
                for (int col : cols)
                    if (g->Cells(col, row).contains(text, Qt::CaseInsensitive)) {
                        plainRow = row;
                        break;
                    }
    };
    ours();
    plain();
    bench::requireSame("search (whole grid): the row found", QStringList{panel.peopleGrid->Cells(0, panel.peopleGrid->Row())},
                       QStringList{plainRow ? panel.peopleGrid->Cells(0, plainRow) : QStringLiteral("(nothing found)")});
    const bench::Pair searched = bench::medianInTurns(runs, ours, plain);
    std::printf("rows in the grid: %d, turns: %d a side (medians)\n", panel.peopleGrid->DataRowCount(), runs + runs % 2);
    std::printf("%-40s %8.1f ms   raw SQL %8.1f ms\n", "FillNotifyPeopleGrid", filled.ours, filled.raw);
    std::printf("%-40s / raw SQL: %.2fx\n", "FillNotifyPeopleGrid", filled.raw > 0 ? filled.ours / filled.raw : 0.0);
    std::printf("%-40s %8.1f ms   plain loop %8.1f ms\n", "search (whole grid)", searched.ours, searched.raw);
    std::printf("%-40s / raw SQL: %.2fx\n", "search (whole grid)", searched.raw > 0 ? searched.ours / searched.raw : 0.0);
    bench::figure("FillNotifyPeopleGrid", filled.ours, filled.raw);
    bench::figure("search (whole grid)", searched.ours, searched.raw, 1.3);
    return 0;
}
