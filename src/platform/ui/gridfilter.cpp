/*
 * Turns filter text into parsed objects, tests grid cells against them and hides the rows that
 * fail. A Condition splits the text at ^ and then at &; each resulting Term either holds a
 * GridWildcard or compares values through compareValues. GridFilter keeps only column numbers and
 * condition texts, and apply() parses them afresh for a pass over the rows. Changed conditions
 * reach the grid at once while the filter is active, otherwise when it is next switched on.
 */
#include "platform/ui/gridfilter.h"

#include "platform/ui/grid.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace vessar::ui {

namespace {

// Splits at `sep` outside double quotes.
QStringList splitOutsideQuotes(const QString& text, QChar sep)
{
    // The quote characters stay in the parts, because Term and GridWildcard still need them to
    // tell a quoted sign from a working one. Without a closing quote the rest of the text counts
    // as quoted and is not split.
    QStringList parts;
    QString cur;
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == sep && !quoted) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last part is added even when empty, so the result has at least one part: "" gives one
    // empty part, "a^" gives "a" and "".
    parts << cur;
    return parts;
}

QString unquoted(const QString& s)
{
    QString out = s;
    out.remove(QLatin1Char('"'));
    return out;
}

// <0, 0, >0: numbers as numbers, dates as dates, else texts without regard to case.
int compareValues(const QString& cellIn, const QString& valueIn)
{
    const QString cell = cellIn.trimmed();
    const QString value = valueIn.trimmed();
    bool okA = false;
    bool okB = false;
    // Both sides must parse as numbers for this branch. "9" against "10" gives -1 here, while as
    // text "9" would come after "10".
    const double a = QString(cell).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&okA);
    const double b = QString(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&okB);
    if (okA && okB)
        return a < b ? -1 : (a > b ? 1 : 0);
    // Only the first ten characters are read, so a time after the date is ignored: "02.01.2024
    // 14:30" against "15.12.2023" gives 1, although as text it would sort first.
    const QDate da = QDate::fromString(cell.left(10), QStringLiteral("dd.MM.yyyy"));
    const QDate db = QDate::fromString(value.left(10), QStringLiteral("dd.MM.yyyy"));
    if (da.isValid() && db.isValid())
        return da < db ? -1 : (da > db ? 1 : 0);
    // An empty cell is neither a number nor a date, so it ends up here and sorts before a
    // non-empty value.
    return QString::compare(cell, value, Qt::CaseInsensitive);
}

// One term of a condition: a wildcard match (negated by "!") or a comparison with a value.
struct Term {
    enum class Op { Match, NotMatch, Ge, Le, Gt, Lt };
    Op op = Op::Match;
    // Set exactly when op is Match or NotMatch, which is why matches() may dereference it there.
    // The other operators use value instead.
    std::optional<GridWildcard> pattern;
    QString value;

    explicit Term(const QString& term)
    {
        // The first sign that fits wins, so the two-character signs must stand before ">" and "<".
        // Otherwise ">=5" would be read as ">" with the value "=5".
        static const std::pair<const char*, Op> kSigns[] = {{">=", Op::Ge}, {"<=", Op::Le}, {">", Op::Gt},
                                                            {"<", Op::Lt},  {"=", Op::Match}, {"!", Op::NotMatch}};
        QString rest = term;
        for (const auto& [sign, o] : kSigns) {
            const QLatin1String s(sign);
            // The sign must be the very first character: a blank or a quote before it makes the
            // whole term a pattern. Blanks in a pattern count, whereas compareValues trims both
            // sides.
            if (term.startsWith(s)) {
                op = o;
                rest = term.mid(s.size());
                break;
            }
        }
        if (op == Op::Match || op == Op::NotMatch)
            pattern.emplace(rest);
        else
            value = unquoted(rest);
    }
    bool matches(const QString& cell) const
    {
        switch (op) {
        case Op::Match: return pattern->matches(cell);
        case Op::NotMatch: return !pattern->matches(cell);
        case Op::Ge: return compareValues(cell, value) >= 0;
        case Op::Le: return compareValues(cell, value) <= 0;
        case Op::Gt: return compareValues(cell, value) > 0;
        case Op::Lt: return compareValues(cell, value) < 0;
        }
        return false;
    }
};

