/*
 * Keeps the users table's sort as short text entries and turns them into ORDER BY terms. setText()
 * and headerClicked() change the list, and the other methods read it through entryColumn() and
 * indexOf(). terms() maps each entry to its expression, and orderBy() writes those out as SQL.
 */
#include "people/usersortlist.h"

#include "platform/db/russianorder.h"

namespace vessar::people {

namespace {
// Skips the direction digit: "112" is column 12 ascending, and "1x" gives -1.
int entryColumn(const QString& entry)
{
    bool ok = false;
    const int col = entry.mid(1).toInt(&ok);
    return ok ? col : -1;
}
} // namespace

void UserSortList::setText(const QString& text)
{
    m_entries.clear();
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString e = line.trimmed();
        // Later code reads the first character without a check, so nothing shorter or with another
        // digit may get in. Columns that do not sort, such as 6, are kept here and skipped by
        // terms().
        if (e.size() >= 2 && (e[0] == QLatin1Char('1') || e[0] == QLatin1Char('2')) && entryColumn(e) >= 0)
            m_entries << e;
    }
}

int UserSortList::indexOf(int col) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (entryColumn(m_entries[i]) == col)
            return i;
    return -1;
}

void UserSortList::headerClicked(int col, bool shift)
{
    if (col < 1 || col > 12)
        return;
    const int i = indexOf(col);
    auto toggled = [&](const QString& e) {
        return QString(e[0] == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1')) + e.mid(1);
    };
    const QString fresh = QStringLiteral("1") + QString::number(col);
    if (shift) {
        if (i >= 0)
            m_entries[i] = toggled(m_entries[i]);
        else
            m_entries << fresh;
    } else {
        // With "12" and "25" listed, a plain click on column 5 leaves "15" alone; with Shift it
        // leaves "12" and "15".
        m_entries = QStringList{i >= 0 ? toggled(m_entries[i]) : fresh};
    }
}

int UserSortList::placeOf(int col) const
{
    return indexOf(col) + 1;
}

int UserSortList::directionOf(int col) const
{
    const int i = indexOf(col);
    return i < 0 ? 0 : (m_entries[i][0] == QLatin1Char('2') ? 2 : 1);
}

QString UserSortList::columnTerm(int col)
{
    switch (col) {
    case 1:
        return QStringLiteral("a.tabnum");
    case 2:
        return QStringLiteral("a.lname");
    case 3:
        return QStringLiteral("a.fname");
    case 4:
        return QStringLiteral("a.sname");
    case 5:
        return QStringLiteral("b.name");
    case 7:
        return QStringLiteral("c.name");
    case 9:
    case 10:
    case 11:
    case 12:
        // Column 9 is a.dop1 and column 12 is a.dop4.
        return QStringLiteral("a.dop%1").arg(col - 8);
    default:
        return {};
    }
}

QVector<SortTerm> UserSortList::terms() const
{
    QVector<SortTerm> out;
    for (const QString& e : m_entries) {
        const int col = entryColumn(e);
        const QString term = columnTerm(col);
        if (term.isEmpty())
            continue;
        // Names, positions, departments and properties in the Russian reader's order; the tab
        // number keeps the database's own order.
        out.push_back({col == 1 ? term : vessar::db::RussianOrder(term), e[0] == QLatin1Char('2')});
    }
    // The unique id settles ties, so pages read separately neither repeat nor skip a person, and
    // the clause is not empty even without entries. The entry "21" alone gives "a.tabnum
    // DESC,a.id".
    out.push_back({QStringLiteral("a.id"), false});
    return out;
}

QString UserSortList::orderBy() const
{
    QStringList parts;
    for (const SortTerm& t : terms())
        parts << (t.descending ? t.expression + QStringLiteral(" DESC") : t.expression);
    return parts.join(QLatin1Char(','));
}

} // namespace vessar::people
