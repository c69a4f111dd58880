#pragma once
// Writing a spreadsheet workbook (.xlsx, libxlsxwriter) row by row in bounded memory. The workbook
// is written under a temporary name beside the chosen file (the library's scratch files go there
// too) and takes the chosen name only once complete; every write's result is read, and the first
// failure ends the export with a message for the operator, leaving no file behind. The closed file
// is read back (CheckWorkbookFile) before it is put in place. A table goes on over as many sheets
// as its rows need: a sheet holds 1 048 576 rows.
#include <QByteArray>
#include <QString>

#include <vector>

namespace vessar::xlsx {
// The rows of a sheet.
constexpr int kRowsPerSheet = 1048576;
} // namespace vessar::xlsx

#ifdef VESSAR_HAVE_XLSXWRITER
#include <xlsxwriter.h>

namespace vessar::xlsx {

class SheetTable;

// The text without the characters a sheet's XML cannot hold.
QString Holdable(const QString& text);

class Workbook {
public:
    explicit Workbook(const QString& path);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* book() const { return m_book; }
    bool ok() const { return m_why.isEmpty(); }
    // Why the workbook failed (empty while it has not).
    const QString& why() const { return m_why; }
    // Keeps the first failure; later ones follow from it. `where` names the cell or sheet.
    bool check(lxw_error rc, const QString& where = {});
    void fail(const QString& why);
    // A format of the workbook (nullptr, and the workbook failed, when there is no memory).
    lxw_format* addFormat();
    // Finishes the tables, closes the workbook and puts it in place of the chosen file: empty on
    // success, else why it failed (the temporary file is removed).
    QString commit();

private:
    friend class SheetTable;
    QString m_path;
    QString m_part;
    lxw_workbook* m_book = nullptr;
    std::vector<SheetTable*> m_tables;
    QByteArray m_scratch; // the folder of the library's scratch files
    QString m_why;
    bool m_closed = false;
};

// One table of a workbook, its rows numbered from 0 over all its sheets: the first sheet is named
// after the title (SheetNameFromTitle), rows past a sheet's last row go on in the next one, named
// "title (2)", "title (3)"... Each further sheet opens with the table's heading rows (see
// beginHeadings), then the rows that go on there. The library keeps only the current row in
// memory, so cells are written strictly in row order (within a row any column order); writing a
// row before the current one fails the workbook rather than losing the cell. A text loses the
// characters a sheet cannot hold (the controls but tab and line breaks, U+FFFE, U+FFFF and halves
// of surrogate pairs standing alone).
class SheetTable {
public:
    SheetTable(Workbook& book, const QString& title, int rowsPerSheet = kRowsPerSheet);
    ~SheetTable();
    SheetTable(const SheetTable&) = delete;
    SheetTable& operator=(const SheetTable&) = delete;

    // The rows written from beginHeadings() (before the table's first row) to endHeadings() are
    // the table's headings: every further sheet opens with them, with their cells, formats,
    // merged ranges and heights. They are repeated only when they end before the first sheet's
    // last row and leave room for a row on a sheet; a range merged from them into the rows below
    // is merged within them there.
    void beginHeadings();
    void endHeadings();
    // The rows each further sheet opens with (0 while none are kept).
    int headingRows() const { return m_headRows; }

    // Column widths of every sheet of the table, in characters or in pixels.
    void setColumnWidth(int col, double width);
    void setColumnPixels(int col, int pixels);
    // The height of a row in points (the current row or a later one; the largest asked wins).
    void setRowHeight(int row, double points);
    bool writeString(int row, int col, const QString& text, lxw_format* format);
    bool writeNumber(int row, int col, double value, lxw_format* format);
    bool writeDateTime(int row, int col, const lxw_datetime& value, lxw_format* format);
    bool writeBlank(int row, int col, lxw_format* format);
    // Merges the range; its first cell is written apart, its other cells get `format` as their
    // rows come. A range going on past a sheet's end is merged on its first sheet, the rest of it
    // carries the format.
    void merge(int firstRow, int firstCol, int lastRow, int lastCol, lxw_format* format);
    // The sheet and its row where row `row` of the table goes (the sheet is added when needed).
    lxw_worksheet* sheetOf(int row);
    lxw_row_t rowIn(int row) const;
    int sheetCount() const { return int(m_sheets.size()); }
    // Rows begun so far (the last row written + 1).
    int rowCount() const { return m_row + 1; }
    // Writes what the last rows still owe (heights, merged cells' formats) and checks the sheets'
    // scratch files; Workbook::commit calls it.
    void finish();

private:
    friend class Workbook;
    struct Carried { // the lower rows of a merged range
        int lastRow;
        int firstCol, lastCol;
        lxw_format* format;
    };
    // One write to a sheet, as a heading row keeps it for the further sheets.
    struct Put {
        enum Kind { String, Number, DateTime, Blank, Merge, Height } kind;
        int row, col;
        int lastRow = 0, lastCol = 0; // of a merged range
        lxw_format* format = nullptr;
        QByteArray text;
        double number = 0; // a number or a row height
        lxw_datetime when{};
    };
    enum class Headings { None, Open, Kept };
    bool begin(int row);
    void endRow();
    // The table's sheet of a row, from 0, and the last table row that sheet holds.
    int sheetIndex(int row) const;
    int lastRowOfSheet(int sheet) const;
    // Writes `put` to `sheet` at its row `at` there, counts the row as written when the write
    // gives it a cell or a height, and keeps it while the headings are written.
    bool apply(lxw_worksheet* sheet, int index, lxw_row_t at, Put put);
    bool write(Put put);
    QString cellName(int row, int col) const;
    // The result of a write to the cell: the cell is named (for the message) only when it failed.
    bool checkCell(lxw_error rc, int row, int col);

    Workbook& m_book;
    QString m_title;
    int m_rowsPerSheet;
    std::vector<lxw_worksheet*> m_sheets;
    std::vector<qint64> m_rowsWritten; // rows with a cell or a height, of each sheet
    std::vector<qint64> m_lastWritten; // the last of them on each sheet
    struct Width {
        int col;
        bool pixels;
        double value;
    };
    bool applyWidth(lxw_worksheet* sheet, const Width& w);
    bool sheetWritten(lxw_worksheet* sheet);

    std::vector<Width> m_widths;
    Headings m_headings = Headings::None;
    int m_headRows = 0;
    std::vector<Put> m_headPuts;
    int m_row = -1;
    double m_height = 0;
    std::vector<Carried> m_carried;
    bool m_finished = false;
};

} // namespace vessar::xlsx
#endif
