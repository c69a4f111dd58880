/*
 * Turns cell writes numbered by table row into the sheets of an .xlsx file through libxlsxwriter.
 * A write goes through begin(), which moves the current row on and pays what the row before it
 * owes, then sheetOf(), which adds sheets as needed, then apply(), which calls the library and
 * counts the row. The tables share their Workbook's first failure, and once it is set begin()
 * refuses further writes. commit() finishes the tables, closes the library's workbook, reads the
 * file back and renames it. So a table has to live until commit() has run and be destroyed before
 * its Workbook.
 */
#include "platform/xlsx/workbookwriter.h"

#ifdef VESSAR_HAVE_XLSXWRITER
#include "platform/log.h"
#include "platform/text/texts.h"
#include "platform/xlsx/workbookcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <unistd.h>

namespace vessar::xlsx {

namespace {

const QString kNoAccess = QStringLiteral("Нет доступа к папке или файлу для записи.");
const QString kDiskFailed = QStringLiteral("Ошибка записи на диск (нет места или нет прав на запись в папку).");

// The scratch file holding a sheet's rows until the workbook is closed: emptied when the workbook
// is given up, so that closing it (which frees it) does not pack rows nobody keeps.
void dropRows(lxw_worksheet* sheet)
{
    // No scratch file belongs to this sheet, so there is nothing to empty.
    if (!sheet->optimize_tmpfile)
        return;
    // Bytes still buffered in the stream would land in the file after the cut, so they are pushed
    // out first. The position goes back to the start only if the cut worked.
    std::fflush(sheet->optimize_tmpfile);
    if (ftruncate(fileno(sheet->optimize_tmpfile), 0) == 0)
        std::rewind(sheet->optimize_tmpfile);
}

} // namespace

// Scans the text once and copies only when something has to go: clean text is returned as it came.
// Otherwise the runs between dropped characters are appended. For "a", U+0001, "b" the drop at
// index 1 appends "a" and sets `kept` to 2, and the tail "b" is appended after the loop.
QString Holdable(const QString& text)
{
    QString out;
    bool dropped = false;
    qsizetype kept = 0; // the text before this index is in `out`
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i; // a pair: a character past U+FFFF
            continue;
        }
        // A surrogate that gets here has no partner, since pairs were skipped above, so it is
        // dropped with the forbidden controls.
        if (!QChar::isSurrogate(c) && (c >= 0x20 || c == 0x09 || c == 0x0A || c == 0x0D) && c != 0xFFFE && c != 0xFFFF)
            continue;
        if (!dropped) {
            out.reserve(n);
            dropped = true;
        }
        out.append(QStringView(text).mid(kept, i - kept));
        kept = i + 1;
    }
    if (!dropped)
        return text;
    out.append(QStringView(text).mid(kept));
    return out;
}

Workbook::Workbook(const QString& path) : m_path(path)
{
    const QFileInfo target(path);
    // The temporary file lies in the target's own folder because rename() in commit() cannot move
    // a file to another file system.
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
    // The file has to outlive this local object: from here on commit() or the destructor removes
    // it.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        fail(kNoAccess);
        return;
    }
    m_part = temp.fileName();
    temp.close();
    // Rows go to scratch files as they are written (only the current row stays in memory); the
    // scratch files lie beside the file, on the disk that is to hold it, not in a memory-backed /tmp.
    m_scratch = QFile::encodeName(target.absolutePath());
    // The folder name is kept in a member, so the pointer handed over as tmpdir stays valid as
    // long as the Workbook does.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_scratch.data();
    m_book = workbook_new_opt(QFile::encodeName(m_part).constData(), &options);
    if (!m_book)
        fail(QStringLiteral("Недостаточно памяти."));
}

// Gives the export up unless commit() has already run: the library's workbook is freed and the
// temporary file removed.
Workbook::~Workbook()
{
    if (m_closed)
        return;
    if (m_why.isEmpty())
        m_why = QStringLiteral("Запись прервана.");
    // Marks the tables as done, so that a later finish() does not touch sheets that are about to
    // be freed.
    for (SheetTable* t : m_tables)
        t->m_finished = true;
    if (m_book) {
        for (SheetTable* t : m_tables)
            for (lxw_worksheet* s : t->m_sheets)
                dropRows(s);
        workbook_close(m_book);
    }
    // Comes after closing, because closing is what writes the workbook under this name.
    if (!m_part.isEmpty())
        QFile::remove(m_part);
}

