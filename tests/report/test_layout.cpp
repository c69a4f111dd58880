// Pagination of banded reports: headers, title, moving bands, totals, endless pages, page count.
#include "platform/report/reportengine.h"
#include "platform/report/textblock.h"
#include "reporttools.h"

#include <gtest/gtest.h>

using namespace vessar::report;

namespace {

// One row of the pagination table. Heights are in millimetres, and the checks derive what they
// expect from these fields, so a new case needs no code of its own.
struct ListCase {
    const char* name;
    int rows;
    // Used for the data band and for both memos in it, so a row without a long note is exactly
    // this high.
    double rowHeight;
    int stretchEvery; // every n-th row carries a long text that stretches its band (0: none)
    bool endless;
    // 0 leaves the page count unchecked, for cases where it depends on how the font wraps the
    // text.
    int expectedPages;
};

// A 100 x 100 mm page: page header 5, title 10, repeated column header 6, rows, footer 6 with the
// page count and a page total of the "Amount" column, and a summary with the report total.
Report listReport(const ListCase& c) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {100, 100});
    p.endless = c.endless;
    p.addBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 5)
        .add<Memo>(QStringLiteral("PH"), {0, 0, 80, 5}).text = QStringLiteral("Верх страницы");
    p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 10)
        .add<Memo>(QStringLiteral("Title"), {0, 0, 80, 10}).text = QStringLiteral("Заголовок отчёта");
    Band& header = p.addBand(BandType::Header, QStringLiteral("Header1"), 6);
    // Makes the column header come back on each page that rows spill onto; the test looks for it
    // wherever there are rows.
    header.reprintOnNewPage = true;
    header.add<Memo>(QStringLiteral("ColumnHeader"), {0, 0, 80, 6}).text = QStringLiteral("Номер");
    Band& data = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), c.rowHeight);
    data.rowCount = c.rows;
    data.stretch = true;
    Memo& amount = data.add<Memo>(QStringLiteral("Amount"), {0, 0, 20, c.rowHeight});
    // Prints the record number, counted from 1. As the text is a plain number it can also be
    // summed, so the totals are easy to predict: rows 1 to 6 give 21.
    amount.text = QStringLiteral("[Line#]");
    amount.frame = Frame::all();
    // Keep this memo after Amount: the test's value callback relies on Amount having been handled
    // first in the same band.
    Memo& note = data.add<Memo>(QStringLiteral("Note"), {20, 0, 60, c.rowHeight});
    note.text = QStringLiteral("[note]");
    // The band and this memo are both marked as stretching, while Amount is not, so the growth of
    // a row comes from the note text.
    note.stretch = true;
    Band& footer = p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 6);
    footer.add<Memo>(QStringLiteral("PageNo"), {0, 0, 50, 6}).text = QStringLiteral("Страница [Page#] из [TotalPages#]");
    Memo& pageSum = footer.add<Memo>(QStringLiteral("PageSum"), {50, 0, 30, 6});
    pageSum.text = QStringLiteral("[Total#]");
    // A total finds its source by the memo's name, so renaming Amount means changing this and the
    // report total below. The scope decides what is added up: this page's rows here, the whole
    // report's in the summary.
    pageSum.totalOf = QStringLiteral("Amount");
    pageSum.totalScope = TotalScope::Page;
    Memo& sum = p.addBand(BandType::Summary, QStringLiteral("Summary1"), 6).add<Memo>(QStringLiteral("ReportSum"), {0, 0, 80, 6});
    sum.text = QStringLiteral("Всего: [Total#]");
    sum.totalOf = QStringLiteral("Amount");
    sum.totalScope = TotalScope::Report;
    return r;
}

std::vector<const PlacedObject*> named(const PreparedReport& rep, int page, const char* name) {
    return rep.objectsNamed(page, QString::fromLatin1(name));
}

} // namespace

