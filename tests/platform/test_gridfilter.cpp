// The client-side grid filter: the condition syntax on single cells, and rows hidden and shown.
#include "platform/ui/grid.h"
#include "platform/ui/gridfilter.h"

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