// Keeps the first reason only. `why` must not be empty, as ok() judges by m_why being empty.
void Workbook::fail(const QString& why)
{
    if (m_why.isEmpty()) {
        m_why = why;
        qCWarning(vessar::platform::lcPlatform) << "workbook" << m_path << "failed:" << why;
    }
}

bool Workbook::check(lxw_error rc, const QString& where)
{
    // A call that went well still gives false when the workbook failed earlier, so callers stop on
    // either.
    if (rc == LXW_NO_ERROR)
        return ok();
    switch (rc) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        fail(QStringLiteral("Текст ячейки %1 длиннее 32767 знаков.").arg(where));
        break;
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        fail(QStringLiteral("Недостаточно памяти."));
        break;
    case LXW_ERROR_CREATING_XLSX_FILE:
        fail(kNoAccess);
        break;
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        fail(kDiskFailed);
        break;
    default:
        // Both values go into one arg() call, which fills the places in a single pass: a "%2"
        // inside a sheet name is then not taken for a place to fill.
        fail(QStringLiteral("Ошибка записи%1: %2.")
                 .arg(where.isEmpty() ? QString() : QStringLiteral(" (") + where + QLatin1Char(')'),
                      QString::fromUtf8(lxw_strerror(rc))));
        break;
    }
    return false;
}

lxw_format* Workbook::addFormat()
{
    lxw_format* f = m_book ? workbook_add_format(m_book) : nullptr;
    if (!f)
        fail(QStringLiteral("Недостаточно памяти."));
    return f;
}

// Works once: a second call returns the first one's result. The steps depend on their order: owed
// rows are written before closing, row counts are taken while the sheets exist, and the file is
// checked before it replaces the older one.
QString Workbook::commit()
{
    if (m_closed)
        return m_why;
    for (SheetTable* t : m_tables)
        t->finish();
    std::map<int, qint64> rows; // of each sheet, to be found in the file
    if (m_book) {
        // finish() above may itself have failed the workbook, so this is asked only now.
        if (!ok())
            for (SheetTable* t : m_tables)
                for (lxw_worksheet* s : t->m_sheets)
                    dropRows(s);
        // Closing frees the sheets, so their numbers and row counts are copied out before it.
        for (SheetTable* t : m_tables)
            for (size_t i = 0; i < t->m_sheets.size(); ++i)
                rows[int(t->m_sheets[i]->index)] = t->m_rowsWritten[i];
        const lxw_error rc = workbook_close(m_book); // frees the workbook in every case
        m_book = nullptr;
        check(rc);
    }
    m_closed = true;
    if (ok()) {
        // The library does not see its own scratch writes fail while it packs the parts: the
        // file is read back whole before it is taken for the export.
        const QString broken = CheckWorkbookFile(m_part, rows);
        if (!broken.isEmpty()) {
            qCWarning(vessar::platform::lcPlatform) << "workbook" << m_path << "read back:" << broken;
            fail(kDiskFailed);
        }
    }
    if (ok()) {
        // A temporary file is private to its owner; the workbook gets the usual rights.
        QFile::setPermissions(m_part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther);
        // rename() replaces an older file in one step: it is never lost before the new one is there.
        if (std::rename(QFile::encodeName(m_part).constData(), QFile::encodeName(QFileInfo(m_path).absoluteFilePath()).constData()) == 0)
            return {};
        qCWarning(vessar::platform::lcPlatform) << "workbook" << m_path << "not renamed:" << std::strerror(errno);
        fail(QStringLiteral("Файл занят или нет прав на запись в папку."));
    }
    if (!m_part.isEmpty())
        QFile::remove(m_part);
    return m_why;
}

// The clamp leaves at least one row on a sheet, which the divisions in sheetIndex() and rowIn()
// rely on.
SheetTable::SheetTable(Workbook& book, const QString& title, int rowsPerSheet)
    : m_book(book), m_title(title), m_rowsPerSheet(std::clamp(rowsPerSheet, 1, kRowsPerSheet))
{
    m_book.m_tables.push_back(this);
    sheetOf(0); // the table's first sheet stands where the table begins, also when it stays empty
}

// Only takes the table off the workbook's list. A table destroyed before commit() is not finished,
// so the heights and merged cells it still owes are not written.
SheetTable::~SheetTable()
{
    std::erase(m_book.m_tables, this);
}

// Has an effect once, before the first row; later calls are ignored without failing the workbook.
void SheetTable::beginHeadings()
{
    if (m_row < 0 && m_headings == Headings::None)
        m_headings = Headings::Open;
}