// Runs one set of rules over every case: it prepares the report, then walks the pages in order,
// carrying the next expected row number and the running sum from page to page. The callbacks share
// `row`, which is why they capture by reference.
TEST(ReportLayout, ListPaginationKeepsItsRules) {
    // The default margins take 10 mm at top and bottom, leaving 80. On page one the header, title,
    // column header and footer use 5 + 10 + 6 + 6 = 27, so 53 are left: six rows of 8 take 48 and
    // the 6 mm summary no longer fits, while with five rows (40 + 6) it does. Later pages have no
    // title and leave 63, room for seven rows. Twenty rows therefore split 6 + 7 + 7, and the
    // summary still fits on page three (56 + 6 = 62).
    const ListCase cases[] = {
        {"one page", 3, 8, 0, false, 1},
        {"rows fill the first page, the summary moves", 6, 8, 0, false, 2},
        {"rows and summary fill the first page", 5, 8, 0, false, 1},
        {"spills to a second page", 7, 8, 0, false, 2},
        {"three pages of fixed rows", 20, 8, 0, false, 3},
        {"stretching rows", 20, 6, 3, false, 0},
        {"endless page", 40, 8, 0, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report r = listReport(c);
        int row = 0;
        // Runs while the report is being prepared and remembers the number in Amount, so that the
        // value callback can tell which record it is answering for.
        r.beforePrint = [&](ReportObject& o) {
            if (o.name == QLatin1String("Amount")) row = static_cast<Memo&>(o).text.toInt();
        };
        r.getValue = [&](const QString& name) -> QVariant {
            if (name.compare(QLatin1String("note"), Qt::CaseInsensitive) != 0) return {};
            // Amount is laid out before Note in the band, so `row` is this band's record.
            const int n = row + 1;
            // The first test guards the modulo against a zero divisor in the cases without
            // stretching. With 3, the long text goes to n = 3, 6, 9 and so on.
            if (c.stretchEvery && n % c.stretchEvery == 0)
                return QStringLiteral("длинное примечание, которое не помещается в одну строку и растягивает полосу данных");
            return QStringLiteral("кратко");
        };
        const PreparedReport rep = PrepareReport(r);
        if (c.expectedPages) {
            EXPECT_EQ(rep.pageCount(), c.expectedPages);
        }
        const int pages = rep.pageCount();
        // The checks after the loop use pages - 1 as an index, so an empty result has to stop
        // here.
        ASSERT_GE(pages, 1);
        // Not reset per page: a row lost or printed twice at a page break puts every later number
        // out of step.
        int expectedRow = 1;
        double reportSum = 0;
        for (int i = 0; i < pages; ++i) {
            SCOPED_TRACE(i + 1);
            const auto& page = rep.pages[i];
            EXPECT_EQ(named(rep, i, "PH").size(), 1u) << "a page header on every page";
            EXPECT_EQ(named(rep, i, "Title").size(), i == 0 ? 1u : 0u) << "the title once";
            const auto rows = named(rep, i, "Amount");
            // A page may hold no rows at all, as when only the summary moved over; no column
            // header is asked for there.
            if (!rows.empty()) {
                EXPECT_EQ(named(rep, i, "ColumnHeader").size(), 1u) << "the column header on every page";
            }
            const auto footer = named(rep, i, "PageNo");
            ASSERT_EQ(footer.size(), 1u);
            // Each footer must show the final page count, the one on the first page included.
            EXPECT_EQ(footer[0]->text(), QStringLiteral("Страница %1 из %2").arg(i + 1).arg(pages));
            const double footerTop = footer[0]->rect().top();
            // The 10 is the bottom margin: on a 100 mm page the footer ends at 90 and starts at
            // 84. Using the page's own height keeps the rule valid for an endless page too.
            EXPECT_NEAR(footer[0]->rect().bottom(), page.size.height() - 10, 1e-6) << "the footer at the bottom";
            double pageSum = 0;
            for (const auto* o : rows) {
                EXPECT_EQ(o->text().toInt(), expectedRow++) << "rows in order, none lost or doubled";
                pageSum += o->text().toInt();
            }
            for (const auto* o : named(rep, i, "Note"))
                EXPECT_LE(o->rect().bottom(), footerTop + 1e-6) << "a band that does not fit moves whole";
            // The cast prints the sum as a whole number. In the case where only the summary moves,
            // page one shows 21 and page two, which has no rows, shows 0.
            EXPECT_EQ(named(rep, i, "PageSum")[0]->text(), QString::number(static_cast<qint64>(pageSum)));
            reportSum += pageSum;
        }
        // Catches rows missing at the very end, which the order check inside the loop cannot see.
        EXPECT_EQ(expectedRow, c.rows + 1);
        const auto total = named(rep, pages - 1, "ReportSum");
        ASSERT_EQ(total.size(), 1u);
        // The report total must equal the page sums added together; for twenty rows that is 210.
        EXPECT_EQ(total[0]->text(), QStringLiteral("Всего: %1").arg(static_cast<qint64>(reportSum)));
        if (c.endless) {
            // Forty rows take 320 mm, the other bands 33 and the margins 20, about 373 in all, so
            // 1000 is a generous limit.
            EXPECT_LT(rep.pages[0].size.height(), 1000) << "an endless page ends after its content";
        }
        if (c.stretchEvery) {
            double tallest = 0;
            for (int i = 0; i < pages; ++i)
                for (const auto* o : named(rep, i, "Note")) tallest = std::max(tallest, o->rect().height());
            // The rows start at 6 mm, so at least one note must have grown beyond 8.
            EXPECT_GT(tallest, c.rowHeight + 2) << "a long note stretches its band";
        }
    }
}

// With manualBuild set, the callback decides which bands appear and in what order. Each showBand
// call takes the memo texts as they are at that moment, so changing the memo later must not alter
// a band already placed.
TEST(ReportLayout, ManualBuildShowsCopiesWithTheTextsOfTheMoment) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {100, 50});
    p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 10).add<Memo>(QStringLiteral("Memo1"), {0, 0, 50, 10});
    p.addBand(BandType::MasterData, QStringLiteral("Hidden"), 10).visible = false;
    r.manualBuild = [&](ReportEngine& e) {
        for (const char* t : {"первый", "второй"}) {
            // The lower-case name is deliberate here: looking up Memo1 as memo1 must find it,
            // since the result is used directly.
            r.findAs<Memo>(QStringLiteral("memo1"))->text = QString::fromUtf8(t);
            e.showBand(QStringLiteral("MasterData1"));
        }
        // Neither a hidden band nor an unknown name may stop the build or add a text; the exact
        // list below has two entries.
        e.showBand(QStringLiteral("Hidden"));
        e.showBand(QStringLiteral("NoSuchBand"));
    };
    const PreparedReport rep = PrepareReport(r);
    ASSERT_EQ(rep.pageCount(), 1);
    EXPECT_EQ(rep.pageTexts(0), (QStringList{QStringLiteral("первый"), QStringLiteral("второй")}));
    const auto memos = rep.objectsNamed(0, QStringLiteral("Memo1"));
    // The second copy lies one band height, 10 mm, below the first.
    EXPECT_DOUBLE_EQ(memos[1]->rect().top() - memos[0]->rect().top(), 10);
}

