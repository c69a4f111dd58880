// The shared widgets: the string grid, its spreadsheet export, the menu bar and the status bar.
#include "platform/dialogs/messages.h"
#include "platform/ui/export.h"
#include "platform/ui/grid.h"
#include "platform/ui/menubar.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/tabbars.h"
#include "platform/ui/windows.h"
#include "platform/xlsx/workbookcheck.h"
#include "support/dayofstep.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFont>
#include <QFile>
#include <QHeaderView>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QTimer>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include <sys/resource.h>

#ifdef VESSAR_HAVE_XLSXWRITER
#include <zlib.h>
#endif

using namespace vessar::ui;

namespace {

// A grid with the header "Имя", "Код", "Сумма", "Дата" and the given data rows.
void fill(StringGrid& g, const QList<QStringList>& rows)
{
    g.SetHeaders({"Имя", "Код", "Сумма", "Дата"});
    g.SetRowCount(1);
    for (const QStringList& r : rows)
        g.AddRow(r);
}

QStringList column(const StringGrid& g, int col)
{
    QStringList out;
    for (int r = 1; r < g.RowCount(); ++r)
        out << g.Cells(col, r);
    return out;
}

void clickHeader(StringGrid& g, int col)
{
    QHeaderView* h = g.horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
}

#ifdef VESSAR_HAVE_XLSXWRITER
// Reads one member of a zip file through its central directory (stored or deflated).
QByteArray zipMember(const QByteArray& zip, const QByteArray& name)
{
    auto u16 = [&](qsizetype at) { return quint32(quint8(zip[at])) | quint32(quint8(zip[at + 1])) << 8; };
    auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return {};
    qsizetype at = u32(end + 16);
    for (quint32 n = u16(end + 10); n > 0 && zip.mid(at, 4) == QByteArray("PK\x01\x02", 4); --n) {
        const quint32 method = u16(at + 10), csize = u32(at + 20), usize = u32(at + 24);
        const quint32 nlen = u16(at + 28), xlen = u16(at + 30), clen = u16(at + 32), local = u32(at + 42);
        if (zip.mid(at + 46, nlen) == name) {
            const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
            const QByteArray packed = zip.mid(data, csize);
            if (method == 0)
                return packed;
            QByteArray out(qsizetype(usize), '\0');
            z_stream s{};
            inflateInit2(&s, -MAX_WBITS);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
            s.avail_in = uInt(packed.size());
            s.next_out = reinterpret_cast<Bytef*>(out.data());
            s.avail_out = uInt(out.size());
            const int rc = inflate(&s, Z_FINISH);
            inflateEnd(&s);
            return rc == Z_STREAM_END ? out : QByteArray();
        }
        at += 46 + nlen + xlen + clen;
    }
    return {};
}
#endif

} // namespace

TEST(StringGrid, HeaderRowIsRowZeroAndSurvivesRowOperations)
{
    StringGrid g;
    fill(g, {{"Иванов", "001"}, {"Петров", "002"}});
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.Cells(1, 0), "Код");
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal).toString(), "Код"); // the view shows row 0 as its header
    EXPECT_EQ(g.Cells(0, 2), "Петров");
    EXPECT_EQ(g.model()->index(1, 0).data().toString(), "Петров");

    g.SetCells(2, 1, "5");
    g.SetCells(9, 1, "x");   // outside: ignored
    g.SetCells(0, 99, "x");
    EXPECT_EQ(g.Cells(2, 1), "5");
    EXPECT_EQ(g.Cells(9, 1), "");
    EXPECT_EQ(g.Cells(0, -1), "");

    g.InsertRows(2);
    EXPECT_EQ(column(g, 0), QStringList({"Иванов", "", "Петров"}));
    g.RemoveRows(0);          // the header cannot be removed
    g.RemoveRows(1, 2);
    EXPECT_EQ(column(g, 0), QStringList({"Петров"}));
    EXPECT_EQ(g.Cells(0, 0), "Имя");

    g.SetRowCount(0);         // never below the header row
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.Cells(3, 0), "Дата");
    g.SetRowCount(3);
    EXPECT_EQ(g.Cells(0, 1), "");  // rows come back empty, not with old data
    g.HideColumn(1);
    g.Clear();
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.Cells(0, 0), "Имя");
    EXPECT_TRUE(g.IsHiddenColumn(1));
}

TEST(StringGrid, TickCellsTogglesByTheOperatorOnlyWhereAllowed)
{
    StringGrid g;
    fill(g, {{"a"}, {"b"}});
    g.resize(600, 300);
    g.show();
    g.AddCheckBox(1, 1, false);
    g.AddCheckBox(1, 2, true);
    EXPECT_TRUE(g.HasCheckBox(1, 1));
    EXPECT_FALSE(g.HasCheckBox(0, 1));
    EXPECT_FALSE(g.GetCheckBoxState(1, 1));
    EXPECT_TRUE(g.GetCheckBoxState(1, 2));

    QSignalSpy toggled(&g, &StringGrid::checkBoxToggled);
    g.SetCheckBoxState(1, 1, true);   // by the program: no signal
    EXPECT_TRUE(g.GetCheckBoxState(1, 1));
    EXPECT_EQ(toggled.count(), 0);

    auto clickBox = [&](int col, int row) {
        QStyleOptionViewItem opt;
        opt.initFrom(g.viewport());
        opt.rect = g.visualRect(g.model()->index(row - 1, col));
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = g.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &g);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, box.center());
    };
    clickBox(1, 2);
    EXPECT_FALSE(g.GetCheckBoxState(1, 2));
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled[0], QVariantList({1, 2, false}));

    // Only row 1 may change now.
    g.SetCheckBoxGuard([](int, int row) { return row == 1; });
    clickBox(1, 2);
    EXPECT_FALSE(g.GetCheckBoxState(1, 2));
    clickBox(1, 1);
    EXPECT_FALSE(g.GetCheckBoxState(1, 1));
    EXPECT_EQ(toggled.count(), 2);

    g.RemoveCheckBox(1, 1);
    EXPECT_FALSE(g.HasCheckBox(1, 1));
    EXPECT_FALSE(g.GetCheckBoxState(1, 1));
}

