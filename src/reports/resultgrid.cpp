/*
 * Keeps report cells as rows of text that may differ in length, and passes texts through kept, so
 * that equal ones share one character buffer.
 */
#include "reports/resultgrid.h"

#include <utility>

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
    r[col] = kept(text);
}

int ResultGrid::addRow(const QStringList& cells)
{
    m_rows.push_back(cells);
    QStringList& r = m_rows.last();
    for (qsizetype i = 0; i < r.size(); ++i) {
        const QString& text = std::as_const(r).at(i);
        if (text.isEmpty())
            continue;
        const QString k = kept(text);
        // Equal data pointers mean the shared text is already in place; skipping the write, like
        // reading through std::as_const, avoids detaching a list still shared with the caller.
        if (k.constData() != text.constData())
            r[i] = k;
    }
    return int(m_rows.size()) - 1;
}

QString ResultGrid::kept(const QString& text)
{
    if (text.isEmpty())
        return text;
    const auto it = m_texts.constFind(text);
    if (it != m_texts.constEnd())
        return *it;
    m_texts.insert(text);
    return text;
}

} // namespace vessar::reports