// Placements of one text share what they hold: giving one of them another text, role or cell must
// leave the others as they were, also once the report is settled and after the report that made
// them is gone (its copies keep the store).
TEST(ReportLayout, PlacementsOfOneTextKeepTheirOwnTextRoleMarkAndCell) {
    // Held by pointer so that the report can be destroyed before the checks while its copy lives
    // on.
    auto rep = std::make_unique<PreparedReport>();
    const ReportObject* memo = rep->keep(std::make_unique<Memo>());
    // The placements start from the same memo and mostly the same text, and differ in role, mark
    // or cell. Their y values are all different and label the failures further down.
    PlacedObject a = rep->placement(memo, 0, u"7");
    PlacedObject b = rep->placement(memo, 5, u"7");
    const PlacedObject footer = rep->placement(memo, 10, u"7", PlacedRole::PageFooter);
    const PlacedObject marked = rep->placement(memo, 15, u"7", PlacedRole::Body, true);
    PlacedObject cell = rep->cellPlacement(memo, 20, u"7", {1, 2, 3, 1, 2, 10, true});
    // Changes made through the report to a single placement. The ones left alone, footer and
    // marked, must still show 7 at the end.
    rep->setRole(a, PlacedRole::Repeated);
    rep->setText(b, u"8");
    rep->setText(cell, u"9");
    const PlacedObject none = rep->placement(memo, 25, {});
    // One placement is made and edited after this call, to show that a settled report still takes
    // new texts without disturbing the old ones.
    rep->settle();
    PlacedObject late = rep->placement(memo, 30, u"7");
    rep->setText(late, u"10");
    // The copy must be taken before the reset: from then on it is what keeps the shared texts and
    // cells alive for the placements checked below.
    const PreparedReport copy = *rep;
    rep.reset();
    // Holds a reference, not a copy, so the placements themselves are checked; they are locals
    // that outlive the loop.
    struct Want {
        const PlacedObject& placed;
        const char* text;
        PlacedRole role;
        bool pageNumber;
        int cellRow; // -1: no cell
    };
    for (const Want& w : {Want{a, "7", PlacedRole::Repeated, false, -1}, Want{b, "8", PlacedRole::Body, false, -1},
                          Want{footer, "7", PlacedRole::PageFooter, false, -1}, Want{marked, "7", PlacedRole::Body, true, -1},
                          Want{cell, "9", PlacedRole::Body, false, 2}, Want{none, "", PlacedRole::Body, false, -1},
                          Want{late, "10", PlacedRole::Body, false, -1}}) {
        SCOPED_TRACE(w.placed.y);
        EXPECT_EQ(w.placed.text(), QString::fromUtf8(w.text));
        EXPECT_EQ(w.placed.role(), w.role);
        EXPECT_EQ(w.placed.pageNumber(), w.pageNumber);
        // Cells are looked up through the surviving copy, and a placement without one gives null,
        // which the next line turns into -1.
        const CrossTabCellRef* ref = copy.cellOf(w.placed);
        EXPECT_EQ(ref ? ref->row : -1, w.cellRow);
        if (ref) {
            EXPECT_EQ(ref->colSpan, 2);
        }
    }
}