TEST(StringGrid, NamesSortAsARussianReaderOrdersThem)
{
    StringGrid g;
    fill(g, {{"Ершов"}, {"Яковлев"}, {"Ёлкин"}, {"абаев"}, {"елизаров"}, {"Абрамов"}, {"Ежов"}, {"Smith"}, {"ёлкин"}, {"Елкин"}});
    g.SetColumnSortType(0, SortType::Text);
    g.SortByColumn(0);
    // Case-blind, Ё with Е (equal names: Е before Ё, then small before capital letters).
    EXPECT_EQ(column(g, 0), (QStringList{"Smith", "абаев", "Абрамов", "Ежов", "елизаров", "Елкин", "ёлкин", "Ёлкин", "Ершов",
                                         "Яковлев"}));
    EXPECT_LT(StringGrid::CompareTexts(SortType::Text, "Ёлкин", "Ершов"), 0);
    EXPECT_GT(StringGrid::CompareTexts(SortType::Text, "Ёлкин", "Абрамов"), 0);
    EXPECT_EQ(StringGrid::CompareTexts(SortType::Text, "Ёлкин", "Ёлкин"), 0);
}

TEST(StringGrid, WholeNumbersSortExactlyUpToTheLargestKey)
{
    StringGrid g;
    // Doubles cannot tell these apart; the order must still be numeric.
    fill(g, {{"18446744073709551614"}, {"9223372036854775809"}, {"10000000000000000000"}, {"9223372036854775807"},
             {"9223372036854775808"}, {"9999999999999999999"}, {"-5"}, {"-12"}, {"7"}});
    g.SetColumnSortType(0, SortType::Number);
    g.SetSortOnHeaderClick(true);
    g.resize(400, 300);
    g.show();
    const QStringList ascending = {"-12", "-5", "7", "9223372036854775807", "9223372036854775808", "9223372036854775809",
                                   "9999999999999999999", "10000000000000000000", "18446744073709551614"};
    clickHeader(g, 0);
    EXPECT_EQ(column(g, 0), ascending);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    clickHeader(g, 0);
    EXPECT_EQ(column(g, 0), descending);
}

TEST(StringGrid, HeaderClickSortsByTheColumnsTypeAndMovesWholeRows)
{
    StringGrid g;
    fill(g, {{"в", "3", "10", "02.01.2024 10:00:00"},
             {"А", "1", "9", "31.12.2023 23:59:59"},
             {"б", "2", "100", "01.01.2024"},
             {"Г", "4", "2,5", ""}});
    g.HideColumn(1);
    g.AddCheckBox(0, 3, true);               // the row of "б"
    g.SetRowColor(3, QColor(Qt::red));
    g.SetColumnSortType(0, SortType::Text);
    g.SetColumnSortType(2, SortType::Number);
    g.SetColumnSortType(3, SortType::Date);
    g.SetSortOnHeaderClick(true);
    g.resize(800, 300);
    g.show();
    g.SetRow(3);                             // "б" selected
    QSignalSpy headerClicks(&g, &StringGrid::headerClicked);

    struct Case {
        int col;
        QStringList ascending;  // the names after the first click
    };
    const Case cases[] = {
        {2, {"Г", "А", "в", "б"}},  // 2,5 < 9 < 10 < 100: numbers, not texts
        {3, {"Г", "А", "б", "в"}},  // empty first, then by date and time
        {0, {"А", "б", "в", "Г"}},  // regardless of letter case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        clickHeader(g, c.col);
        EXPECT_EQ(column(g, 0), c.ascending);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        clickHeader(g, c.col);
        EXPECT_EQ(column(g, 0), descending);
        EXPECT_EQ(g.SortColumn(), c.col);
        EXPECT_EQ(g.SortOrder(), Qt::DescendingOrder);
        // The row of "б" took its hidden code, tick, colour and the selection along.
        const int row = g.FindRow(0, "б");
        EXPECT_EQ(g.Cells(1, row), "2");
        EXPECT_TRUE(g.GetCheckBoxState(0, row));
        EXPECT_EQ(g.CellColor(2, row), QColor(Qt::red));
        EXPECT_EQ(g.Row(), row);
    }
    EXPECT_EQ(headerClicks.count(), 6);

    // A column without a sort type, or sorting switched off: the click is only reported.
    const QStringList before = column(g, 0);
    g.SetColumnSortType(2, SortType::None);
    clickHeader(g, 2);
    g.SetSortOnHeaderClick(false);
    clickHeader(g, 3);
    EXPECT_EQ(column(g, 0), before);
    EXPECT_EQ(headerClicks.count(), 8);
    EXPECT_EQ(headerClicks.last(), QVariantList({3}));
}

