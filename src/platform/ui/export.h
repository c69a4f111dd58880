#pragma once
// Saving a grid as a spreadsheet workbook (.xlsx).
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace vessar::ui {

class StringGrid;

// Writes the grid's shown columns (in display order) to a single-sheet .xlsx workbook: the
// header row in bold, then every data row; every cell is written as text, so key numbers and
// codes keep their leading zeros. Hidden columns are left out. `progress`, when set, is called
// with each data row number as it is written. An existing file is replaced only once the new
// workbook has been written completely. On failure returns false and puts a message for the
// operator into *error.
bool ExportGridToXlsx(const StringGrid& grid, const QString& fileName, QString* error = nullptr,
                      const std::function<void(int row)>& progress = {});
// The same for rows held outside a grid (row 0 the header; no widget is touched, so a worker
// thread may write): columns 100 pixels wide.
bool ExportRowsToXlsx(const QVector<QStringList>& rows, const QString& fileName, QString* error = nullptr,
                      const std::function<void(int row)>& progress = {});

} // namespace vessar::ui