TEST(ReportTexts, VariablesAreFilledAndMarkupValuesEscaped) {
    // Stands in for a report's data: org answers in any letter case, n only as written, and other
    // names get an invalid QVariant.
    const auto values = [](const QString& name) -> QVariant {
        if (name.compare(QLatin1String("org"), Qt::CaseInsensitive) == 0) return QStringLiteral("ООО <Ромашка> & Ко");
        if (name == QLatin1String("n")) return 12.5;
        return {};
    };
    EXPECT_EQ(ExpandVariables(QStringLiteral("[ORG]!"), values, false), QStringLiteral("ООО <Ромашка> & Ко!"));
    // With markup on, the tags of the template stay as they are while the characters <, > and &
    // inside the value are escaped, so a value cannot turn into formatting.
    EXPECT_EQ(ExpandVariables(QStringLiteral("<b>Орг:</b><br>[org]"), values, true),
              QStringLiteral("<b>Орг:</b><br>ООО &lt;Ромашка&gt; &amp; Ко"));
    // Four outcomes in one string: the number is printed with a decimal comma, the unknown name
    // becomes empty and leaves two spaces in a row, [Page#] stays for later, and a bracket that is
    // never closed is plain text.
    EXPECT_EQ(ExpandVariables(QStringLiteral("[n] [unknown] [Page#] [open"), values, false),
              QStringLiteral("12,5  [Page#] [open"));
    const FormattedText f = ParseMarkup(QStringLiteral("<b>Орг:</b><br>ООО &lt;Ромашка&gt;"));
    // <br> turns into a single line separator character and the entities are decoded, so positions
    // in the formats count characters of this plain text, not of the markup.
    EXPECT_EQ(f.plain, QStringLiteral("Орг:") + QChar::LineSeparator + QStringLiteral("ООО <Ромашка>"));
    ASSERT_EQ(f.formats.size(), 1);
    EXPECT_EQ(f.formats[0].start, 0);
    EXPECT_EQ(f.formats[0].length, 4) << "only the caption is bold";
    EXPECT_EQ(ParseMarkup(QStringLiteral("a <x> b")).plain, QStringLiteral("a <x> b")) << "unknown tags print as they stand";
}

