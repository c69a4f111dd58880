#pragma once
// Saving a grid as a spreadsheet workbook (.xlsx).
#include "platform/xlsx/workbookwriter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <QDateTime>

#include <functional>
#include <optional>

class QWidget;

namespace vessar::ui {

class StringGrid;

// How a column's cells go into the workbook. Text keeps every character (key numbers, tab numbers,
// codes with leading zeros); Number writes a cell read as a decimal number ("-0,5", "12.5") as a
// number a spreadsheet sums; Date writes "dd.MM.yyyy" (with " HH:mm" or " HH:mm:ss" after it) as
// a date a spreadsheet sorts. A cell that does not read as its kind is written as text.
enum class CellKind { Text, Number, Date };
// The kind of each typed column, by its column number (the grid's own number for a grid); the
// columns not listed are text.
using ColumnKinds = QHash<int, CellKind>;

// Writes the grid's shown columns (in display order) to an .xlsx workbook: the header row in
// bold, then every data row; every cell is written as text, so key numbers and codes keep their
// leading zeros, except in the columns `kinds` types. Hidden columns are left out. `progress`, when
// set, is called with each data row number as it is written; false stops the export (it fails
// then, as a failed write does). An existing file is replaced only once the new workbook has been
// written completely. On failure returns false and puts a message for the operator into *error.
// The sheet is named after `sheetTitle` (the list's name; see SheetNameFromTitle), "Лист1" without
// one; rows past a sheet's `rowsPerSheet` rows go on in the next sheet ("name (2)"...).
using RowProgress = std::function<bool(int row)>;
bool ExportGridToXlsx(const StringGrid& grid, const QString& fileName, QString* error = nullptr,
                      const RowProgress& progress = {}, const ColumnKinds& kinds = {},
                      const QString& sheetTitle = {}, int rowsPerSheet = xlsx::kRowsPerSheet);
// The same for rows held outside a grid (row 0 the header; no widget is touched, so a worker
// thread may write): columns 100 pixels wide.
bool ExportRowsToXlsx(const QVector<QStringList>& rows, const QString& fileName, QString* error = nullptr,
                      const RowProgress& progress = {}, const ColumnKinds& kinds = {},
                      const QString& sheetTitle = {}, int rowsPerSheet = xlsx::kRowsPerSheet);

// What ExportGridToXlsx writes of a grid, copied for a worker thread: its rows (row 0 the header;
// the rows are shared with the grid, so the copy is quick however long the list), the shown
// columns in display order and their widths.
struct GridCopy {
    QVector<QStringList> rows;
    QList<int> columns;
    QVector<int> widths;
};
GridCopy CopyGrid(const StringGrid& grid);
bool ExportGridCopyToXlsx(const GridCopy& grid, const QString& fileName, QString* error = nullptr,
                          const RowProgress& progress = {}, const ColumnKinds& kinds = {},
                          const QString& sheetTitle = {}, int rowsPerSheet = xlsx::kRowsPerSheet);

// Exports the grid on a worker thread (FileJob) with its progress panel ("Строка N из M") and
// "Отмена"; the window goes on meanwhile. `what` names the job on the panel. `ended` (when set)
// runs on the window's thread once the job has ended, unless the operator stopped it, with the
// message of ExportGridToXlsx's failure (empty when the file is written whole); without it a
// failure is shown in an error box. False when the owner runs an export already (the operator is
// told; nothing is started).
bool ExportGridInBackground(QWidget* owner, const QString& what, const StringGrid& grid, const QString& fileName,
                            const ColumnKinds& kinds = {}, const QString& sheetTitle = {},
                            const std::function<void(const QString& error)>& ended = {});

// A cell's text read as its kind: a finite number, or a date and time (a date alone has no
// time). Nothing when it does not read so.
std::optional<double> XlsxNumberOf(const QString& text);
std::optional<QDateTime> XlsxDateOf(const QString& text, bool* withTime = nullptr);

} // namespace vessar::ui