// Fixes how many rows each further sheet repeats. This happens while there is one sheet, whose
// rows do not depend on m_headRows, so no row already placed changes its position.
void SheetTable::endHeadings()
{
    if (m_headings != Headings::Open)
        return;
    if (m_row >= 0)
        endRow(); // the last heading row's height
    m_headings = Headings::Kept;
    const int rows = m_row + 1;
    // Headings that fill the sheet would make m_rowsPerSheet - m_headRows zero or less, and that
    // is the divisor in sheetIndex() and rowIn().
    if (rows <= 0 || rows >= m_rowsPerSheet || m_sheets.size() > 1) {
        m_headPuts.clear();
        return;
    }
    m_headRows = rows;
    // With two heading rows, a merge of rows 0 to 5 is cut to rows 0 to 1. One of rows 1 to 5 in a
    // single column shrinks to one cell and is removed below, since the library refuses to merge a
    // single cell.
    for (Put& p : m_headPuts)
        if (p.kind == Put::Merge)
            p.lastRow = std::min(p.lastRow, rows - 1);
    std::erase_if(m_headPuts, [](const Put& p) { return p.kind == Put::Merge && p.lastRow == p.row && p.lastCol == p.col; });
}

// The first sheet takes m_rowsPerSheet table rows, each further one fewer by the repeated
// headings. With 10 rows a sheet and 2 heading rows, table rows 0 to 9 are on sheet 0, 10 to 17 on
// sheet 1, and 18 starts sheet 2.
int SheetTable::sheetIndex(int row) const
{
    return row < m_rowsPerSheet ? 0 : 1 + (row - m_rowsPerSheet) / (m_rowsPerSheet - m_headRows);
}

// In the same example table row 10 goes to row 2 of sheet 1, below the headings, and row 17 to its
// row 9.
lxw_row_t SheetTable::rowIn(int row) const
{
    return lxw_row_t(row < m_rowsPerSheet ? row : m_headRows + (row - m_rowsPerSheet) % (m_rowsPerSheet - m_headRows));
}

// Gives 9 for sheet 0 and 17 for sheet 1 in the example at sheetIndex().
int SheetTable::lastRowOfSheet(int sheet) const
{
    return m_rowsPerSheet - 1 + sheet * (m_rowsPerSheet - m_headRows);
}

bool SheetTable::applyWidth(lxw_worksheet* sheet, const Width& w)
{
    const lxw_col_t col = lxw_col_t(w.col);
    return m_book.check(w.pixels ? worksheet_set_column_pixels(sheet, col, col, uint32_t(w.value), nullptr)
                                 : worksheet_set_column(sheet, col, col, w.value, nullptr));
}

// The width is applied to the sheets that exist and remembered for those sheetOf() adds later,
// where widths are replayed in the order given, so the last one for a column wins.
void SheetTable::setColumnWidth(int col, double width)
{
    m_widths.push_back({col, false, width});
    for (lxw_worksheet* s : m_sheets)
        applyWidth(s, m_widths.back());
}

void SheetTable::setColumnPixels(int col, int pixels)
{
    m_widths.push_back({col, true, double(pixels)});
    for (lxw_worksheet* s : m_sheets)
        applyWidth(s, m_widths.back());
}

// Flushing brings out a failure that buffering would hide, and ferror() stays set after an earlier
// failed write, so the library's own writes to this stream are covered too.
bool SheetTable::sheetWritten(lxw_worksheet* sheet)
{
    FILE* rows = sheet->optimize_tmpfile;
    if (rows && (std::fflush(rows) != 0 || std::ferror(rows))) {
        m_book.fail(kDiskFailed);
        return false;
    }
    return true;
}