// A condition read once: alternatives (^) of terms that must all hold (&).
struct Condition {
    std::vector<std::vector<Term>> alternatives;

    explicit Condition(const QString& condition)
    {
        // Splitting at ^ first is what makes & bind tighter. ">5&<10^=20" becomes {>5, <10} and
        // {=20}: the cell 20 fails at <10 but passes through the second alternative. An empty
        // condition becomes one empty pattern and accepts only empty cells.
        for (const QString& alternative : splitOutsideQuotes(condition, QLatin1Char('^'))) {
            std::vector<Term> terms;
            for (const QString& term : splitOutsideQuotes(alternative, QLatin1Char('&')))
                terms.emplace_back(term);
            alternatives.push_back(std::move(terms));
        }
    }
    bool matches(const QString& cell) const
    {
        for (const std::vector<Term>& terms : alternatives) {
            bool all = true;
            for (const Term& t : terms)
                if (!(all = t.matches(cell)))
                    break;
            if (all)
                return true;
        }
        return false;
    }
};

} // namespace

GridWildcard::GridWildcard(const QString& pattern)
{
    // The piece being collected. "ab*c?d*" ends as the pieces {"ab"} and {"c", "", "d"}, with
    // m_trailingStar set and m_leadingStar not.
    Piece piece;
    QString literal;
    bool quoted = false;
    bool any = false; // a star was met since the last piece began
    auto endLiteral = [&] {
        if (!literal.isEmpty()) {
            piece.parts << literal;
            piece.chars += int(literal.size());
            literal.clear();
        }
    };
    auto endPiece = [&] {
        endLiteral();
        // A piece without parts is dropped, so "**" works like one star, and find() can rely on a
        // stored piece having a first part.
        if (!piece.parts.isEmpty())
            m_pieces << piece;
        piece = Piece();
    };
    for (QChar c : pattern) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && c == QLatin1Char('*')) {
            if (m_pieces.isEmpty() && piece.parts.isEmpty() && literal.isEmpty())
                m_leadingStar = true;
            endPiece();
            any = true;
        } else if (!quoted && c == QLatin1Char('?')) {
            endLiteral();
            piece.parts << QString();
            piece.hasAny = true;
            any = false;
        } else {
            literal += c;
            any = false;
        }
    }
    endPiece();
    m_trailingStar = any;
}

qsizetype GridWildcard::matchAt(const Piece& piece, QStringView cell, qsizetype at)
{
    for (const QString& part : piece.parts) {
        if (part.isEmpty()) { // one character, a surrogate pair whole
            if (at >= cell.size())
                return -1;
            at += cell[at].isHighSurrogate() && at + 1 < cell.size() && cell[at + 1].isLowSurrogate() ? 2 : 1;
            continue;
        }
        if (at + part.size() > cell.size()
            || QStringView(cell).mid(at, part.size()).compare(part, Qt::CaseInsensitive) != 0)
            return -1;
        at += part.size();
    }
    return at;
}

qsizetype GridWildcard::find(const Piece& piece, QStringView cell, qsizetype from, qsizetype* end)
{
    const QString& first = piece.parts.first();
    for (qsizetype at = from; at <= cell.size();) {
        // A literal start lets indexOf skip to the next candidate. A piece that begins with "?"
        // has no text to look for, so each position is tried in turn.
        if (!first.isEmpty()) {
            at = cell.indexOf(first, at, Qt::CaseInsensitive);
            if (at < 0)
                return -1;
        }
        const qsizetype e = matchAt(piece, cell, at);
        if (e >= 0) {
            *end = e;
            return at;
        }
        ++at;
    }
    return -1;
}

