#include "reports/resultgrid.h"

namespace vessar::reports {

void ResultGrid::setCell(int col, int row, const QString& text)
{
    if (col < 0 || row < 0)
        return;
    if (row >= m_rows.size())
        m_rows.resize(row + 1);
    QStringList& r = m_rows[row];
    while (r.size() <= col)
        r << QString();
    r[col] = text;
}

int ResultGrid::addRow(const QStringList& cells)
{
    m_rows.push_back(cells);
    return int(m_rows.size()) - 1;
}

} // namespace vessar::reports
