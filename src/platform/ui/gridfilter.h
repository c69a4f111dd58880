#pragma once
// The client-side filter of a loaded grid: conditions per column in the filter syntax that the
// operator types, evaluated on the grid's cells; rows that fail a condition are hidden while the
// filter is active.
//
// Syntax of a condition:
//   *  any number of characters        ?  one character
//   >  <  >=  <=  greater, less, ...   =  equal         !  not equal (does not match)
//   &  logical AND                     ^  logical OR (binds weaker than &)
//   "..." text taken as it stands (blanks, and the signs above, inside)
// A condition without a comparison sign matches the whole cell, wildcards expanded; letters
// compare without regard to case. Comparisons compare numbers as numbers ("1,5" and "1.5"),
// dates written dd.mm.yyyy as dates, and other texts alphabetically.
#include <QObject>
#include <QString>
#include <QStringView>
#include <QVector>

#include <utility>

namespace vessar::ui {

class StringGrid;

// True when the cell satisfies the condition.
bool MatchesGridCondition(const QString& cell, const QString& condition);
// A pattern of * (any characters) and ? (one character), quoted parts taken as they stand,
// matched against a whole cell without regard to case; the comparison and logical signs have no
// meaning here. Made once for a search or a filter that tries it on many cells: the pieces
// between the stars are compared in place (a search for "*text*" is a case-blind "contains"),
// without a regular expression per cell.
class GridWildcard {
public:
    explicit GridWildcard(const QString& pattern);
    bool matches(QStringView cell) const;

private:
    // A piece between stars: literal runs and single-character wildcards in order.
    struct Piece {
        QVector<QString> parts; // an empty part stands for "?"
        int chars = 0;          // the characters a match spans when the piece has no "?"
        bool hasAny = false;    // holds a "?"
    };
    // The end of a match of `piece` starting at `at`, or -1.
    static qsizetype matchAt(const Piece& piece, QStringView cell, qsizetype at);
    // The start of the first match of `piece` at `from` or later, its end in `end`; -1 when none.
    static qsizetype find(const Piece& piece, QStringView cell, qsizetype from, qsizetype* end);

    QVector<Piece> m_pieces;
    bool m_leadingStar = false;
    bool m_trailingStar = false;
};

// True when the whole cell matches the pattern (see GridWildcard).
bool MatchesGridWildcard(const QString& cell, const QString& pattern);

class GridFilter : public QObject {
    Q_OBJECT
public:
    // The filter of the grid, made on first use; it lives as long as the grid.
    static GridFilter* of(StringGrid* grid);

    void clearConditions();
    void addCondition(int col, const QString& condition);
    const QVector<std::pair<int, QString>>& conditions() const { return m_conditions; }

    bool isActive() const { return m_active; }
    // Switching on hides the rows that fail; switching off shows every row.
    void setActive(bool on);
    // Evaluates the rows again (after the grid was refilled).
    void apply();
    // Whether a data row satisfies every condition.
    bool rowPasses(int row) const;

private:
    explicit GridFilter(StringGrid* grid);
    StringGrid* m_grid;
    QVector<std::pair<int, QString>> m_conditions;
    bool m_active = false;
};

} // namespace vessar::ui