bool GridWildcard::matches(QStringView cell) const
{
    // Without pieces the pattern has no characters to match: stars alone accept any cell, no star
    // accepts only an empty one.
    if (m_pieces.isEmpty())
        return m_leadingStar || cell.isEmpty();
    qsizetype at = 0;
    qsizetype lastFrom = 0; // where the last piece may begin
    int first = 0;
    int last = int(m_pieces.size()) - 1;
    if (!m_leadingStar) {
        at = matchAt(m_pieces.first(), cell, 0);
        if (at < 0)
            return false;
        if (last == 0)
            return m_trailingStar || at == cell.size();
        first = 1;
    }
    // The pieces between stars, each at its first place after the one before: an earlier place
    // leaves every later piece at least the room a later one would.
    const int middleEnd = m_trailingStar ? last + 1 : last;
    // With a trailing star nothing pins the last piece to the end of the cell, so it is searched
    // for like a middle one.
    for (int i = first; i < middleEnd; ++i) {
        qsizetype end = 0;
        if (find(m_pieces[i], cell, at, &end) < 0)
            return false;
        at = end;
    }
    if (m_trailingStar)
        return true;
    // The last piece ends the cell.
    lastFrom = at;
    const Piece& tail = m_pieces[last];
    if (!tail.hasAny) {
        // Without "?" the tail has one possible start, and it must not reach back into text
        // already matched. "ab*ba" on "aba" leaves lastFrom at 2 but start is 3 - 2 = 1, so there
        // is no match.
        const qsizetype start = cell.size() - tail.chars;
        return start >= lastFrom && matchAt(tail, cell, start) == cell.size();
    }
    // A "?" spans one or two code units, so the tail's length is not known ahead and the starts
    // are tried from the end backwards.
    for (qsizetype start = cell.size(); start >= lastFrom; --start)
        if (matchAt(tail, cell, start) == cell.size())
            return true;
    return false;
}

bool MatchesGridWildcard(const QString& cell, const QString& pattern)
{
    return GridWildcard(pattern).matches(cell);
}

// Parses the condition on each call; apply() avoids that by keeping Condition objects for its
// pass.
bool MatchesGridCondition(const QString& cell, const QString& condition)
{
    return Condition(condition).matches(cell);
}

GridFilter::GridFilter(StringGrid* grid)
    : QObject(grid)
    , m_grid(grid)
{
    // of() finds an existing filter by this name. If the two strings differed, each call would
    // create another filter.
    setObjectName(QStringLiteral("gridfilter"));
}

GridFilter* GridFilter::of(StringGrid* grid)
{
    if (!grid)
        return nullptr;
    if (auto* f = grid->findChild<GridFilter*>(QStringLiteral("gridfilter"), Qt::FindDirectChildrenOnly))
        return f;
    return new GridFilter(grid);
}

void GridFilter::clearConditions()
{
    m_conditions.clear();
    if (m_active)
        apply();
}

// Conditions accumulate: two on the same column must both hold, and an earlier one is not
// replaced.
void GridFilter::addCondition(int col, const QString& condition)
{
    m_conditions.push_back({col, condition});
    if (m_active)
        apply();
}

void GridFilter::setActive(bool on)
{
    m_active = on;
    apply();
}

// Answers from the stored conditions whether or not the filter is active, and without looking at
// the hidden state.
bool GridFilter::rowPasses(int row) const
{
    for (const auto& [col, condition] : m_conditions)
        if (!MatchesGridCondition(m_grid->Cells(col, row), condition))
            return false;
    return true;
}

void GridFilter::apply()
{
    // Each condition is read once for the whole pass, not once per row.
    std::vector<std::pair<int, Condition>> conditions;
    // While inactive the list stays empty and the loop below shows the rows again.
    if (m_active)
        for (const auto& [col, condition] : m_conditions)
            conditions.emplace_back(col, Condition(condition));
    const auto passes = [&](int row) {
        for (const auto& [col, condition] : conditions)
            if (!condition.matches(m_grid->Cells(col, row)))
                return false;
        return true;
    };
    // Model row i is grid row i + 1. Only rows whose state changes are touched, with painting
    // suspended: the view does work for every hidden-state change.
    m_grid->BeginUpdate();
    for (int row = 1; row < m_grid->RowCount(); ++row) {
        const bool hide = m_active && !passes(row);
        // The filter decides the hidden state of the data rows alone: a row hidden by other means
        // is shown again here if it passes.
        if (m_grid->isRowHidden(row - 1) != hide)
            m_grid->setRowHidden(row - 1, hide);
    }
    m_grid->EndUpdate();
}

} // namespace vessar::ui
