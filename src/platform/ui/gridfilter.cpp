#include "platform/ui/gridfilter.h"

#include "platform/ui/grid.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <vector>

namespace vessar::ui {

namespace {

// Splits at `sep` outside double quotes.
QStringList splitOutsideQuotes(const QString& text, QChar sep)
{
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
    parts << cur;
    return parts;
}

// The pattern as a regular expression over the whole cell: quoted parts literal, * and ? outside.
QRegularExpression compileWildcard(const QString& pattern)
{
    QString rx;
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (!quoted && c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// A filter tests one pattern against every row: compiling it per cell made a filter over 100 000
// rows take seconds, so the compiled patterns are kept (a few, per thread).
QRegularExpression wildcard(const QString& pattern)
{
    thread_local QHash<QString, QRegularExpression> compiled;
    if (auto it = compiled.constFind(pattern); it != compiled.constEnd())
        return *it;
    if (compiled.size() >= 64)
        compiled.clear();
    QRegularExpression rx = compileWildcard(pattern);
    rx.optimize();
    return *compiled.insert(pattern, rx);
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
    const double a = QString(cell).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&okA);
    const double b = QString(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&okB);
    if (okA && okB)
        return a < b ? -1 : (a > b ? 1 : 0);
    const QDate da = QDate::fromString(cell.left(10), QStringLiteral("dd.MM.yyyy"));
    const QDate db = QDate::fromString(value.left(10), QStringLiteral("dd.MM.yyyy"));
    if (da.isValid() && db.isValid())
        return da < db ? -1 : (da > db ? 1 : 0);
    return QString::compare(cell, value, Qt::CaseInsensitive);
}

// A pattern of * and ? made ready for many cells: one without wildcards compares the whole cell
// as it stands (no expression to run), others run their compiled expression.
struct Wildcard {
    QString literal;
    bool plain = false;
    QRegularExpression rx;

    explicit Wildcard(const QString& pattern)
    {
        bool quoted = false;
        plain = true;
        for (QChar c : pattern) {
            if (c == QLatin1Char('"')) {
                quoted = !quoted;
                continue;
            }
            if (!quoted && (c == QLatin1Char('*') || c == QLatin1Char('?'))) {
                plain = false;
                break;
            }
            literal += c;
        }
        if (!plain) {
            literal.clear();
            rx = wildcard(pattern);
        }
    }
    bool matches(const QString& cell) const
    {
        return plain ? QString::compare(cell, literal, Qt::CaseInsensitive) == 0 : rx.match(cell).hasMatch();
    }
};

// One term of a condition: a wildcard match (negated by "!") or a comparison with a value.
struct Term {
    enum class Op { Match, NotMatch, Ge, Le, Gt, Lt };
    Op op = Op::Match;
    std::optional<Wildcard> pattern;
    QString value;

    explicit Term(const QString& term)
    {
        static const std::pair<const char*, Op> kSigns[] = {{">=", Op::Ge}, {"<=", Op::Le}, {">", Op::Gt},
                                                            {"<", Op::Lt},  {"=", Op::Match}, {"!", Op::NotMatch}};
        QString rest = term;
        for (const auto& [sign, o] : kSigns) {
            const QLatin1String s(sign);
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

QRegularExpression GridWildcard(const QString& pattern)
{
    QRegularExpression rx = wildcard(pattern);
    rx.optimize();
    return rx;
}

bool MatchesGridWildcard(const QString& cell, const QString& pattern)
{
    return wildcard(pattern).match(cell).hasMatch();
}

bool MatchesGridCondition(const QString& cell, const QString& condition)
{
    return Condition(condition).matches(cell);
}

GridFilter::GridFilter(StringGrid* grid)
    : QObject(grid)
    , m_grid(grid)
{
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
        if (m_grid->isRowHidden(row - 1) != hide)
            m_grid->setRowHidden(row - 1, hide);
    }
    m_grid->EndUpdate();
}

} // namespace vessar::ui
