// The documents grid of "Документы отклонений" on 50 000 documents of 2 000 people in 40
// departments: FillDeviationDocs for everyone and under a department limit of 5 departments,
// beside the raw SQL of the same statement fetched to the end through the same database layer;
// then a search and a filter over the full grid, each beside a plain loop over the same cells.
// Medians of the runs, the first side alternating.
//
//   bench_deviation_docs [--small] [runs]   (default 5 runs; --small or VESSAR_BENCH_SMALL=1: a
//                                            few hundred documents; needs the local Firebird server)
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfilter.h"
#include "reports/deviationdocstore.h"
#include "reports/ui/deviationdocspanel.h"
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
#include <cstring>
#include <functional>
#include <vector>

using namespace vessar::reports;

namespace {

constexpr int kDepartments = 40;

QString registerSql(int documents, int people)
{
    return QStringLiteral(R"SQL(
SET TERM ^ ;
EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN
  WHILE (n < %3) DO BEGIN
    INSERT INTO fb_pod (id, parent, name, sname, color) VALUES (1960000000000 + :n, 1001, _UTF8 'Отдел ' || :n, 'O' || :n, '');
    n = n + 1;
  END
  INSERT INTO fb_dot (id, name, st, flag1) VALUES (1970000000000, _UTF8 'Больничный', _UTF8 'Б', 0);
  INSERT INTO fb_dot (id, name, st, flag1) VALUES (1970000000001, _UTF8 'Отпуск', _UTF8 'ОТ', 0);
  INSERT INTO fb_dot (id, name, st, flag1) VALUES (1970000000002, _UTF8 'Командировка', _UTF8 'К', 1);
  n = 0;
  WHILE (n < %2) DO BEGIN
    INSERT INTO fb_usr (id, tabnum, fname, lname, sname, podr, guest)
      VALUES (1900000000000 + :n, LPAD(:n, 6, '0'),
        CASE MOD(:n, 5) WHEN 0 THEN _UTF8 'Иван' WHEN 1 THEN _UTF8 'Пётр' WHEN 2 THEN _UTF8 'Анна'
          WHEN 3 THEN _UTF8 'Олег' ELSE _UTF8 'Мария' END,
        _UTF8 'Фамилия ' || :n, _UTF8 'Петрович', 1960000000000 + MOD(:n, %3), 0);
    n = n + 1;
  END
  n = 0;
  WHILE (n < %1) DO BEGIN
    INSERT INTO fb_do (id, dnum, dcdate, dauthor, dtype, dusr, dusrs, dcom, ddop, dd1, dd2, ddays, dact, flag1)
      VALUES (1980000000000 + :n, _UTF8 'Д-' || :n, TIMESTAMP '2025-01-01 09:00:00' + MOD(:n, 700), 'admin',
        1970000000000 + MOD(:n, 3), 1900000000000 + MOD(:n * 7, %2), _UTF8 'Сотрудник', _UTF8 'Комментарий ' || MOD(:n, 50),
        _UTF8 'доп', DATE '2025-01-01' + MOD(:n * 13, 700), DATE '2025-01-01' + MOD(:n * 13, 700) + MOD(:n, 5),
        MOD(:n, 5) + 1, CASE WHEN MOD(:n, 10) = 0 THEN 0 ELSE 1 END, MOD(:n, 4) * 60);
    n = n + 1;
  END
END^
SET TERM ; ^
)SQL")
        .arg(documents)
        .arg(people)
        .arg(kDepartments);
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

void print(const char* what, qint64 ours, qint64 raw)
{
    std::printf("%-44s %6lld ms   raw SQL %6lld ms\n", what, static_cast<long long>(ours), static_cast<long long>(raw));
    std::printf("%-44s / raw SQL: %.2fx\n", what, raw > 0 ? double(ours) / double(raw) : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bool small = qEnvironmentVariableIntValue("VESSAR_BENCH_SMALL") == 1;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0)
            small = true;
        else
            runs = std::max(1, atoi(argv[i]));
    }
    const int documents = small ? 300 : 50000;
    const int people = small ? 60 : 2000;
    std::printf("preparing %d documents of %d people in %d departments ...\n", documents, people, kDepartments);
    std::fflush(stdout);
    testsupport::TestDatabases dbs(false, registerSql(documents, people));
    QTemporaryDir settings;
    testsupport::UseTestSession(dbs, settings.path());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    vessar::ui::MessageScript script;
    auto& db = vessar::session::pFIBDatabase1();

    DeviationDocsPanel panel;
    panel.resize(1400, 900);
    panel.show();
    QApplication::processEvents();

    QStringList five;
    for (int d = 0; d < 5; ++d)
        five << QString::number(1960000000000LL + d * 7);
    const QString limit = five.join(QLatin1Char(','));

    // The raw SQL of the fill: the same statement with the same parameters, fetched to the end.
    const auto rawFill = [&](const QString& filter) {
        const DeviationDocsQuery q = DeviationDocsListQuery(filter);
        int rows = 0;
        db.queryEach(q.sql, q.params, [&](const vessar::db::Row&) { return ++rows > 0; });
    };
    const auto fill = [&](const QString& filter) {
        vessar::session::state().workstation().DepartmentFilter = filter;
        panel.FillDeviationDocs();
        QApplication::processEvents();
    };
    rawFill({}); // warm the cache for both sides
    std::vector<qint64> all, allRaw, limited, limitedRaw, search, searchRaw, filter, filterRaw;
    int limitedRows = 0;
    for (int i = 0; i < runs; ++i) {
        // The server's load varies: each pair runs in both orders over the runs.
        const bool rawFirst = i % 2 == 1;
        if (rawFirst)
            limitedRaw.push_back(timed([&] { rawFill(limit); }));
        limited.push_back(timed([&] { fill(limit); }));
        limitedRows = panel.grid->DataRowCount();
        if (!rawFirst)
            limitedRaw.push_back(timed([&] { rawFill(limit); }));
        if (rawFirst)
            allRaw.push_back(timed([&] { rawFill({}); }));
        all.push_back(timed([&] { fill({}); }));
        if (!rawFirst)
            allRaw.push_back(timed([&] { rawFill({}); }));
        // A search for a text in no cell: the whole grid is walked; beside it a plain loop over the
        // same cells in the same order.
        panel.searchEdit->setText(QStringLiteral("нет такого текста"));
        const auto plainSearch = [&] {
            const QList<int> cols = panel.grid->VisibleColumns();
            const QString text = QStringLiteral("нет такого текста");
            int hits = 0;
            for (int row = 1; row < panel.grid->RowCount(); ++row)
                if (!panel.grid->isRowHidden(row - 1))
                    for (int col : cols)
                        hits += panel.grid->Cells(col, row).contains(text, Qt::CaseInsensitive) ? 1 : 0;
            if (hits)
                std::printf("unexpected hits: %d\n", hits);
        };
        const auto ourSearch = [&] { panel.search(DeviationDocsPanel::SearchKind::First); };
        // A filter on the surname column over the whole grid, switched on and off; beside it a
        // plain loop hiding and showing the same rows.
        auto* f = vessar::ui::GridFilter::of(panel.grid);
        f->clearConditions();
        f->addCondition(DocSurname, QStringLiteral("Фамилия 1*"));
        const auto ourFilter = [&] {
            f->setActive(true);
            QApplication::processEvents();
            f->setActive(false);
            QApplication::processEvents();
        };
        const auto plainFilter = [&] {
            vessar::ui::StringGrid* g = panel.grid;
            const QString prefix = QStringLiteral("Фамилия 1");
            g->BeginUpdate();
            for (int row = 1; row < g->RowCount(); ++row)
                if (!g->Cells(DocSurname, row).startsWith(prefix, Qt::CaseInsensitive))
                    g->setRowHidden(row - 1, true);
            g->EndUpdate();
            QApplication::processEvents();
            g->BeginUpdate();
            for (int row = 1; row < g->RowCount(); ++row)
                if (g->isRowHidden(row - 1))
                    g->setRowHidden(row - 1, false);
            g->EndUpdate();
            QApplication::processEvents();
        };
        // The grid was just refilled: one untimed walk first, so that neither side pays for the
        // first reading of the new cells (over an odd number of runs our side goes first once
        // more often than the plain loop).
        plainSearch();
        if (rawFirst) {
            searchRaw.push_back(timed(plainSearch));
            search.push_back(timed(ourSearch));
            filterRaw.push_back(timed(plainFilter));
            filter.push_back(timed(ourFilter));
        } else {
            search.push_back(timed(ourSearch));
            searchRaw.push_back(timed(plainSearch));
            filter.push_back(timed(ourFilter));
            filterRaw.push_back(timed(plainFilter));
        }
    }
    std::printf("documents listed: %d for everyone, %d under 5 departments; runs: %d (medians)\n",
                panel.grid->DataRowCount(), limitedRows, runs);
    const qint64 rawAll = median(allRaw);
    print("FillDeviationDocs (everyone)", median(all), rawAll);
    print("FillDeviationDocs (5 departments)", median(limited), median(limitedRaw));
    print("search (whole grid, no hit)", median(search), median(searchRaw));
    print("filter on and off (whole grid)", median(filter), median(filterRaw));
    return 0;
}