TEST(StringGrid, BulkFillAndTheCappedLiveAppend)
{
    StringGrid g;
    g.SetColCount(15);
    g.resize(800, 400);
    g.show();
    QSignalSpy changed(g.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(g.model(), &QAbstractItemModel::rowsInserted);

    QElapsedTimer t;
    t.start();
    g.BeginUpdate();
    g.SetRowCount(10001);
    for (int r = 1; r <= 10000; ++r)
        for (int c = 0; c < 15; ++c)
            g.SetCells(c, r, QString::number(r * 100 + c));
    EXPECT_EQ(changed.count(), 0);  // no per-cell notices inside the block
    g.EndUpdate();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(g.RowCount(), 10001);
    EXPECT_EQ(g.Cells(14, 10000), "1000014");
    EXPECT_EQ(g.model()->index(9999, 14).data().toString(), "1000014");

    g.Clear();
    g.BeginUpdate();
    for (int r = 1; r <= 10000; ++r)
        g.AddRow({QString::number(r)});
    g.EndUpdate();
    EXPECT_EQ(g.RowCount(), 10001);
    EXPECT_LT(t.elapsed(), 20000);  // a loose bound: only catches a pathological slowdown

    // The live grid: header + 99 events; each new event appends and drops the oldest.
    g.SetRowCount(100);
    for (int r = 1; r < 100; ++r)
        g.SetCells(0, r, QString::number(r));
    g.SetRow(99);
    for (int e = 100; e < 103; ++e) {
        g.BeginUpdate();
        const int row = g.AddRow({QString::number(e)});
        if (g.RowCount() > 100)
            g.RemoveRows(1);
        g.SetRow(g.RowCount() - 1);
        g.EndUpdate();
        EXPECT_EQ(row, 100);
    }
    EXPECT_EQ(g.RowCount(), 100);
    EXPECT_EQ(g.Cells(0, 1), "4");
    EXPECT_EQ(g.Cells(0, 99), "102");
    EXPECT_EQ(g.Row(), 99);
    EXPECT_EQ(g.SelectedRows(), QList<int>({99}));
}

// Rows given whole keep their texts without touching the caller's list; ticks and colours hold
// on every column, the 64th and past it too; fewer columns drop what lay past them for good.
TEST(StringGrid, WholeRowsTicksAndColoursAcrossColumnCountChanges)
{
    StringGrid g;
    g.SetColCount(70);
    g.SetRowCount(3);
    QStringList cells;
    for (int c = 0; c < 72; ++c)
        cells << QStringLiteral("c%1").arg(c);
    g.SetRowCells(1, cells); // two texts past the last column
    EXPECT_EQ(g.RowCells(1), cells.first(70));
    g.SetCells(0, 1, "x");
    EXPECT_EQ(cells[0], "c0");
    EXPECT_EQ(g.Cells(0, 1), "x");
    g.SetRowCells(2, {"a", "b"});
    EXPECT_EQ(g.RowCells(2).size(), 70);
    EXPECT_EQ(g.Cells(69, 2), "");

    const int cols[] = {0, 1, 62, 63, 64, 65, 69};
    for (int c : cols)
        g.AddCheckBox(c, 2, c % 2 == 1);
    g.SetCellColor(69, 2, QColor(Qt::red));
    for (int c : cols) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(g.HasCheckBox(c, 2));
        EXPECT_EQ(g.GetCheckBoxState(c, 2), c % 2 == 1);
        EXPECT_EQ(g.model()->index(1, c).data(Qt::CheckStateRole), QVariant(c % 2 == 1 ? Qt::Checked : Qt::Unchecked));
        EXPECT_FALSE(g.HasCheckBox(c, 1));
    }
    EXPECT_FALSE(g.HasCheckBox(66, 2));
    g.SetCheckBoxState(65, 2, false);
    EXPECT_FALSE(g.GetCheckBoxState(65, 2));
    g.RemoveCheckBox(64, 2);
    EXPECT_FALSE(g.HasCheckBox(64, 2));
    EXPECT_EQ(g.CellColor(69, 2), QColor(Qt::red));

    g.SetColCount(63);
    g.SetColCount(72);
    EXPECT_TRUE(g.HasCheckBox(62, 2));
    for (int c : {63, 65, 69}) {
        EXPECT_FALSE(g.HasCheckBox(c, 2)) << c;
        EXPECT_FALSE(g.GetCheckBoxState(c, 2)) << c;
    }
    EXPECT_EQ(g.CellColor(69, 2), QColor());
    EXPECT_EQ(g.Cells(70, 1), "");
    EXPECT_EQ(g.Cells(62, 1), "c62");
    EXPECT_EQ(g.Cells(63, 1), "");
}

// The grid sizes its columns: whole titles, cells up to the cap and beyond it into the room left
// in the grid (the rest in the tooltip), empty columns at their title's width; a reload narrows, a single new row only widens; widths the
// operator dragged or a saved layout restored stay.
TEST(StringGrid, ColumnsFitTitlesAndCellsAndKeepTheOperatorsWidths)
{
    StringGrid g;
    g.resize(1400, 300);
    g.SetHeaders({"Тип учетной записи", "Должность", "Свойство #1", "Комментарий", "Код"});
    for (int c = 0; c < 5; ++c)
        g.SetColWidth(c, 60);
    g.show();
    const QString longText = QString(400, QChar(0x0436));
    g.AddRow({"Администратор", "Менеджер по продажам", "", longText, "1700000009123"});
    QApplication::processEvents();
    const QFontMetrics fm = g.fontMetrics();
    const int margin = g.horizontalHeader()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, g.horizontalHeader());
    for (int c = 0; c < 5; ++c)
        EXPECT_GE(g.ColWidths(c), fm.horizontalAdvance(g.Header(c)) + 2 * margin) << c;
    EXPECT_GT(g.ColWidths(1), fm.horizontalAdvance(QStringLiteral("Менеджер по продажам")));
    EXPECT_GT(g.ColWidths(4), fm.horizontalAdvance(QStringLiteral("1700000009123")));
    EXPECT_EQ(g.ColWidths(2), g.HeaderWidthNeeded(2)); // nothing in it: its title's width
    // The capped text takes the room the columns leave in the grid, and no more.
    EXPECT_GT(g.ColWidths(3), g.ColumnCap());
    int total = 0;
    for (int c = 0; c < 5; ++c)
        total += g.ColWidths(c);
    EXPECT_EQ(total, g.viewport()->width());

    // The capped text shows whole in the tooltip; a whole one has none.
    auto tip = [&](int col) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        const QRect r = g.visualRect(g.model()->index(0, col));
        QHelpEvent e(QEvent::ToolTip, r.center(), g.viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(g.viewport(), &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tip(3), longText);
    EXPECT_EQ(tip(1), QString());

    // A new list: every column sized afresh; then a single row widens, a changed cell never narrows.
    g.BeginUpdate();
    g.Clear();
    g.AddRow({"А", "Б", "", "В", "1"});
    g.EndUpdate();
    QApplication::processEvents();
    EXPECT_EQ(g.ColWidths(3), g.HeaderWidthNeeded(3));
    EXPECT_EQ(g.ColWidths(1), g.HeaderWidthNeeded(1));
    g.AddRow({"", "Менеджер по продажам", "", "", ""});
    QApplication::processEvents();
    const int widened = g.ColWidths(1);
    EXPECT_GT(widened, fm.horizontalAdvance(QStringLiteral("Менеджер по продажам")));
    g.SetCells(1, 2, "Б");
    QApplication::processEvents();
    EXPECT_EQ(g.ColWidths(1), widened);

    // A saved layout's width and a border the operator dragged stay through a reload.
    g.KeepColWidth(3, 50);
    QHeaderView* h = g.horizontalHeader();
    const QPoint border(h->sectionViewportPosition(0) + h->sectionSize(0) - 1, h->height() / 2);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, border);
    h->resizeSection(0, 70); // the drag
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, border);
    EXPECT_TRUE(g.IsColWidthKept(0));
    EXPECT_TRUE(g.IsColWidthKept(3));
    g.BeginUpdate();
    g.Clear();
    g.AddRow({"Администратор", "Д", "", longText, "1"});
    g.EndUpdate();
    QApplication::processEvents();
    EXPECT_EQ(g.ColWidths(0), 70);
    EXPECT_EQ(g.ColWidths(3), 50);
    EXPECT_EQ(g.ColWidths(1), g.HeaderWidthNeeded(1));
}

