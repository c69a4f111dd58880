#include "platform/xlsx/workbookwriter.h"

#ifdef VESSAR_HAVE_XLSXWRITER
#include "platform/log.h"
#include "platform/text/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vessar::xlsx {

namespace {

const QString kNoAccess = QStringLiteral("Нет доступа к папке или файлу для записи.");
const QString kDiskFailed = QStringLiteral("Ошибка записи на диск (нет места или нет прав на запись в папку).");

// The scratch file holding a sheet's rows until the workbook is closed: emptied when the workbook
// is given up, so that closing it (which frees it) does not pack rows nobody keeps.
void dropRows(lxw_worksheet* sheet)
{
    if (!sheet->optimize_tmpfile)
        return;
    std::fflush(sheet->optimize_tmpfile);
    if (ftruncate(fileno(sheet->optimize_tmpfile), 0) == 0)
        std::rewind(sheet->optimize_tmpfile);
}

} // namespace

Workbook::Workbook(const QString& path) : m_path(path)
{
    const QFileInfo target(path);
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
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
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_scratch.data();
    m_book = workbook_new_opt(QFile::encodeName(m_part).constData(), &options);
    if (!m_book)
        fail(QStringLiteral("Недостаточно памяти."));
}

Workbook::~Workbook()
{
    if (m_closed)
        return;
    if (m_why.isEmpty())
        m_why = QStringLiteral("Запись прервана.");
    for (SheetTable* t : m_tables)
        t->m_finished = true;
    if (m_book) {
        for (SheetTable* t : m_tables)
            for (lxw_worksheet* s : t->m_sheets)
                dropRows(s);
        workbook_close(m_book);
    }
    if (!m_part.isEmpty())
        QFile::remove(m_part);
}

void Workbook::fail(const QString& why)
{
    if (m_why.isEmpty()) {
        m_why = why;
        qCWarning(vessar::platform::lcPlatform) << "workbook" << m_path << "failed:" << why;
    }
}

bool Workbook::check(lxw_error rc, const QString& where)
{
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

QString Workbook::commit()
{
    if (m_closed)
        return m_why;
    for (SheetTable* t : m_tables)
        t->finish();
    if (m_book) {
        if (!ok())
            for (SheetTable* t : m_tables)
                for (lxw_worksheet* s : t->m_sheets)
                    dropRows(s);
        const lxw_error rc = workbook_close(m_book); // frees the workbook in every case
        m_book = nullptr;
        check(rc);
    }
    m_closed = true;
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

SheetTable::SheetTable(Workbook& book, const QString& title, int rowsPerSheet)
    : m_book(book), m_title(title), m_rowsPerSheet(std::clamp(rowsPerSheet, 1, kRowsPerSheet))
{
    m_book.m_tables.push_back(this);
    sheetOf(0); // the table's first sheet stands where the table begins, also when it stays empty
}

SheetTable::~SheetTable()
{
    std::erase(m_book.m_tables, this);
}

bool SheetTable::applyWidth(lxw_worksheet* sheet, const Width& w)
{
    const lxw_col_t col = lxw_col_t(w.col);
    return m_book.check(w.pixels ? worksheet_set_column_pixels(sheet, col, col, uint32_t(w.value), nullptr)
                                 : worksheet_set_column(sheet, col, col, w.value, nullptr));
}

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

bool SheetTable::sheetWritten(lxw_worksheet* sheet)
{
    FILE* rows = sheet->optimize_tmpfile;
    if (rows && (std::fflush(rows) != 0 || std::ferror(rows))) {
        m_book.fail(kDiskFailed);
        return false;
    }
    return true;
}

lxw_worksheet* SheetTable::sheetOf(int row)
{
    const size_t index = size_t(row / m_rowsPerSheet);
    while (m_book.ok() && m_sheets.size() <= index) {
        if (!m_sheets.empty() && !sheetWritten(m_sheets.back()))
            return nullptr;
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
        for (const Width& w : m_widths)
            applyWidth(sheet, w);
    }
    return m_book.ok() ? m_sheets[index] : nullptr;
}

QString SheetTable::cellName(int row, int col) const
{
    char cell[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(cell, rowIn(row), lxw_col_t(col));
    return QString::fromLatin1(cell) + QStringLiteral(" листа «") +
           vessar::text::SheetNameFromTitle(m_title, row / m_rowsPerSheet + 1) + QStringLiteral("»");
}

bool SheetTable::checkCell(lxw_error rc, int row, int col)
{
    return rc == LXW_NO_ERROR ? m_book.ok() : m_book.check(rc, cellName(row, col));
}

void SheetTable::endRow()
{
    if (m_height > 0) {
        if (lxw_worksheet* s = sheetOf(m_row))
            m_book.check(worksheet_set_row(s, rowIn(m_row), m_height, nullptr));
        m_height = 0;
    }
}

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
                checkCell(worksheet_write_blank(s, rowIn(r), lxw_col_t(col), c.format), r, col);
        std::erase_if(m_carried, [r](const Carried& c) { return c.lastRow <= r; });
        if (m_carried.empty()) {
            m_row = row; // nothing more to carry into the rows before this one
            break;
        }
    }
    return m_book.ok();
}

void SheetTable::setRowHeight(int row, double points)
{
    if (begin(row))
        m_height = std::max(m_height, points);
}

bool SheetTable::writeString(int row, int col, const QString& text, lxw_format* format)
{
    lxw_worksheet* s = begin(row) ? sheetOf(row) : nullptr;
    return s && checkCell(worksheet_write_string(s, rowIn(row), lxw_col_t(col), text.toUtf8().constData(), format), row, col);
}

bool SheetTable::writeNumber(int row, int col, double value, lxw_format* format)
{
    lxw_worksheet* s = begin(row) ? sheetOf(row) : nullptr;
    return s && checkCell(worksheet_write_number(s, rowIn(row), lxw_col_t(col), value, format), row, col);
}

bool SheetTable::writeDateTime(int row, int col, const lxw_datetime& value, lxw_format* format)
{
    lxw_worksheet* s = begin(row) ? sheetOf(row) : nullptr;
    lxw_datetime v = value;
    return s && checkCell(worksheet_write_datetime(s, rowIn(row), lxw_col_t(col), &v, format), row, col);
}

bool SheetTable::writeBlank(int row, int col, lxw_format* format)
{
    lxw_worksheet* s = begin(row) ? sheetOf(row) : nullptr;
    return s && checkCell(worksheet_write_blank(s, rowIn(row), lxw_col_t(col), format), row, col);
}

void SheetTable::merge(int firstRow, int firstCol, int lastRow, int lastCol, lxw_format* format)
{
    lxw_worksheet* s = begin(firstRow) ? sheetOf(firstRow) : nullptr;
    if (!s)
        return;
    const int lastOnSheet = std::min(lastRow, (firstRow / m_rowsPerSheet + 1) * m_rowsPerSheet - 1);
    // The range is only recorded here (no format, so the library writes no cell of it): its cells
    // are written in row order, the first row's now, the lower rows' as they come.
    if (lastOnSheet > firstRow || lastCol > firstCol)
        if (!checkCell(worksheet_merge_range(s, rowIn(firstRow), lxw_col_t(firstCol), rowIn(lastOnSheet), lxw_col_t(lastCol), "",
                                             nullptr),
                       firstRow, firstCol))
            return;
    for (int col = firstCol; col <= lastCol; ++col)
        if (!writeBlank(firstRow, col, format))
            return;
    if (lastRow > firstRow)
        m_carried.push_back({lastRow, firstCol, lastCol, format});
}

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
