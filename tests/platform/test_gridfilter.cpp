// The client-side grid filter: the condition syntax on single cells, and rows hidden and shown.
#include "platform/ui/grid.h"
#include "platform/ui/gridfilter.h"

#include <QRegularExpression>

#include <random>

#include <gtest/gtest.h>

using namespace vessar::ui;

TEST(GridFilter, ConditionSyntax)
{
    struct Case { const char* cell; const char* condition; bool matches; };
    const Case cases[] = {
        {"Иванов", "Иванов", true},
        {"Иванов", "иванов", true},       // letters without regard to case
        {"Иванова", "Иванов", false},     // the whole cell
        {"Иванова", "Иван*", true},
        {"Иванова", "*ано*", true},
        {"Иванов", "Ива?ов", true},
        {"Иванов", "Ива?ов?", false},
        {"Mac Neil", "Mac\" \"Neil", true},  // a quoted blank
        {"Mac  Neil", "Mac\" \"Neil", false},
        {"a*b", "a\"*\"b", true},           // a quoted sign is a character
        {"axb", "a\"*\"b", false},
        {"15", ">9", true},                 // numbers as numbers
        {"15", "<9", false},
        {"1,5", ">=1.5", true},
        {"2", "<=1,5", false},
        {"01.02.2024", ">31.01.2024", true}, // dates as dates
        {"01.02.2024", "<31.01.2024", false},
        {"Б", ">А", true},                  // texts alphabetically
        {"abc", "=ABC", true},
        {"abc", "=ab", false},
        {"abc", "!abc", false},
        {"abd", "!abc", true},
        {"abd", "!ab*", false},
        {"5", ">1&<9", true},               // AND
        {"10", ">1&<9", false},
        {"1700000000002", "1700000000001^1700000000002^1700000000003", true}, // OR
        {"1700000000004", "1700000000001^1700000000002", false},
        {"7", ">1&<3^7", true},             // & binds stronger than ^
        {"", "", true},
        {"x", "", false},
        {"x^y", "\"x^y\"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesGridCondition(QString::fromUtf8(c.cell), QString::fromUtf8(c.condition)), c.matches)
            << c.cell << " / " << c.condition;
    EXPECT_TRUE(MatchesGridWildcard(QStringLiteral("a>b"), QStringLiteral("*>*")));
}

// The wildcard matched in place gives what the pattern as a regular expression over the whole
// cell gives (quoted parts literal, * any characters, ? one, letters without regard to case), on
// generated patterns and cells of a small alphabet with Cyrillic letters in both cases, a blank,
// the signs and a character outside the basic plane.
TEST(GridFilter, WildcardMatchesAsItsRegularExpression)
{
    auto expression = [](const QString& pattern) {
        QString rx, literal; // literal runs escaped whole, so a surrogate pair stays one character
        bool quoted = false;
        for (QChar c : pattern) {
            if (c == QLatin1Char('"')) {
                quoted = !quoted;
                continue;
            }
            if (!quoted && (c == QLatin1Char('*') || c == QLatin1Char('?'))) {
                rx += QRegularExpression::escape(literal) + (c == QLatin1Char('*') ? QStringLiteral(".*") : QStringLiteral("."));
                literal.clear();
            } else {
                literal += c;
            }
        }
        rx += QRegularExpression::escape(literal);
        return QRegularExpression(QRegularExpression::anchoredPattern(rx), QRegularExpression::CaseInsensitiveOption
                                                                              | QRegularExpression::DotMatchesEverythingOption);
    };
    const QStringList letters = {QStringLiteral("а"), QStringLiteral("А"), QStringLiteral("б"), QStringLiteral("Ё"),
                                 QStringLiteral("ё"), QStringLiteral("x"), QStringLiteral("X"), QStringLiteral(" "),
                                 QStringLiteral("*"), QStringLiteral("?"), QStringLiteral("\U0001F600")};
    const QStringList signs = {QStringLiteral("*"), QStringLiteral("?"), QStringLiteral("\"")};
    std::mt19937 random(69);
    auto text = [&](int length, bool pattern) {
        QString out;
        for (int i = 0; i < length; ++i)
            out += pattern && random() % 3 == 0 ? signs[random() % signs.size()] : letters[random() % letters.size()];
        return out;
    };
    int matched = 0;
    for (int p = 0; p < 400; ++p) {
        QString pattern = text(int(random() % 6), true);
        if (pattern.count(QLatin1Char('"')) % 2)
            pattern += QLatin1Char('"');
        const QRegularExpression rx = expression(pattern);
        const GridWildcard wildcard(pattern);
        for (int c = 0; c < 60; ++c) {
            const QString cell = text(int(random() % 7), false);
            const bool expected = rx.match(cell).hasMatch();
            matched += expected ? 1 : 0;
            ASSERT_EQ(wildcard.matches(cell), expected) << pattern.toStdString() << " / " << cell.toStdString();
        }
    }
    EXPECT_GT(matched, 500);
    // The search's own form: a text, its blanks quoted, between stars.
    EXPECT_TRUE(GridWildcard(QStringLiteral("*\"ан \"Пе*")).matches(QStringLiteral("Иван Петров")));
    EXPECT_FALSE(GridWildcard(QStringLiteral("*\"ан  \"Пе*")).matches(QStringLiteral("Иван Петров")));
}

TEST(GridFilter, RowsHiddenWhileActive)
{
    StringGrid grid;
    grid.SetColCount(2);
    grid.AddRow({QStringLiteral("1"), QStringLiteral("Иванов")});
    grid.AddRow({QStringLiteral("2"), QStringLiteral("Петров")});
    grid.AddRow({QStringLiteral("3"), QStringLiteral("Иванова")});
    GridFilter* f = GridFilter::of(&grid);
    EXPECT_EQ(GridFilter::of(&grid), f);
    f->addCondition(1, QStringLiteral("Иван*"));
    EXPECT_FALSE(grid.isRowHidden(1)); // not active yet
    f->setActive(true);
    EXPECT_FALSE(grid.isRowHidden(0));
    EXPECT_TRUE(grid.isRowHidden(1));
    EXPECT_FALSE(grid.isRowHidden(2));
    f->addCondition(0, QStringLiteral(">1"));
    EXPECT_TRUE(grid.isRowHidden(0));
    EXPECT_FALSE(grid.isRowHidden(2));
    f->setActive(false);
    EXPECT_FALSE(grid.isRowHidden(0));
    EXPECT_FALSE(grid.isRowHidden(1));
    f->setActive(true);
    f->clearConditions();
    EXPECT_FALSE(grid.isRowHidden(1));
}