TEST(StringGrid, SelectionClicksAndRowChanges)
{
    StringGrid g;
    fill(g, {{"a"}, {"b"}, {"c"}});
    g.resize(600, 300);
    g.show();
    EXPECT_EQ(g.Row(), -1);
    QSignalSpy rows(&g, &StringGrid::rowChanged);
    QSignalSpy clicks(&g, &StringGrid::cellClicked);
    QSignalSpy doubles(&g, &StringGrid::cellDoubleClicked);

    const QPoint cell = g.visualRect(g.model()->index(1, 2)).center();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(g.Row(), 2);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0], QVariantList({2, 2}));
    EXPECT_EQ(rows.last(), QVariantList({2}));
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles[0], QVariantList({2, 2}));

    g.RemoveRows(2);  // the selected row goes: the selection moves to the row after it
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Cells(0, g.Row()), "c");
    g.Clear();
    EXPECT_EQ(g.Row(), -1);
    EXPECT_EQ(rows.last(), QVariantList({-1}));
    fill(g, {{"a"}, {"b"}, {"c"}});
    g.SetMultiSelect(true);
    g.SetRow(1);
    g.selectionModel()->select(g.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(g.SelectedRows(), QList<int>({1, 2}));
    g.SetRow(-1);
    EXPECT_TRUE(g.SelectedRows().isEmpty());
}

TEST(StringGrid, CellFontStyleAndAGuardThatCanRefuseARowMove)
{
    StringGrid g;
    fill(g, {{"a"}, {"b"}, {"c"}, {"d"}});
    g.SetCellFontStyle(0, 2, true, false);
    g.SetCellFontStyle(0, 3, false, true);
    EXPECT_TRUE(g.CellBold(0, 2));
    EXPECT_FALSE(g.CellItalic(0, 2));
    EXPECT_TRUE(g.model()->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(g.model()->index(2, 0).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(g.model()->index(0, 0).data(Qt::FontRole).isValid());
    g.SetCellFontStyle(0, 2, false, false);
    EXPECT_FALSE(g.model()->index(1, 0).data(Qt::FontRole).isValid());

    g.resize(600, 300);
    g.show();
    g.setFocus();
    QList<int> asked;
    g.SetRowChangeGuard([&](int row) {
        asked << row;
        return row != 3;
    });
    g.SetRow(1);
    EXPECT_TRUE(asked.isEmpty()); // the program's own selection is never asked
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 2);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 2); // refused
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(2, 0)).center());
    EXPECT_EQ(g.Row(), 2);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(3, 0)).center());
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(asked, QList<int>({2, 3, 3, 4}));
}

#ifdef VESSAR_HAVE_XLSXWRITER
TEST(GridExport, WritesShownColumnsWithABoldHeaderAndReplacesOnlyWhenComplete)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StringGrid g;
    fill(g, {{"Иванов", "0012", "10", "СЕКРЕТ"}, {"Петров & <Ко>", "0034", "", "ТАЙНА"}});
    g.HideColumn(3);
    g.AddCheckBox(1, 1, true);
    const QString file = dir.filePath("keys.xlsx");
    {
        QFile old(file);  // an older export in the way
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    QList<int> progress;
    QString error;
    ASSERT_TRUE(ExportGridToXlsx(g, file, &error, [&](int row) { progress << row; return true; })) << error.toStdString();
    EXPECT_EQ(progress, QList<int>({1, 2}));
    EXPECT_EQ(g.Cells(3, 1), "СЕКРЕТ");  // the grid keeps its hidden data

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray zip = f.readAll();
    ASSERT_GT(zip.size(), 100);
    EXPECT_TRUE(zip.startsWith("PK"));
    EXPECT_FALSE(QFile::exists(file + ".part"));

    const QString sheet = QString::fromUtf8(zipMember(zip, "xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(sheet.isEmpty());
    for (const char* text : {"Имя", "Код", "Сумма", "Иванов", "0012", "Петров &amp; &lt;Ко&gt;", "0034"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(text))) << text;
    for (const char* text : {"Дата", "СЕКРЕТ", "ТАЙНА"})
        EXPECT_FALSE(sheet.contains(QString::fromUtf8(text))) << text;
    // Header cells carry the bold style, data cells none; texts stay texts ("0012" not 12).
    EXPECT_TRUE(sheet.contains(QRegularExpression(R"(<c r="A1" s="1" t="inlineStr">)"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QRegularExpression(R"(<c r="B2" t="inlineStr"><is><t>0012</t>)"))) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(QLatin1String("r=\"D")));
    const QString styles = QString::fromUtf8(zipMember(zip, "xl/styles.xml"));
    EXPECT_TRUE(styles.contains("<b/>"));
    // The sheet carries the list's name; without one it is "Лист1".
    EXPECT_TRUE(QString::fromUtf8(zipMember(zip, "xl/workbook.xml")).contains(QStringLiteral("name=\"Лист1\"")));
    const QString named = dir.filePath("named.xlsx");
    ASSERT_TRUE(ExportRowsToXlsx({{"Ключ"}, {"0012"}}, named, &error, {}, {}, QStringLiteral("Ключи: выданные [все]")));
    QFile nf(named);
    ASSERT_TRUE(nf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(zipMember(nf.readAll(), "xl/workbook.xml")).contains(QStringLiteral("name=\"Ключи выданные все\"")));
    // An empty list still has its named sheet.
    const QString empty = dir.filePath("empty.xlsx");
    ASSERT_TRUE(ExportRowsToXlsx({}, empty, &error, {}, {}, QStringLiteral("Ключи")));
    QFile ef(empty);
    ASSERT_TRUE(ef.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(zipMember(ef.readAll(), "xl/workbook.xml")).contains(QStringLiteral("<sheet name=\"Ключи\" sheetId=\"1\"")));

    // A folder that does not exist: a Russian message, nothing left behind.
    const QString bad = dir.filePath("нет/keys.xlsx");
    EXPECT_FALSE(ExportGridToXlsx(g, bad, &error));
    EXPECT_TRUE(error.startsWith("Не удалось сохранить таблицу в файл \"keys.xlsx\"")) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"empty.xlsx", "keys.xlsx", "named.xlsx"}))
        << "no temporary file left";
}

