#include "platform/ui/export.h"

#include "platform/text/texts.h"
#include "platform/ui/grid.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>

#ifdef VESSAR_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace vessar::ui {

namespace {
QString failure(const QString& fileName, const QString& why)
{
    return QStringLiteral("Не удалось сохранить таблицу в файл \"%1\".\n%2").arg(QFileInfo(fileName).fileName(), why);
}
} // namespace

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
               const QString& fileName, QString* error, const std::function<void(int row)>& progress,
               const QString& sheetTitle)
{
    QString why;
#ifdef VESSAR_HAVE_XLSXWRITER
    const QString partName = fileName + QStringLiteral(".part");
    const QByteArray partPath = QFile::encodeName(partName);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go straight to disk: large registers stay cheap
    lxw_workbook* book = workbook_new_opt(partPath.constData(), &options);
    if (!book) {
        if (error)
            *error = failure(fileName, QStringLiteral("Недостаточно памяти или нет доступа к временной папке."));
        return false;
    }
    const QByteArray sheetName = vessar::text::SheetNameFromTitle(sheetTitle).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.constData());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format* dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "dd.mm.yyyy hh:mm:ss");

    for (int x = 0; x < columnCount; ++x)
        worksheet_set_column_pixels(sheet, lxw_col_t(x), lxw_col_t(x), uint32_t(std::max(width(x), 20)), nullptr);

    lxw_error rc = LXW_NO_ERROR;
    for (int r = 0; r < rows && rc == LXW_NO_ERROR; ++r) {
        for (int x = 0; x < columnCount; ++x) {
            const QString text = cell(x, r);
            if (text.isEmpty())
                continue;
            const CellKind k = r == 0 ? CellKind::Text : kind(x);
            bool written = false;
            if (k == CellKind::Number) {
                if (const auto v = XlsxNumberOf(text)) {
                    rc = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(x), *v, nullptr);
                    written = true;
                }
            } else if (k == CellKind::Date) {
                bool withTime = false;
                if (const auto dt = XlsxDateOf(text, &withTime)) {
                    const QDate d = dt->date();
                    const QTime t = dt->time();
                    lxw_datetime value{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
                    rc = worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(x), &value,
                                                  withTime ? dateTimeFormat : dateFormat);
                    written = true;
                }
            }
            if (!written)
                rc = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(x), text.toUtf8().constData(),
                                            r == 0 ? bold : nullptr);
            if (rc != LXW_NO_ERROR) {
                why = rc == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED
                          ? QStringLiteral("Текст ячейки (строка %1, столбец \"%2\") длиннее 32767 знаков.")
                                .arg(r)
                                .arg(cell(x, 0))
                          : QStringLiteral("Ошибка записи: %1.").arg(QString::fromUtf8(lxw_strerror(rc)));
                break;
            }
        }
        if (r > 0 && progress)
            progress(r);
    }
    const lxw_error closed = workbook_close(book); // frees the workbook in every case
    if (rc == LXW_NO_ERROR && closed != LXW_NO_ERROR)
        why = closed == LXW_ERROR_CREATING_XLSX_FILE
                  ? QStringLiteral("Нет доступа к папке или файлу для записи.")
                  : QStringLiteral("Ошибка записи: %1.").arg(QString::fromUtf8(lxw_strerror(closed)));
    if (rc == LXW_NO_ERROR && closed == LXW_NO_ERROR) {
        // rename() replaces the old file in one step: it is never lost before the new one is there.
        if (std::rename(partPath.constData(), QFile::encodeName(fileName).constData()) == 0)
            return true;
        why = QStringLiteral("Файл занят или нет прав на запись в папку.");
    }
    QFile::remove(partName);
#else
    Q_UNUSED(rows);
    Q_UNUSED(columnCount);
    Q_UNUSED(cell);
    Q_UNUSED(width);
    Q_UNUSED(kind);
    Q_UNUSED(progress);
    Q_UNUSED(sheetTitle);
    why = QStringLiteral("Сохранение в формате Excel недоступно в этой сборке программы.");
#endif
    if (error)
        *error = failure(fileName, why);
    return false;
}

} // namespace

bool ExportGridToXlsx(const StringGrid& grid, const QString& fileName, QString* error,
                      const std::function<void(int row)>& progress, const ColumnKinds& kinds, const QString& sheetTitle)
{
    const QList<int> columns = grid.VisibleColumns();
    return writeXlsx(
        grid.RowCount(), int(columns.size()), [&](int x, int r) { return grid.Cells(columns[x], r); },
        [&](int x) { return grid.ColWidths(columns[x]); }, [&](int x) { return kinds.value(columns[x], CellKind::Text); },
        fileName, error, progress, sheetTitle);
}

bool ExportRowsToXlsx(const QVector<QStringList>& rows, const QString& fileName, QString* error,
                      const std::function<void(int row)>& progress, const ColumnKinds& kinds, const QString& sheetTitle)
{
    int columns = 0;
    for (const QStringList& r : rows)
        columns = std::max(columns, int(r.size()));
    return writeXlsx(
        int(rows.size()), columns, [&](int x, int r) { return rows[r].value(x); }, [](int) { return 100; },
        [&](int x) { return kinds.value(x, CellKind::Text); }, fileName, error, progress, sheetTitle);
}

} // namespace vessar::ui