// Adds sheets until the row's sheet exists, including those in between when rows are skipped.
// Returns nullptr once the workbook has failed.
lxw_worksheet* SheetTable::sheetOf(int row)
{
    const size_t index = size_t(sheetIndex(row));
    while (m_book.ok() && m_sheets.size() <= index) {
        if (!m_sheets.empty()) {
            // Drops the headings, so the new sheet starts without them and m_headRows stays 0.
            // Leaving the Open state also keeps apply() from adding to m_headPuts while the loop
            // below walks it.
            if (m_headings == Headings::Open) { // the headings did not end on the first sheet
                m_headings = Headings::Kept;
                m_headPuts.clear();
            }
            if (!sheetWritten(m_sheets.back()))
                return nullptr;
        }
        const QString name = vessar::text::SheetNameFromTitle(m_title, int(m_sheets.size()) + 1);
        const QByteArray utf8 = name.toUtf8();
        if (!m_book.book() || !m_book.check(workbook_validate_sheet_name(m_book.book(), utf8.constData()), name))
            return nullptr;
        lxw_worksheet* sheet = workbook_add_worksheet(m_book.book(), utf8.constData());
        if (!sheet) { // its scratch file could not be made
            m_book.fail(kDiskFailed);
            return nullptr;
        }
        m_sheets.push_back(sheet);
        m_rowsWritten.push_back(0);
        m_lastWritten.push_back(-1);
        for (const Width& w : m_widths)
            applyWidth(sheet, w);
        if (m_sheets.size() > 1)
            for (const Put& p : m_headPuts)
                if (!apply(sheet, int(m_sheets.size()) - 1, lxw_row_t(p.row), p))
                    return nullptr;
    }
    return m_book.ok() ? m_sheets[index] : nullptr;
}