// Rows past a sheet's last row (1 048 576 rows; here a few) go on in the next sheets, named after
// the first, each opening with the grid's title row; a failure after some sheets were written says why and leaves no file.
TEST(GridExport, RowsPastASheetsLastRowGoOnInTheNextSheets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StringGrid g;
    fill(g, {});
    for (int i = 1; i <= 24; ++i)
        g.AddRow({QStringLiteral("Сотрудник %1").arg(i), QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QString::number(i * 10), ""});
    const QString file = dir.filePath("people.xlsx");
    QString error;
    QList<int> progress;
    ASSERT_TRUE(ExportGridToXlsx(g, file, &error, [&](int row) { progress << row; return true; }, {{2, CellKind::Number}},
                                 QStringLiteral("Сотрудники"), 10))
        << error.toStdString();
    EXPECT_EQ(progress.size(), 24);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray zip = f.readAll();
    const QString workbook = QString::fromUtf8(zipMember(zip, "xl/workbook.xml"));
    for (const char* name : {"name=\"Сотрудники\"", "name=\"Сотрудники (2)\"", "name=\"Сотрудники (3)\""})
        EXPECT_TRUE(workbook.contains(QString::fromUtf8(name))) << name << workbook.toStdString();
    EXPECT_FALSE(workbook.contains("(4)"));
    // The title row and rows 1 to 9, the title row and rows 10 to 18, the title row and rows 19 to
    // 24: each sheet reads on its own, no row lost or written twice.
    const QString first = QString::fromUtf8(zipMember(zip, "xl/worksheets/sheet1.xml"));
    const QString second = QString::fromUtf8(zipMember(zip, "xl/worksheets/sheet2.xml"));
    const QString third = QString::fromUtf8(zipMember(zip, "xl/worksheets/sheet3.xml"));
    EXPECT_TRUE(first.contains(R"(<c r="A1" s="1" t="inlineStr"><is><t>Имя</t>)")) << first.toStdString();
    EXPECT_TRUE(first.contains(R"(<c r="A10" t="inlineStr"><is><t>Сотрудник 9</t>)"));
    const QString title = R"(<row r="1"><c r="A1" s="1" t="inlineStr"><is><t>Имя</t></is></c><c r="B1" s="1" t="inlineStr"><is><t>Код</t></is></c><c r="C1" s="1" t="inlineStr"><is><t>Сумма</t></is></c><c r="D1" s="1" t="inlineStr"><is><t>Дата</t></is></c></row>)";
    for (const QString* sheet : {&first, &second, &third})
        EXPECT_TRUE(sheet->contains(R"(<sheetData>)" + title)) << sheet->toStdString();
    EXPECT_TRUE(second.contains(R"(<dimension ref="A1:D10"/>)")) << second.left(300).toStdString();
    EXPECT_TRUE(second.contains(R"(<row r="2"><c r="A2" t="inlineStr"><is><t>Сотрудник 10</t></is></c><c r="B2" t="inlineStr"><is><t>0010</t></is></c><c r="C2"><v>100</v></c>)"))
        << second.toStdString();
    EXPECT_TRUE(second.contains(R"(<row r="10"><c r="A10" t="inlineStr"><is><t>Сотрудник 18</t>)"));
    EXPECT_TRUE(third.contains(R"(<dimension ref="A1:D7"/>)")) << third.left(300).toStdString();
    EXPECT_TRUE(third.contains(R"(<row r="2"><c r="A2" t="inlineStr"><is><t>Сотрудник 19</t>)")) << third.toStdString();
    EXPECT_TRUE(third.contains(R"(<c r="A7" t="inlineStr"><is><t>Сотрудник 24</t></is></c><c r="B7" t="inlineStr"><is><t>0024</t></is></c><c r="C7"><v>240</v></c>)"));
    int people = 0;
    for (const QString* sheet : {&first, &second, &third})
        people += int(sheet->count(QStringLiteral("<t>Сотрудник ")));
    EXPECT_EQ(people, 24);
    for (const QString* sheet : {&first, &second, &third})
        EXPECT_TRUE(sheet->contains("<col ")) << "every sheet has the grid's column widths";

    // A cell longer than a cell holds, on the third sheet: the older file stays as it was.
    g.SetCells(0, 22, QString(40000, QLatin1Char('x')));
    EXPECT_FALSE(ExportGridToXlsx(g, file, &error, {}, {}, QStringLiteral("Сотрудники"), 10));
    EXPECT_EQ(error, "Не удалось сохранить таблицу в файл \"people.xlsx\".\nТекст ячейки A5 листа «Сотрудники (3)» длиннее 32767 знаков.");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"people.xlsx"}));
    QFile again(file);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), zip);
}

// On a nearly full disk the library's scratch write of a sheet part fails while it packs the
// workbook at close, unseen by it: the part is packed cut, with consistent sizes and checksums. A
// file size limit fails the writes past it as a full disk would; set between the size of the rows'
// scratch file (header and end of the part less) and that of the part, it lets every row be
// written and cuts the part at close only. Such a file is not saved: the disk message, no file, the
// older file as it was. The read-back finds a part cut, damaged or short of the rows written.
TEST(GridExport, AWorkbookCutWhileItIsPackedIsNotSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QVector<QStringList> rows{{"Фамилия", "Имя", "Отчество", "Подразделение"}};
    for (int i = 1; i <= 150; ++i)
        rows.push_back({QStringLiteral("Иванов %1").arg(i), "Пётр", "Сергеевич", "Бухгалтерия"});
    const QString file = dir.filePath("people.xlsx");
    QString error;
    ASSERT_TRUE(ExportRowsToXlsx(rows, file, &error)) << error.toStdString();
    QFile whole(file);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray older = whole.readAll();
    whole.close();
    const qsizetype sheetSize = zipMember(older, "xl/worksheets/sheet1.xml").size();
    ASSERT_GT(sheetSize, 10000);

    struct Limit {
        const char* where;
        qsizetype bytes;
    } limits[] = {{"in the part's end", sheetSize - 30}, {"in its last rows", sheetSize - 300}};
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.where);
        rlimit small = saved;
        small.rlim_cur = rlim_t(l.bytes);
        setrlimit(RLIMIT_FSIZE, &small);
        const bool saved_ = ExportRowsToXlsx(rows, file, &error);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_FALSE(saved_);
        EXPECT_EQ(error, "Не удалось сохранить таблицу в файл \"people.xlsx\".\nОшибка записи на диск (нет места или нет прав на запись в папку).");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"people.xlsx"}));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        EXPECT_EQ(whole.readAll(), older) << "the older file as it was";
        whole.close();
    }
    std::signal(SIGXFSZ, oldHandler);

    // The read-back itself: the whole file, then the same file cut, damaged in the sheet's data,
    // and asked for a row more than it holds.
    const qsizetype sheetData = older.indexOf("xl/worksheets/sheet1.xml") + 200; // within the part's packed data
    QByteArray damaged = older;
    damaged[sheetData] = char(damaged[sheetData] ^ 0x55);
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 rows;
        bool whole;
    } cases[] = {{"whole", older, 151, true},
                 {"cut", older.left(older.size() - 100), 151, false},
                 {"damaged", damaged, 151, false},
                 {"a row short", older, 152, false}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("check.xlsx"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(vessar::xlsx::CheckWorkbookFile(path, {{0, c.rows}}).isEmpty(), c.whole) << c.what;
    }
}