TEST(ReportLayout, AutomaticGroupsOpenAndCloseWhereTheirValueChanges) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {100, 200});
    Band& group = p.addBand(BandType::GroupHeader, QStringLiteral("GroupHeader1"), 5);
    // Records are counted from 1 here, so the integer division gives 0 for records 1 and 2, 1 for
    // 3 to 5, and 2 for 6 and 7. The first group is thus shorter than the second.
    group.groupCondition = [](int record) { return record / 3; };
    group.add<Memo>(QStringLiteral("G"), {0, 0, 50, 5}).text = QStringLiteral("H[Line#]");
    Band& data = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5);
    data.rowCount = 7;
    data.add<Memo>(QStringLiteral("D"), {0, 0, 50, 5}).text = QStringLiteral("[Line#]");
    Band& footer = p.addBand(BandType::GroupFooter, QStringLiteral("GroupFooter1"), 5);
    footer.add<Memo>(QStringLiteral("F"), {0, 0, 20, 5}).text = QStringLiteral("F[Line#]");
    // The group's sum and count of the data memo.
    for (auto [name, function] : {std::pair{"S", TotalFunction::Sum}, std::pair{"C", TotalFunction::Count}}) {
        Memo& t = footer.add<Memo>(QString::fromLatin1(name), {20, 0, 20, 5});
        t.text = QStringLiteral("[Total#]");
        t.totalOf = QStringLiteral("D");
        t.totalScope = TotalScope::Group;
        t.totalFunction = function;
    }
    const PreparedReport rep = PrepareReport(r);
    ASSERT_EQ(rep.pageCount(), 1);
    // A header shows the first record of its group and a footer the last, so the footer is filled
    // before the engine moves on. After F come the sum and the count: 1 + 2 = 3 over 2 rows, 3 + 4
    // + 5 = 12 over 3, 6 + 7 = 13 over 2. Both start afresh in each group.
    EXPECT_EQ(rep.pageTexts(0).join(QLatin1Char(' ')), QStringLiteral("H1 1 2 F2 3 2 H3 3 4 5 F5 12 3 H6 6 7 F7 13 2"));
}

TEST(ReportLayout, ManualBuildOpensWithTheTitleEndsWithTheSummaryAndRepeatsTheOpenGroup) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {100, 100});
    p.addBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 5).add<Memo>(QStringLiteral("PH"), {0, 0, 80, 5}).text =
        QStringLiteral("Шапка страницы");
    p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 10).add<Memo>(QStringLiteral("Title"), {0, 0, 80, 10}).text =
        QStringLiteral("Заголовок отчёта");
    Band& group = p.addBand(BandType::GroupHeader, QStringLiteral("GroupHeader1"), 6);
    // Lets the engine repeat this header on a page that starts inside a group, although the
    // callback shows it just once per group.
    group.reprintOnNewPage = true;
    group.add<Memo>(QStringLiteral("G"), {0, 0, 80, 6});
    p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 6).add<Memo>(QStringLiteral("D"), {0, 0, 80, 6});
    p.addBand(BandType::GroupFooter, QStringLiteral("GroupFooter1"), 6).add<Memo>(QStringLiteral("F"), {0, 0, 80, 6}).text =
        QStringLiteral("Конец группы");
    p.addBand(BandType::Summary, QStringLiteral("Summary1"), 6).add<Memo>(QStringLiteral("S"), {0, 0, 80, 6}).text = QStringLiteral("Итог отчёта");
    p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 6).add<Memo>(QStringLiteral("PF"), {0, 0, 80, 6}).text =
        QStringLiteral("Страница [Page#]");
    // Sets each text before showing its band, as the copy is taken at that call. The callback
    // never shows the summary or the page bands; the engine adds them. Showing the group header
    // opens a group and showing its footer closes it, which decides whether a new page repeats the
    // header.
    r.manualBuild = [&](ReportEngine& e) {
        e.showBand(QStringLiteral("ReportTitle1")); // a layout that still shows it itself: no second title
        for (int g = 1; g <= 3; ++g) {
            r.findAs<Memo>(QStringLiteral("G"))->text = QStringLiteral("Группа %1").arg(g);
            e.showBand(QStringLiteral("GroupHeader1"));
            for (int k = 1; k <= 7; ++k) {
                r.findAs<Memo>(QStringLiteral("D"))->text = QStringLiteral("Строка %1.%2").arg(g).arg(k);
                e.showBand(QStringLiteral("MasterData1"));
            }
            e.showBand(QStringLiteral("GroupFooter1"));
        }
    };
    const PreparedReport rep = PrepareReport(r);
    // Three groups of 6 + 7 * 6 + 6 = 54 mm, with title and summary, come to 178. The first page
    // has 59 mm for rows and group bands and later ones 69, so two pages cannot hold it and breaks
    // do occur.
    ASSERT_GE(rep.pageCount(), 3);
    const auto title = named(rep, 0, "Title"), header = named(rep, 0, "PH");
    ASSERT_EQ(title.size(), 1u);
    ASSERT_EQ(header.size(), 1u);
    EXPECT_LT(title[0]->rect().top(), header[0]->rect().top()) << "the title above the page header";
    EXPECT_DOUBLE_EQ(title[0]->rect().top(), 10) << "the title opens the page";
    int titles = 0;
    for (int i = 0; i < rep.pageCount(); ++i) titles += static_cast<int>(named(rep, i, "Title").size());
    EXPECT_EQ(titles, 1);
    const QStringList last = rep.pageTexts(rep.pageCount() - 1);
    // The last text on the page is the page footer, so the summary is the one before it.
    EXPECT_EQ(last.at(last.size() - 2), QStringLiteral("Итог отчёта")) << "the summary ends the report, above the page footer";
    // A page that starts inside a group shows the group's header first; one that starts after
    // the group's footer does not.
    for (int i = 1; i < rep.pageCount(); ++i) {
        const QStringList texts = rep.pageTexts(i);
        ASSERT_GE(texts.size(), 3);
        EXPECT_EQ(texts[0], QStringLiteral("Шапка страницы"));
        const auto data = named(rep, i, "D");
        if (!data.empty() && named(rep, i, "G").size() == 0) ADD_FAILURE() << "page " << i << " has no group header";
        // A first row ending in .1 opens its group on this page, so its header is the original
        // one. Any other first row continues a group from the page before and needs the repeated
        // header.
        if (!data.empty() && !data[0]->text().endsWith(QStringLiteral(".1"))) {
            // Takes the group number out of the row text: "Строка 2.3" gives "2.3" after the space
            // and "2" before the dot.
            const QString group = data[0]->text().section(QLatin1Char(' '), 1).section(QLatin1Char('.'), 0, 0);
            EXPECT_EQ(texts[1], QStringLiteral("Группа ") + group) << "page " << i;
            // The role tells a header repeated by the engine from one placed by showBand.
            EXPECT_EQ(named(rep, i, "G")[0]->role(), PlacedRole::Repeated);
        }
    }
}

