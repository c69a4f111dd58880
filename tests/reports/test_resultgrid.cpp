// The builders' result grid keeps each text once: a cell written again, or a text the caller
// changes afterwards, must leave every other cell holding the same text as it was.
#include "reports/resultgrid.h"

#include <gtest/gtest.h>

using vessar::reports::ResultGrid;

TEST(ResultGrid, CellsOfOneTextStayApartWhenOneIsWrittenAgain) {
    ResultGrid g;
    QString caller = QStringLiteral("9:15:00");
    g.addRow({QStringLiteral("interval"), caller, QStringLiteral("9:15:00")});
    g.addRow({QStringLiteral("interval"), QStringLiteral("9:15:00")});
    g.setCell(3, 1, QStringLiteral("9:15:00"));
    caller[0] = QLatin1Char('8');
    g.setCell(1, 1, QStringLiteral("13:00:00"));
    g.setCell(2, 0, QString());
    EXPECT_EQ(g.row(0), QStringList({"interval", "9:15:00", ""}));
    EXPECT_EQ(g.row(1), QStringList({"interval", "13:00:00", "", "9:15:00"}));
    EXPECT_EQ(g.cell(7, 1), QString());
    g.removeLastRow();
    g.addRow({QStringLiteral("9:15:00")});
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("9:15:00"));
    g.clear();
    EXPECT_EQ(g.rowCount(), 0);
    EXPECT_EQ(g.cell(0, 0), QString());
}