// A character a sheet's XML cannot hold (texts from the server and files reach the grids) is left
// out of its cell; the others, also past U+FFFF, stay; the sheet stays well-formed.
TEST(GridExport, CharactersASheetCannotHoldAreLeftOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600
    struct Case {
        const char* what;
        QString text, kept;
    } cases[] = {
        {"U+0000", QStringLiteral("Ив") + QChar(0x0000) + QStringLiteral("анов"), QStringLiteral("Иванов")},
        {"U+0001", QStringLiteral("Ив") + QChar(0x0001) + QStringLiteral("анов"), QStringLiteral("Иванов")},
        {"U+0008", QStringLiteral("Ив") + QChar(0x0008) + QStringLiteral("анов"), QStringLiteral("Иванов")},
        {"U+000B", QStringLiteral("Ив") + QChar(0x000B) + QStringLiteral("анов"), QStringLiteral("Иванов")},
        {"U+000C", QStringLiteral("Ив") + QChar(0x000C) + QStringLiteral("анов"), QStringLiteral("Иванов")},
        {"U+000E", QStringLiteral("Ив") + QChar(0x000E) + QStringLiteral("анов"), QStringLiteral("Иванов")},
        {"U+001F", QStringLiteral("Ив") + QChar(0x001F) + QStringLiteral("анов"), QStringLiteral("Иванов")},
        {"U+FFFE", QStringLiteral("Ив") + QChar(0xFFFE) + QStringLiteral("анов"), QStringLiteral("Иванов")},
        {"U+FFFF", QStringLiteral("Ив") + QChar(0xFFFF) + QStringLiteral("анов"), QStringLiteral("Иванов")},
        {"a high surrogate alone", QStringLiteral("Ив") + QChar(0xD83D) + QStringLiteral("анов"), QStringLiteral("Иванов")},
        {"a low surrogate alone", QChar(0xDE00) + QStringLiteral("Иванов"), QStringLiteral("Иванов")},
        {"a high surrogate at the end", QStringLiteral("Иванов") + QChar(0xD83D), QStringLiteral("Иванов")},
        {"only what a sheet cannot hold", QString(QChar(0xFFFE)) + QChar(0x0001), QString()},
        {"tab, line feed and a pair kept", QStringLiteral("Ив\tа\nнов ") + pair, QStringLiteral("Ив\tа\nнов ") + pair},
    };
    QVector<QStringList> rows{{"Случай", "Текст"}};
    for (const Case& c : cases)
        rows.push_back({QString::fromUtf8(c.what), c.text});
    const QString file = dir.filePath("texts.xlsx");
    QString error;
    ASSERT_TRUE(ExportRowsToXlsx(rows, file, &error)) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray sheet = zipMember(f.readAll(), "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.isEmpty());
    // Each row's texts in column order, read by an XML reader.
    QXmlStreamReader xml(sheet);
    std::vector<QStringList> texts;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row"))
            texts.emplace_back();
        else if (xml.isStartElement() && xml.name() == QLatin1String("t") && !texts.empty())
            texts.back() << xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    ASSERT_EQ(texts.size(), rows.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QStringList& row = texts[i + 1];
        ASSERT_GE(row.size(), 1);
        EXPECT_EQ(row.value(1), cases[i].kept) << cases[i].what;
    }
}
#endif

TEST(MenuBar, GroupsOpenOneAtATimeAndItemsReportTheirSection)
{
    MenuBar m;
    const int conf = m.AddGroup("1. Конфигурация");
    m.AddItem(conf, "Устройства", 1);
    m.AddItem(conf, "Учетные записи", 2);
    const int bureau = m.AddGroup("2. Бюро пропусков");
    m.AddItem(bureau, "Пользователи", 7);
    m.AddItem(bureau, "Ключи", 9);
    const int help = m.AddGroup("6. Справка");
    m.AddItem(help, "О программе", 5);
    m.resize(200, 500);
    m.show();
    m.OpenGroup(conf);
    EXPECT_EQ(m.ItemSection(bureau, 1), 9);
    EXPECT_EQ(m.ItemSection(bureau, 5), -1);

    QSignalSpy items(&m, &MenuBar::itemClicked);
    QSignalSpy groups(&m, &MenuBar::groupOpened);
    QTest::mouseClick(m.GroupButton(bureau), Qt::LeftButton);
    EXPECT_EQ(m.OpenedGroup(), bureau);
    EXPECT_TRUE(m.ItemButton(bureau, 0)->isVisible());
    EXPECT_FALSE(m.ItemButton(conf, 0)->isVisible());  // the other group closed
    ASSERT_EQ(groups.count(), 1);
    EXPECT_EQ(groups[0], QVariantList({bureau}));
    QTest::mouseClick(m.GroupButton(bureau), Qt::LeftButton);  // already open: nothing
    EXPECT_EQ(groups.count(), 1);

    QTest::mouseClick(m.ItemButton(bureau, 1), Qt::LeftButton);
    ASSERT_EQ(items.count(), 1);
    EXPECT_EQ(items[0], QVariantList({9, bureau, 1}));
    EXPECT_EQ(m.SelectedItem(bureau), 1);
    QTest::mouseClick(m.ItemButton(bureau, 1), Qt::LeftButton);  // again: still selected, reported again
    EXPECT_EQ(m.SelectedItem(bureau), 1);
    EXPECT_EQ(items.count(), 2);
    m.SetSelectedItem(bureau, -1);
    EXPECT_EQ(m.SelectedItem(bureau), -1);

    // Disabled items, a disabled menu and hidden groups give nothing.
    m.SetItemEnabled(bureau, 0, false);
    QTest::mouseClick(m.ItemButton(bureau, 0), Qt::LeftButton);
    m.setEnabled(false);
    QTest::mouseClick(m.ItemButton(bureau, 1), Qt::LeftButton);
    m.setEnabled(true);
    EXPECT_EQ(items.count(), 2);
    m.SetItemVisible(bureau, 1, false);
    EXPECT_FALSE(m.ItemButton(bureau, 1)->isVisible());
    m.SetGroupVisible(help, false);
    m.OpenGroup(help);
    EXPECT_EQ(m.OpenedGroup(), -1);
    EXPECT_FALSE(m.GroupButton(help)->isVisible());
    m.SetGroupVisible(bureau, false);  // hiding the open group closes it
    EXPECT_EQ(m.OpenedGroup(), -1);
}

TEST(StatusBar, PanelsKeepTheirWidthsAndReportClicks)
{
    StatusBar s;
    s.AddPanel(22);
    s.AddPanel(0);
    s.AddPanel(160);
    s.resize(600, 30);
    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    EXPECT_EQ(s.Panel(0)->width(), 22);
    EXPECT_EQ(s.Panel(2)->width(), 160);
    EXPECT_GT(s.Panel(1)->width(), 160);  // the stretching panel takes the rest

    const QString link = R"(<u><font color="blue">имеются предупреждения</font></u>)";
    s.SetPanelText(2, link);
    EXPECT_EQ(s.PanelText(2), link);
    EXPECT_EQ(s.Panel(2)->textFormat(), Qt::RichText);

    QSignalSpy clicks(&s, &StatusBar::panelClicked);
    QTest::mouseClick(s.Panel(2), Qt::LeftButton);
    QTest::mouseClick(s.Panel(0), Qt::RightButton);  // not a click on the panel
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0], QVariantList({2}));

    QPixmap warning(16, 16);
    warning.fill(Qt::yellow);
    s.SetPanelPixmap(0, warning);
    EXPECT_TRUE(s.HasPanelPixmap(0));
    s.SetPanelPixmap(0, QPixmap());
    EXPECT_FALSE(s.HasPanelPixmap(0));
    QTest::mouseClick(s.Panel(0), Qt::LeftButton);
    EXPECT_EQ(clicks.last(), QVariantList({0}));
}