TEST(ReportTexts, MeasuredHeightsFollowWidthFontAndMarkupWhenTextsRepeat) {
    // The same text measured again and again, in a changing order, in memos that differ in one
    // respect each: every answer is the one of its own memo.
    const QString text = QStringLiteral("Проход через турникет главного входа<br>второй строкой");
    Memo narrow;
    narrow.rect = {0, 0, 20, 5};
    Memo wide = narrow;
    wide.rect.setWidth(200);
    Memo big = wide;
    big.font = Memo::defaultFont(26);
    Memo marked = wide;
    marked.markup = true;
    Memo unwrapped = narrow;
    unwrapped.wordWrap = false;
    const Memo* memos[] = {&narrow, &wide, &big, &marked, &unwrapped};
    // The first pass sets the reference heights, in the order of the array above; the checks below
    // use the same indexes.
    std::vector<double> first;
    for (const Memo* m : memos) first.push_back(MeasureMemoHeight(*m, text));
    // Measuring backwards and twice puts a different memo before each one than in the first pass,
    // so a remembered height handed to the wrong memo would show. Repeats must be exactly equal.
    for (int round = 0; round < 2; ++round)
        for (int i = 4; i >= 0; --i) EXPECT_EQ(MeasureMemoHeight(*memos[i], text), first[size_t(i)]) << i;
    EXPECT_GT(first[0], first[1]);                     // wrapped in a narrow box
    EXPECT_GT(first[2], first[1]);                     // a larger font
    // The height is the lines plus a fixed 1 that does not grow with them: if one line measures h
    // + 1, two measure 2h + 1, which is 2(h + 1) - 1.
    EXPECT_NEAR(first[3], 2 * first[1] - 1, 1e-9);     // <br> breaks the line: two lines of the same font
    EXPECT_DOUBLE_EQ(first[4], first[1]);              // not wrapped: one line at any width
}
