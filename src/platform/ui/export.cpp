/*
 * Writes tables to xlsx files. The grid exports first take a GridCopy and work from that, while
 * plain rows are passed on directly; both end in writeXlsx, which fetches texts through callbacks
 * and stores numbers and dates as typed cells where the column's kind asks for it and the text can
 * be read. Row 0 is the heading row throughout. The background export copies the grid before its
 * job starts, so the worker never touches the widget. A build without VESSAR_HAVE_XLSXWRITER
 * reports failure instead of writing.
 */
#include "platform/ui/export.h"

#include "platform/dialogs/messages.h"
#include "platform/text/texts.h"
#include "platform/ui/filejob.h"
#include "platform/ui/grid.h"
#include "platform/xlsx/workbookwriter.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace vessar::ui {

namespace {
QString failure(const QString& fileName, const QString& why)
{
    return QStringLiteral("Не удалось сохранить таблицу в файл \"%1\".\n%2").arg(QFileInfo(fileName).fileName(), why);
}
} // namespace

// Reads a number as people write it: "1 234,50" gives 1234.5. No value means the caller should
// treat the text as text.
std::optional<double> XlsxNumberOf(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0)); // thousands separated by blanks
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')))
            return std::nullopt; // no "inf", "nan" or exponents: what a register holds is plain decimals
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Tries the forms with a time first. Each format must match the whole text, so a bare date falls
// through to the last attempt and is returned as midnight with withTime false. On failure withTime
// is left untouched.
std::optional<QDateTime> XlsxDateOf(const QString& text, bool* withTime)
{
    const QString t = text.trimmed();
    for (const char* format : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy H:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy H:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid()) {
            if (withTime)
                *withTime = true;
            return dt;
        }
    }
    const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        return std::nullopt;
    if (withTime)
        *withTime = false;
    return QDateTime(d, QTime(0, 0));
}

namespace {
// The workbook of a table given by its size, cells and column widths.
bool writeXlsx(int rows, int columnCount, const std::function<QString(int col, int row)>& cell,
               const std::function<int(int col)>& width, const std::function<CellKind(int col)>& kind,
               const QString& fileName, QString* error, const RowProgress& progress,
               const QString& sheetTitle, int rowsPerSheet)
{
    QString why;
#ifdef VESSAR_HAVE_XLSXWRITER
    xlsx::Workbook book(fileName);
    xlsx::SheetTable sheet(book, sheetTitle, rowsPerSheet);
    lxw_format* bold = book.addFormat();
    lxw_format* dateFormat = book.addFormat();
    lxw_format* dateTimeFormat = book.addFormat();
    if (book.ok()) {
        format_set_bold(bold);
        format_set_num_format(dateFormat, "dd.mm.yyyy");
        format_set_num_format(dateTimeFormat, "dd.mm.yyyy hh:mm:ss");
    }
    // Narrower columns are widened to 20 pixels.
    for (int x = 0; x < columnCount; ++x)
        sheet.setColumnPixels(x, std::max(width(x), 20));

    sheet.beginHeadings(); // the title row opens every further sheet too
    for (int r = 0; r < rows && book.ok(); ++r) {
        if (r == 1)
            sheet.endHeadings();
        for (int x = 0; x < columnCount && book.ok(); ++x) {
            const QString text = cell(x, r);
            if (text.isEmpty())
                continue;
            // Headings stay text whatever the column's kind, so a heading "2024" over a number
            // column is not turned into a number.
            const CellKind k = r == 0 ? CellKind::Text : kind(x);
            if (k == CellKind::Number) {
                // A text that is no number, such as a dash, falls through to writeString below and
                // is kept as it stands; dates do the same.
                if (const auto v = XlsxNumberOf(text)) {
                    sheet.writeNumber(r, x, *v, nullptr);
                    continue;
                }
            } else if (k == CellKind::Date) {
                bool withTime = false;
                if (const auto dt = XlsxDateOf(text, &withTime)) {
                    const QDate d = dt->date();
                    const QTime t = dt->time();
                    sheet.writeDateTime(r, x, {d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())},
                                        withTime ? dateTimeFormat : dateFormat);
                    continue;
                }
            }
            sheet.writeString(r, x, text, r == 0 ? bold : nullptr);
        }
        // Asked after each data row, with its number starting at 1. A false answer marks the book
        // as failed, and the loop conditions then end the writing.
        if (r > 0 && progress && book.ok() && !progress(r))
            book.fail(QStringLiteral("Запись прервана."));
    }
    // Called after a failure too: its text alone decides the result, and empty means the file was
    // written.
    why = book.commit();
    if (why.isEmpty())
        return true;
#else
    Q_UNUSED(rows);
    Q_UNUSED(columnCount);
    Q_UNUSED(cell);
    Q_UNUSED(width);
    Q_UNUSED(kind);
    Q_UNUSED(progress);
    Q_UNUSED(sheetTitle);
    Q_UNUSED(rowsPerSheet);
    why = QStringLiteral("Сохранение в формате Excel недоступно в этой сборке программы.");
#endif
    // The caller may pass no error; then only the false result tells of the failure.
    if (error)
        *error = failure(fileName, why);
    return false;
}

} // namespace