TEST(TextQuestion, ScriptAnswersInOrderAndTheRealBoxReturnsWhatWasTyped)
{
    {
        MessageScript script;
        script.text("Новый раздел");
        script.cancelText();
        script.text(QString(150, QChar(u'я')));
        EXPECT_EQ(inputText("Раздел", "Имя раздела:"), std::optional<QString>("Новый раздел"));
        EXPECT_EQ(inputText("Раздел", "Имя раздела:"), std::nullopt);
        EXPECT_EQ(inputText("Раздел", "Имя раздела:", {}, 100)->size(), 100);
        EXPECT_EQ(inputText("Раздел", "Имя раздела:"), std::nullopt); // nothing queued: cancelled
        ASSERT_EQ(script.records().size(), 4u);
        EXPECT_EQ(script.records()[0].kind, "input");
        EXPECT_EQ(script.records()[0].text, "Имя раздела:");
    }

    // The real box: the offered text is there, the length is capped, OK returns the text.
    auto typeAndPress = [](const QString& typed, bool ok) {
        QTimer::singleShot(0, [typed, ok] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QDialog*>(w);
                if (!d || d->objectName() != "InputQuery" || !d->isVisible())
                    continue;
                auto* edit = d->findChild<QLineEdit*>();
                edit->setText(typed);
                ok ? d->accept() : d->reject();
            }
        });
    };
    typeAndPress("Этаж 2" + QString(200, 'x'), true);
    const auto typed = inputText("Раздел", "Имя раздела:", "Этаж 1", 100);
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(typed->size(), 100);
    EXPECT_TRUE(typed->startsWith("Этаж 2"));
    typeAndPress("Этаж 3", false);
    EXPECT_EQ(inputText("Раздел", "Имя раздела:", "Этаж 1"), std::nullopt);
}

// The period fields shared by the journals and the report page: named, filled at first, and the
// hours and minutes held to two digits within a day while they are typed.
TEST(PeriodEdits, NamesFirstValuesAndTypedLimits)
{
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    const QDate before = QDate::currentDate();
    const vessar::ui::PeriodEdits p =
        vessar::ui::AddPeriodEdits(row, &host, {"PlannerDatePicker5", "AdvEdit1", "AdvEdit2", "PlannerDatePicker6", "AdvEdit3", "AdvEdit4"});
    EXPECT_EQ(p.startDate->objectName(), QStringLiteral("PlannerDatePicker5"));
    EXPECT_EQ(p.endMinute->objectName(), QStringLiteral("AdvEdit4"));
    EXPECT_TRUE(testsupport::DayOfTheStep(p.startDate->date(), before)) << p.startDate->date().toString(Qt::ISODate).toStdString();
    EXPECT_EQ(p.endDate->date(), p.startDate->date());
    EXPECT_EQ((QStringList{p.startHour->text(), p.startMinute->text(), p.endHour->text(), p.endMinute->text()}),
              (QStringList{"0", "00", "23", "59"}));
    const struct { QLineEdit* edit; const char* typed; const char* left; } cases[] = {
        {p.startHour, "75", "23"}, {p.startMinute, "75", "59"}, {p.endHour, "7", "7"},
        {p.endMinute, "5x9", "59"}, {p.startHour, "123", "12"}, {p.endHour, "", ""},
    };
    for (const auto& c : cases) {
        c.edit->clear();
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.left)) << c.typed;
    }
}

// Windows open inside the screen's available area: one larger than the area is made smaller (not
// below its minimum), one that would stick out is moved in, one that fits stays where it is.
TEST(WindowPlacement, WindowsOpenInsideTheAvailableArea)
{
    const QRect area(0, 0, 1280, 1000);
    const QMargins frame(4, 30, 4, 4);
    struct Case { QRect client; QSize minimum; QRect fitted; };
    const Case cases[] = {
        {{100, 100, 800, 600}, {}, {100, 100, 800, 600}},           // fits
        {{0, 0, 1300, 1200}, {}, {4, 30, 1272, 966}},               // too large both ways
        {{900, 700, 800, 600}, {}, {476, 396, 800, 600}},           // sticks out at the right and bottom
        {{-50, -20, 400, 300}, {}, {4, 30, 400, 300}},              // sticks out at the left and top
        {{10, 40, 900, 1100}, {800, 1000}, {10, 30, 900, 1000}},    // its minimum wins over the area
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitIntoArea(c.client, frame, area, c.minimum), c.fitted) << c.client.x() << "," << c.client.y();

    std::unique_ptr<QObject> placing(KeepWindowsOnScreen());
    ASSERT_NE(placing, nullptr);
    EXPECT_EQ(KeepWindowsOnScreen(), placing.get()) << "once is enough";
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget big;
    big.resize(available.width() + 300, available.height() + 200);
    big.move(available.topLeft() + QPoint(50, 50));
    big.show();
    EXPECT_TRUE(available.contains(big.frameGeometry())) << big.frameGeometry().width() << "x" << big.frameGeometry().height();
    QDialog dialog;
    dialog.resize(200, 100);
    dialog.move(available.right() - 50, available.bottom() - 20);
    dialog.show();
    EXPECT_TRUE(available.contains(dialog.frameGeometry()));
    EXPECT_EQ(dialog.size(), QSize(200, 100));
}

