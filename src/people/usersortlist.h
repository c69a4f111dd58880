#pragma once
// The sort of the users table: one entry per line in priority order, each a direction digit
// ("1" ascending, "2" descending) followed by a grid column number ("12" = surname ascending).
#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::people {

struct SortTerm {
    QString expression; // "a.lname"
    bool descending = false;
};

class UserSortList {
public:
    UserSortList() = default;
    explicit UserSortList(const QString& text) { setText(text); }

    // "12": the sort of a new table and of an opened section.
    static QString defaultText() { return QStringLiteral("12"); }

    QString text() const { return m_entries.join(QLatin1Char('\n')); }
    void setText(const QString& text);
    const QStringList& entries() const { return m_entries; }

    // A header click on grid column `col` (1 .. 12; others change nothing). With Shift the
    // column's entry toggles in place or is appended ascending; without, the list becomes that
    // column alone: toggled when it was listed, else ascending.
    void headerClicked(int col, bool shift);

    // 1-based place of the column in the list, 0 when not listed.
    int placeOf(int col) const;
    // 1 ascending, 2 descending, 0 not listed.
    int directionOf(int col) const;

    // The terms of the listed columns that sort, in order, then a.id ascending. Text columns but
    // the tab number sort in the Russian reader's order (vessar::db::RussianOrder of the column).
    QVector<SortTerm> terms() const;
    // The same as ORDER BY text: "<position name>,<surname> DESC,a.id".
    QString orderBy() const;

    // The sort term of a grid column ("a.tabnum" for 1, ...), empty when the column does not sort.
    static QString columnTerm(int col);

private:
    int indexOf(int col) const;
    QStringList m_entries;
};

} // namespace vessar::people