// Rows keep the cells of every grid column, while columns lists the grid column numbers to export
// and widths runs parallel to it. With columns {0, 2}, sheet column 1 takes widths[1] and cell 2
// of each row.
GridCopy CopyGrid(const StringGrid& grid)
{
    GridCopy copy;
    copy.columns = grid.VisibleColumns();
    for (int c : copy.columns)
        copy.widths << grid.ColWidths(c);
    copy.rows.reserve(grid.RowCount());
    QStringList header;
    for (int c = 0; c < grid.ColCount(); ++c)
        header << grid.Cells(c, 0);
    copy.rows << header;
    for (int r = 1; r < grid.RowCount(); ++r)
        copy.rows << grid.RowCells(r);
    return copy;
}

bool ExportGridCopyToXlsx(const GridCopy& grid, const QString& fileName, QString* error, const RowProgress& progress,
                          const ColumnKinds& kinds, const QString& sheetTitle, int rowsPerSheet)
{
    // The sheet position x is translated to a grid column for cells and kinds, but widths is
    // indexed by x itself. A short row yields empty cells, and a column without a kind counts as
    // text.
    return writeXlsx(
        int(grid.rows.size()), int(grid.columns.size()), [&](int x, int r) { return grid.rows[r].value(grid.columns[x]); },
        [&](int x) { return grid.widths[x]; }, [&](int x) { return kinds.value(grid.columns[x], CellKind::Text); },
        fileName, error, progress, sheetTitle, rowsPerSheet);
}

bool ExportGridToXlsx(const StringGrid& grid, const QString& fileName, QString* error, const RowProgress& progress,
                      const ColumnKinds& kinds, const QString& sheetTitle, int rowsPerSheet)
{
    return ExportGridCopyToXlsx(CopyGrid(grid), fileName, error, progress, kinds, sheetTitle, rowsPerSheet);
}

// True means only that the job was started; the outcome comes later through ended. When it returns
// false because a job of this owner is still running, ended is not called.
bool ExportGridInBackground(QWidget* owner, const QString& what, const StringGrid& grid, const QString& fileName,
                            const ColumnKinds& kinds, const QString& sheetTitle,
                            const std::function<void(const QString& error)>& ended)
{
    if (FileJob::runningOf(owner)) {
        info(QStringLiteral("Сохранение таблицы в файл ещё не закончено. Дождитесь его окончания или нажмите \"Отмена\"."),
             owner);
        return false;
    }
    // Taken before the job starts, so later changes to the grid do not reach the file. The pointer
    // lets the work functor share the rows instead of duplicating them.
    auto copy = std::make_shared<GridCopy>(CopyGrid(grid));
    // Without the heading row, so the total agrees with the row numbers that progress reports.
    const int rows = int(copy->rows.size()) - 1;
    return FileJob::start(
               owner, what, QStringLiteral("Строка"), rows,
               [copy, fileName, kinds, sheetTitle](JobControl& control) mutable {
                   const auto table = std::move(copy); // the rows let go here, on the worker
                   QString error;
                   // The result can be ignored, since a failure always fills error.
                   ExportGridCopyToXlsx(*table, fileName, &error, [&control](int row) { return control.step(row); }, kinds,
                                        sheetTitle);
                   return error;
               },
               [owner, ended](const QString& error, bool stopped) {
                   // A stopped job ends silently: no message, and ended is not called.
                   if (stopped)
                       return;
                   // A given ended receives the empty text of a success as well as an error, and
                   // must show the error itself; without it a failure is shown here.
                   if (ended)
                       ended(error);
                   else if (!error.isEmpty())
                       message(error, QStringLiteral("Ошибка"), Icon::Critical, {Button::Ok}, Button::Ok, owner);
               })
        != nullptr;
}

bool ExportRowsToXlsx(const QVector<QStringList>& rows, const QString& fileName, QString* error,
                      const RowProgress& progress, const ColumnKinds& kinds, const QString& sheetTitle,
                      int rowsPerSheet)
{
    // The longest row sets the number of columns: rows of 3 and 5 cells make 5, and the shorter
    // row leaves its last two empty.
    int columns = 0;
    for (const QStringList& r : rows)
        columns = std::max(columns, int(r.size()));
    return writeXlsx(
        int(rows.size()), columns, [&](int x, int r) { return rows[r].value(x); }, [](int) { return 100; },
        [&](int x) { return kinds.value(x, CellKind::Text); }, fileName, error, progress, sheetTitle, rowsPerSheet);
}

} // namespace vessar::ui