// Questions and dialogs open over the main window also while no window of the program is active
// (the program is not the active application): a question without a window of its own belongs to
// the main window and opens centred on it, a dialog opens centred on its owner, a dialog without
// one on the main window, and before the main window exists (the login window) on the screen. A
// window placed by hand stays where it was placed.
TEST(WindowPlacement, DialogsOpenCentredOnTheirOwner)
{
    std::unique_ptr<QObject> placing(KeepWindowsOnScreen());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame a window manager adds is guessed until the window is shown: a few pixels off.
    auto centredOn = [](const QWidget* w, const QRect& on) {
        const QPoint off = w->frameGeometry().center() - on.center();
        return std::abs(off.x()) <= 20 && std::abs(off.y()) <= 20;
    };
    auto shown = [](QWidget* w) {
        w->show();
        QApplication::processEvents();
    };
    {
        QDialog login;
        login.resize(320, 200);
        shown(&login);
        EXPECT_TRUE(centredOn(&login, available)) << login.x() << "," << login.y();
    }

    QWidget main;
    main.setObjectName(QStringLiteral("Form1"));
    main.setAttribute(Qt::WA_ShowWithoutActivating);
    main.setGeometry(available.left() + 340, available.top() + 160, 760, 520);
    shown(&main);
    SetMainWindow(&main);
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);

    // The close question, asked with no window active.
    QPointer<QWidget> boxOwner;
    QRect boxFrame;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                seen = true;
                boxOwner = box->parentWidget();
                boxFrame = box->frameGeometry();
                box->button(QMessageBox::No)->click();
            }
    });
    EXPECT_FALSE(ask(QStringLiteral("Вы действительно хотите закрыть программу?")));
    ASSERT_TRUE(seen);
    EXPECT_EQ(boxOwner, &main);
    EXPECT_TRUE(main.frameGeometry().contains(boxFrame.center()));
    const QPoint off = boxFrame.center() - main.frameGeometry().center();
    EXPECT_LE(std::abs(off.x()) + std::abs(off.y()), 40) << boxFrame.x() << "," << boxFrame.y();

    QDialog child(&main);
    child.resize(300, 180);
    QWidget optionWindow(&main, Qt::Window);
    optionWindow.resize(400, 260);
    QDialog ownerless;
    ownerless.resize(260, 140);
    QDialog placed(&main);
    placed.resize(200, 100);
    placed.move(available.topLeft() + QPoint(30, 40));
    const struct { const char* what; QWidget* window; bool byHand; } cases[] = {
        {"a dialog of the main window", &child, false},
        {"an option window of the main window", &optionWindow, false},
        {"a dialog without an owner", &ownerless, false},
        {"a dialog placed by hand", &placed, true},
    };
    for (const auto& c : cases) {
        shown(c.window);
        if (c.byHand)
            EXPECT_EQ(c.window->pos(), available.topLeft() + QPoint(30, 40)) << c.what;
        else
            EXPECT_TRUE(centredOn(c.window, main.frameGeometry())) << c.what << ": " << c.window->x() << "," << c.window->y();
        c.window->hide();
    }
    ASSERT_NE(ownerless.windowHandle(), nullptr);
    EXPECT_EQ(ownerless.windowHandle()->transientParent(), main.windowHandle());
    SetMainWindow(nullptr);
}

// A pager with more tabs than its width shows, some hidden in the middle and at the end (pages of
// modules that are off): the chosen tab stays in view with the shown tabs on either side of it,
// whichever way the operator goes, the page follows a click on a tab, and the strip follows the
// pager's tabs.
TEST(TabBars, TheChosenTabStaysInViewWithItsNeighbours)
{
    QWidget panel;
    auto* column = new QVBoxLayout(&panel);
    auto* pager = new QTabWidget(&panel);
    for (int i = 0; i < 17; ++i)
        pager->addTab(new QWidget, QStringLiteral(" Страница номер %1 ").arg(i));
    for (int i : {3, 14, 15, 16})
        pager->setTabVisible(i, false);
    QWidget* strip = MakeScrollingTabStrip(pager, &panel);
    column->addWidget(strip);
    column->addWidget(pager, 1);
    panel.resize(700, 300);
    panel.show();
    QCoreApplication::processEvents();
    QTabBar* bar = TabStripBar(strip);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(pager->tabBar()->isVisible()) << "the pager's own bar gives way to the strip";
    auto* viewport = bar->parentWidget();
    auto inView = [&](int tab) { return viewport->rect().contains(bar->tabRect(tab).translated(bar->pos())); };
    const std::vector<int> shown{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    std::vector<int> order = shown;
    order.insert(order.end(), shown.rbegin(), shown.rend());
    for (int i : {13, 0, 9, 2, 4})
        order.push_back(i);
    for (int i : order) {
        pager->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->currentIndex(), i);
        const auto at = std::find(shown.begin(), shown.end(), i);
        std::vector<int> wanted{i};
        if (at != shown.begin())
            wanted.push_back(*(at - 1));
        if (at + 1 != shown.end())
            wanted.push_back(*(at + 1));
        for (int t : wanted)
            EXPECT_TRUE(inView(t)) << "chosen " << i << ": tab " << t << " out of view";
    }
    // A click on a tab of the strip chooses the page.
    bar->setCurrentIndex(5);
    EXPECT_EQ(pager->currentIndex(), 5);
    // A page shown or renamed later appears in the strip.
    pager->setTabVisible(15, true);
    pager->setTabText(0, QStringLiteral("Первая"));
    QTest::qWait(400);
    EXPECT_TRUE(bar->isTabVisible(15));
    EXPECT_EQ(bar->tabText(0), QStringLiteral("Первая"));
    // The arrows scroll by whole tabs.
    pager->setCurrentIndex(0);
    QCoreApplication::processEvents();
    auto* forward = strip->findChild<QToolButton*>(QStringLiteral("TabStripForward"));
    ASSERT_NE(forward, nullptr);
    ASSERT_TRUE(forward->isVisible());
    const auto firstOut = std::find_if(shown.begin(), shown.end(), [&](int t) { return !inView(t); });
    ASSERT_NE(firstOut, shown.end());
    forward->click();
    EXPECT_TRUE(inView(*firstOut)) << "the next tab cut at the right comes in whole";
}