// Names the cell as the operator sees it: with 10 rows a sheet and 2 heading rows, table row 10,
// column 1 is B3 of the second sheet.
QString SheetTable::cellName(int row, int col) const
{
    char cell[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(cell, rowIn(row), lxw_col_t(col));
    return QString::fromLatin1(cell) + QStringLiteral(" листа «") + vessar::text::SheetNameFromTitle(m_title, sheetIndex(row) + 1) +
           QStringLiteral("»");
}

bool SheetTable::checkCell(lxw_error rc, int row, int col)
{
    return rc == LXW_NO_ERROR ? m_book.ok() : m_book.check(rc, cellName(row, col));
}

bool SheetTable::apply(lxw_worksheet* sheet, int index, lxw_row_t at, Put put)
{
    const lxw_col_t col = lxw_col_t(put.col);
    lxw_error rc = LXW_NO_ERROR;
    bool gives = true; // a cell or a height: the library writes the row
    switch (put.kind) {
    case Put::String:
        rc = worksheet_write_string(sheet, at, col, put.text.constData(), put.format);
        // Empty text without a format leaves no cell in the file. Counting its row would make the
        // read-back expect a row that is not there.
        gives = !put.text.isEmpty() || put.format;
        break;
    case Put::Number:
        rc = worksheet_write_number(sheet, at, col, put.number, put.format);
        break;
    case Put::DateTime:
        rc = worksheet_write_datetime(sheet, at, col, &put.when, put.format);
        break;
    case Put::Blank:
        rc = worksheet_write_blank(sheet, at, col, put.format);
        gives = put.format;
        break;
    case Put::Merge:
        // The range's length is added to `at`, not its table rows used, so a heading merge fits on
        // any sheet it is repeated on.
        rc = worksheet_merge_range(sheet, at, col, lxw_row_t(at + lxw_row_t(put.lastRow - put.row)), lxw_col_t(put.lastCol), "",
                                   nullptr);
        gives = false;
        break;
    case Put::Height:
        rc = worksheet_set_row(sheet, at, put.number, nullptr);
        break;
    }
    // A height belongs to a whole row, so its error is reported without a cell name.
    if (put.kind == Put::Height ? !m_book.check(rc) : !checkCell(rc, put.row, put.col))
        return false;
    // Rows reach a sheet in ascending order, so comparing with the last counted one is enough to
    // count a row of many cells once.
    if (gives && m_lastWritten[size_t(index)] != qint64(at)) {
        ++m_rowsWritten[size_t(index)];
        m_lastWritten[size_t(index)] = at;
    }
    if (m_headings == Headings::Open)
        m_headPuts.push_back(std::move(put));
    return true;
}

bool SheetTable::write(Put put)
{
    lxw_worksheet* s = begin(put.row) ? sheetOf(put.row) : nullptr;
    if (!s)
        return false;
    // Worked out before the call, because the order in which arguments are evaluated is not fixed
    // and `put` is moved from there.
    const int index = sheetIndex(put.row);
    const lxw_row_t at = rowIn(put.row);
    return apply(s, index, at, std::move(put));
}

// Writes the largest height asked for the current row, once, as the row is left. It must run while
// m_row still names that row.
void SheetTable::endRow()
{
    if (m_height > 0) {
        if (lxw_worksheet* s = sheetOf(m_row))
            apply(s, sheetIndex(m_row), rowIn(m_row), {Put::Height, m_row, 0, 0, 0, nullptr, {}, m_height, {}});
        m_height = 0;
    }
}

// Makes `row` the current one. Leaving a row writes its height, and the rows passed over get the
// blanks of merged ranges reaching into them. After a merge of rows 0 to 2, a write to row 5 first
// fills rows 1 and 2, then jumps to 5.
bool SheetTable::begin(int row)
{
    if (!m_book.ok())
        return false;
    if (row == m_row)
        return true;
    if (row < m_row) { // the library has already written that row out
        m_book.fail(QStringLiteral("Ошибка записи: строка %1 после строки %2.").arg(row + 1).arg(m_row + 1));
        return false;
    }
    if (m_row >= 0)
        endRow();
    if (m_carried.empty()) {
        m_row = row;
        return m_book.ok();
    }
    // The rows up to this one take the lower cells of the merged ranges above them.
    for (int r = m_row + 1; r <= row && m_book.ok(); ++r) {
        m_row = r;
        lxw_worksheet* s = sheetOf(r);
        for (const Carried& c : m_carried)
            for (int col = c.firstCol; s && col <= c.lastCol && r <= c.lastRow; ++col)
                apply(s, sheetIndex(r), rowIn(r), {Put::Blank, r, col, 0, 0, c.format, {}, 0, {}});
        // Ranges that end with this row are done; once none is left, the remaining rows up to
        // `row` need no visit.
        std::erase_if(m_carried, [r](const Carried& c) { return c.lastRow <= r; });
        if (m_carried.empty()) {
            m_row = row; // nothing more to carry into the rows before this one
            break;
        }
    }
    return m_book.ok();
}

// Moves the table on to `row` just as a cell write does, so earlier rows can no longer be written.
// A height of 0 or less has no effect.
void SheetTable::setRowHeight(int row, double points)
{
    if (begin(row))
        m_height = std::max(m_height, points);
}

bool SheetTable::writeString(int row, int col, const QString& text, lxw_format* format)
{
    return write({Put::String, row, col, 0, 0, format, Holdable(text).toUtf8(), 0, {}});
}

bool SheetTable::writeNumber(int row, int col, double value, lxw_format* format)
{
    return write({Put::Number, row, col, 0, 0, format, {}, value, {}});
}

bool SheetTable::writeDateTime(int row, int col, const lxw_datetime& value, lxw_format* format)
{
    return write({Put::DateTime, row, col, 0, 0, format, {}, 0, value});
}

bool SheetTable::writeBlank(int row, int col, lxw_format* format)
{
    return write({Put::Blank, row, col, 0, 0, format, {}, 0, {}});
}

// With 10 rows a sheet, a merge of rows 8 to 12 is recorded as 8 to 9 on the first sheet, while
// rows 10 to 12 only get the format.
void SheetTable::merge(int firstRow, int firstCol, int lastRow, int lastCol, lxw_format* format)
{
    lxw_worksheet* s = begin(firstRow) ? sheetOf(firstRow) : nullptr;
    if (!s)
        return;
    const int lastOnSheet = std::min(lastRow, lastRowOfSheet(sheetIndex(firstRow)));
    // The range is only recorded here (no format, so the library writes no cell of it): its cells
    // are written in row order, the first row's now, the lower rows' as they come.
    if (lastOnSheet > firstRow || lastCol > firstCol)
        if (!apply(s, sheetIndex(firstRow), rowIn(firstRow), {Put::Merge, firstRow, firstCol, lastOnSheet, lastCol, nullptr, {}, 0, {}}))
            return;
    // The first cell gets a blank as well, so its value has to be written after merge(): with a
    // format, the blank would replace a value written before.
    for (int col = firstCol; col <= lastCol; ++col)
        if (!writeBlank(firstRow, col, format))
            return;
    if (lastRow > firstRow)
        m_carried.push_back({lastRow, firstCol, lastCol, format});
}

// Moves on to the last row that a merged range still reaches, which writes the owed blanks, then
// writes the last row's height. The flag is set first, so a second call does nothing.
void SheetTable::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_book.ok())
        return;
    int last = m_row;
    for (const Carried& c : m_carried)
        last = std::max(last, c.lastRow);
    if (last > m_row)
        begin(last);
    if (m_row >= 0)
        endRow();
    for (lxw_worksheet* s : m_sheets)
        if (!sheetWritten(s))
            return;
}

} // namespace vessar::xlsx
#endif
