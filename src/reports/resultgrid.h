#pragma once
// The result grids of the built-in reports as plain values: a builder writes the report's content
// into one as text (StringGrid1, the list grid, or StringGrid2, the matrix grid, rows from 0), and
// the report's layout reads it back while the report is laid out. ListBox10 is the ids of the
// people of the report in the row order of StringGrid2.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::reports {

class ResultGrid {
public:
    // Empty: no row.
    void clear() { m_rows.clear(); m_texts.clear(); }
    int rowCount() const { return int(m_rows.size()); }
    // Out-of-range reads give an empty text.
    QString cell(int col, int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(col) : QString(); }
    // Writes grow the grid to the row and column.
    void setCell(int col, int row, const QString& text);
    // Appends a row; returns its number.
    int addRow(const QStringList& cells = {});
    // Drops the last row (none when empty).
    void removeLastRow() { if (!m_rows.isEmpty()) m_rows.removeLast(); }
    const QStringList& row(int row) const { return m_rows[row]; }

private:
    // The text as kept: a text met before shares that one's characters.
    QString kept(const QString& text);
    QVector<QStringList> m_rows;
    // The texts the grid holds, each once: a builder writes the same times, numbers and names in
    // many rows, and each of their copies would otherwise hold characters of its own.
    QSet<QString> m_texts;
};

// What a built-in builder leaves for its layout.
struct ReportResult {
    ResultGrid list;     // StringGrid1
    ResultGrid matrix;   // StringGrid2
    QStringList people;  // ListBox10
};

} // namespace vessar::reports
