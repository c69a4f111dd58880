// Output read back: pixels of fills, frames and turned text; PDF text and order through
// pdftotext; barcodes through zbarimg; the preview paints only the pages in view.
#include "platform/report/reportengine.h"
#include "platform/report/reportexport.h"
#include "platform/dialogs/messages.h"
#include "platform/report/ui/previewdialog.h"
#include "platform/report/ui/previewpanel.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "platform/ui/filejob.h"
#include "reporttools.h"
#include "support/childprogram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace vessar::report;
using namespace vessar::report::testing;

namespace {
// 10 pixels per millimetre.
constexpr double kDpi = 254;

QColor at(const QImage& img, double xMm, double yMm) { return img.pixelColor(qRound(xMm * 10), qRound(yMm * 10)); }

// Waits (the event loop turning) until the preview's export or print, run on a worker, has ended.
[[nodiscard]] bool jobEnded(const PreviewPanel* panel, int ms = 60000) {
    return QTest::qWaitFor([&] { return !panel->exporting(); }, ms);
}
} // namespace

TEST(ReportOutput, FillsFramesAndTurnedTextLandOnTheirPixels) {
    Report r;
    Band& b = OneBandReport(r, {60, 60}, 60);
    r.pages[0].margins = {0, 0, 0, 0};
    Memo& filled = b.add<Memo>(QStringLiteral("Filled"), {5, 5, 20, 10});
    filled.fill = QColor(255, 207, 106);
    filled.frame = Frame{true, false, false, true, Qt::blue, 0.5};
    Memo& upright = b.add<Memo>(QStringLiteral("Upright"), {30, 5, 28, 10});
    upright.text = QStringLiteral("ГОРИЗОНТАЛЬ");
    upright.wordWrap = false;
    Memo& turned = b.add<Memo>(QStringLiteral("Turned"), {5, 20, 10, 38});
    turned.text = QStringLiteral("ВЕРТИКАЛЬ");
    turned.rotation = 90;
    turned.wordWrap = false;
    Shape& ellipse = b.add<Shape>(QStringLiteral("Shape1"), {30, 20, 20, 20});
    ellipse.shape = ShapeKind::Ellipse;
    ellipse.fill = QColor(0, 160, 0);
    const QImage img = RenderPageImage(PrepareReport(r), 0, kDpi);
    ASSERT_EQ(img.size(), QSize(600, 600));
    EXPECT_EQ(at(img, 15, 10), QColor(255, 207, 106)) << "the fill";
    EXPECT_EQ(at(img, 5, 10).blue(), 255) << "the left frame";
    EXPECT_LT(at(img, 5, 10).red(), 60);
    EXPECT_EQ(at(img, 15, 15).blue(), 255) << "the bottom frame";
    EXPECT_EQ(at(img, 24.8, 10), QColor(255, 207, 106)) << "no right frame";
    EXPECT_EQ(at(img, 40, 30), QColor(0, 160, 0)) << "the ellipse's centre";
    EXPECT_EQ(at(img, 31, 21), QColor(Qt::white)) << "outside the ellipse's curve";
    const QRect flat = InkBox(img, QRect(300, 50, 280, 100));
    const QRect upward = InkBox(img, QRect(50, 200, 100, 380));
    ASSERT_FALSE(flat.isEmpty());
    ASSERT_FALSE(upward.isEmpty());
    EXPECT_GT(flat.width(), 3 * flat.height());
    EXPECT_GT(upward.height(), 3 * upward.width()) << "the turned text runs upwards";
}

TEST(ReportOutput, PdfHoldsThePagesInOrderWithTheirCount) {
    Report r;
    Band& b = OneBandReport(r, {210, 297}, 10, 60);
    ReportPage& p = r.pages[0];
    b.add<Memo>(QStringLiteral("Row"), {0, 0, 100, 10}).text = QStringLiteral("Строка номер [Line#]");
    Memo& footer = p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 8).add<Memo>(QStringLiteral("F"), {0, 0, 190, 8});
    footer.text = QStringLiteral("Страница [Page#] из [TotalPages#]");
    footer.hAlign = HAlign::Right;
    const PreparedReport rep = PrepareReport(r);
    ASSERT_EQ(rep.pageCount(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    ASSERT_EQ(ExportPdf(rep, pdf, QStringLiteral("Список")), QString());
    const QString text = PdfText(pdf);
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pages[i].contains(QStringLiteral("Страница %1 из 3").arg(i + 1))) << pages[i].toStdString();
    qsizetype last = -1;
    for (int n = 1; n <= 60; ++n) {
        const qsizetype pos = text.indexOf(QRegularExpression(QStringLiteral("Строка номер %1\\b").arg(n)));
        ASSERT_GT(pos, last) << "row " << n << " in order";
        last = pos;
    }
    // The rasterised pages of the PDF are the size of the paper and carry ink.
    const QStringList images = PdfPages(pdf, dir.path(), 30);
    ASSERT_EQ(images.size(), 3);
    const QImage first(images[0]);
    EXPECT_NEAR(first.width(), 210 * 30 / 25.4, 2);
    EXPECT_FALSE(InkBox(first, first.rect()).isEmpty());

    // The printer path draws the same pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(ReportPreview::printTo(rep, printer));
    EXPECT_TRUE(PdfText(printer.outputFileName()).contains(QStringLiteral("Страница 3 из 3")));
}

TEST(ReportOutput, BarcodesAreReadBack) {
    struct Case {
        BarcodeType type;
        const char* text;
        const char* decoded;
    };
    const Case cases[] = {
        {BarcodeType::Ean13, "4600000000015", "4600000000015"},
        {BarcodeType::Ean13, "460000000001", "4600000000015"},
        // A wrong check digit is recomputed from the first twelve rather than refused.
        {BarcodeType::Ean13, "4600000000019", "4600000000015"},
        {BarcodeType::Ean13, "1000000000123", "1000000000122"},
        {BarcodeType::Code128, "1000000000123", "1000000000123"},
        {BarcodeType::Code39, "ABC-123", "ABC-123"},
        {BarcodeType::Interleaved2of5, "12345678", "12345678"},
        {BarcodeType::QrCode, "VESSAR 18446744073709551614", "VESSAR 18446744073709551614"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Report r;
        Band& b = OneBandReport(r, {90, 50}, 40);
        r.pages[0].margins = {5, 5, 5, 5};
        Barcode& code = b.add<Barcode>(QStringLiteral("BarCode1"), {5, 5, c.type == BarcodeType::QrCode ? 30.0 : 70.0, 30});
        code.type = c.type;
        code.text = QString::fromLatin1(c.text);
        const QString png = dir.filePath(QStringLiteral("code.png"));
        ASSERT_TRUE(RenderPageImage(PrepareReport(r), 0, 300).save(png));
        EXPECT_EQ(DecodeBarcodes(png), QString::fromLatin1(c.decoded));
    }
}

TEST(ReportPreviewWidget, PaintsOnlyThePagesInViewAndFindsText) {
    Report r;
    Band& b = OneBandReport(r, {210, 297}, 277, 40);
    b.add<Memo>(QStringLiteral("M"), {0, 0, 100, 10}).text = QStringLiteral("Лист [Line#]");
    ReportPreview preview;
    preview.resize(800, 600);
    preview.show();
    preview.setReport(std::make_shared<PreparedReport>(PrepareReport(r)));
    preview.setZoom(1.0);
    QApplication::processEvents();
    preview.viewport()->repaint();
    EXPECT_EQ(preview.pageCount(), 40);
    EXPECT_GE(preview.paintedPages(), 1);
    EXPECT_LE(preview.paintedPages(), 4) << "pages out of view are not drawn";
    ASSERT_TRUE(preview.find(QStringLiteral("Лист 31")));
    EXPECT_EQ(preview.currentPage(), 30);
    EXPECT_FALSE(preview.find(QStringLiteral("нет такого текста")));
}

TEST(ReportOutput, SpreadsheetKeepsTheTableShape) {
    Report r;
    Band& b = OneBandReport(r, {210, 297}, 5);
    auto& obj = b.add<CrossTabObject>(QStringLiteral("Cross"), {0, 0, 10, 5});
    CrossTab& ct = *obj.crossTab;
    ct.aggregate = Aggregate::None;
    ct.showRowHeader = false;
    for (int row = 1; row <= 3; ++row)
        for (const char* col : {"Фамилия", "Имя"}) ct.addValue(row, QString::fromUtf8(col), QStringLiteral("%1-%2").arg(QString::fromUtf8(col)).arg(row));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.xlsx"));
    ASSERT_EQ(ExportXlsx(PrepareReport(r), file), QString());
    const testsupport::ChildRun unzip = testsupport::RunChild(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_EQ(unzip.exitCode, 0) << unzip.errors.toStdString();
    const QString xml = QString::fromUtf8(unzip.output);
    // Four rows (header and three lines) of two columns.
    for (const char* cell : {"r=\"A1\"", "r=\"B1\"", "r=\"A4\"", "r=\"B4\""}) EXPECT_TRUE(xml.contains(QLatin1String(cell))) << cell;
    EXPECT_FALSE(xml.contains(QLatin1String("r=\"C1\"")));
    EXPECT_FALSE(xml.contains(QLatin1String("r=\"A5\"")));
    for (const char* text : {"Фамилия", "Имя", "Фамилия-3", "Имя-1"}) EXPECT_TRUE(xml.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(ExportXlsx(PrepareReport(r), dir.filePath(QStringLiteral("нет/list.xlsx"))).isEmpty());
}

TEST(ReportPreviewWindowActions, ExportsGoWhereTheOperatorSaysAndFailuresAreTold) {
    vessar::ui::MessageScript script;
    Report r;
    OneBandReport(r, {100, 100}, 10).add<Memo>(QStringLiteral("M"), {0, 0, 80, 10}).text = QStringLiteral("Экспорт");
    PreviewWindow w;
    w.setReport(std::make_shared<PreparedReport>(PrepareReport(r)), QStringLiteral("Отчёт"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf")), png = dir.filePath(QStringLiteral("out.png")),
                  xlsx = dir.filePath(QStringLiteral("out.xlsx"));
    script.file(pdf);
    w.onExportPdf();
    ASSERT_TRUE(jobEnded(w.panel()));
    script.file(png);
    w.onExportPng();
    ASSERT_TRUE(jobEnded(w.panel()));
    script.file(xlsx);
    w.onExportXlsx();
    ASSERT_TRUE(jobEnded(w.panel()));
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Экспорт")));
    EXPECT_FALSE(QImage(png).isNull());
    EXPECT_TRUE(QFileInfo(xlsx).size() > 0);
    const auto messages = [&] {
        QStringList out;
        for (const auto& r : script.records())
            if (r.kind == QLatin1String("message")) out << r.text;
        return out;
    };
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
    script.file(dir.filePath(QStringLiteral("нет/out.png")));
    w.onExportPng();
    ASSERT_TRUE(jobEnded(w.panel()));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Не удалось записать файл ")));
    w.onExportPdf(); // cancelled: nothing happens
    EXPECT_EQ(messages().size(), 1);
}

// The preview's exports carry the report's name: the Excel sheet is named after the report (within
// the format's 31 characters), the proposed file names hold nothing a file system refuses.
TEST(ReportPreviewWindowActions, ExportsAreNamedAfterTheReport) {
    vessar::ui::MessageScript script;
    Report r;
    OneBandReport(r, {100, 100}, 10).add<Memo>(QStringLiteral("M"), {0, 0, 80, 10}).text = QStringLiteral("Экспорт");
    PreviewWindow w;
    w.setReport(std::make_shared<PreparedReport>(PrepareReport(r)),
                QStringLiteral("Отчет \"приход, уход, время присутствия (с разбивкой на дни)\""));
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("out.xlsx"));
    script.file(xlsx);
    w.onExportXlsx();
    ASSERT_TRUE(jobEnded(w.panel()));
    const testsupport::ChildRun unzip =
        testsupport::RunChild(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/workbook.xml")});
    ASSERT_EQ(unzip.exitCode, 0) << unzip.errors.toStdString();
    EXPECT_TRUE(QString::fromUtf8(unzip.output).contains(QStringLiteral("name=\"Приход, уход, время присутствия\"")))
        << unzip.output.toStdString();

    struct Case { const char* title; const char* name; const char* file; };
    const Case cases[] = {
        {"Отчет \"события\"", "События", "Отчет «события»"},
        {"Табель Т-13", "Табель Т-13", "Табель Т-13"},
        {"График: 5/2", "График: 5/2", "График 5 2"},
        {"", "", "Отчет"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportNameOfTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.name)) << c.title;
        EXPECT_EQ(ReportFileNameOfTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.file)) << c.title;
    }
}

namespace {

// A cross-tab of 40 people (personnel number and name) by 40 days of two months with hours, too
// wide and too long for one page, under a title, with page numbers in the footer.
Report wideTimesheet() {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"));
    p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 10).add<Memo>(QStringLiteral("Title"), {0, 0, 190, 10}).text =
        QStringLiteral("Время присутствия");
    Band& data = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5);
    data.rowCount = 1;
    CrossTab& ct = *data.add<CrossTabObject>(QStringLiteral("Cross1"), {0, 0, 10, 5}).crossTab;
    p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 6).add<Memo>(QStringLiteral("PF"), {0, 0, 190, 6}).text =
        QStringLiteral("Страница [Page#] из [TotalPages#]");
    ct.rowLevels = 2;
    ct.colLevels = 2;
    ct.columnLevelRotation = {0, 90};
    for (int person = 0; person < 40; ++person)
        for (int m = 1; m <= 2; ++m)
            for (int d = 1; d <= 20; ++d)
                ct.addValue(QVariantList{QString::number(1001 + person), QStringLiteral("Сотрудник %1").arg(person + 1)},
                            QVariantList{m == 1 ? QStringLiteral("январь 2024") : QStringLiteral("февраль 2024"),
                                         QStringLiteral("%1.%2.2024").arg(d).arg(m, 2, 10, QLatin1Char('0'))},
                            7.5);
    return r;
}

QString unzipped(const QString& file, const char* member) {
    const testsupport::ChildRun unzip = testsupport::RunChild(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QString::fromLatin1(member)});
    EXPECT_EQ(unzip.exitCode, 0) << unzip.errors.toStdString();
    return QString::fromUtf8(unzip.output);
}

} // namespace

TEST(ReportOutput, SpreadsheetIsOneTableWithNumbersDatesAndMergedHeaders) {
    Report r = wideTimesheet();
    const PreparedReport rep = PrepareReport(r);
    ASSERT_GE(rep.pageCount(), 2) << "the days go on on a second page";
    QTemporaryDir dir;
    const QString file = QDir(RenderDir(dir.path())).filePath(QStringLiteral("timesheet.xlsx"));
    ASSERT_EQ(ExportXlsx(rep, file), QString());
    const QString sheet = unzipped(file, "xl/worksheets/sheet1.xml"); // texts stand in their cells
    EXPECT_FALSE(sheet.contains(QStringLiteral("Страница"))) << "no page footers or numbers";
    // The title, the two header rows and 40 people once each, over the two name columns and 40 days.
    EXPECT_TRUE(sheet.contains(QLatin1String("<dimension ref=\"A1:AP43\"/>"))) << sheet.left(400).toStdString();
    // Personnel numbers and hours are numbers; the dates of the header are dates (2024-02-20 is
    // day 45342 of the spreadsheet calendar); names stay texts.
    static const QRegularExpression number(QStringLiteral("<c r=\"A4\" s=\"\\d+\"><v>1001</v></c>"));
    EXPECT_TRUE(number.match(sheet).hasMatch()) << "1001 as a number";
    EXPECT_TRUE(sheet.contains(QLatin1String("<v>7.5</v>")));
    EXPECT_FALSE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C4\"[^>]*t=\"inlineStr\">"))));
    EXPECT_TRUE(sheet.contains(QLatin1String("<v>45342</v>"))) << "20.02.2024 as a date";
    EXPECT_TRUE(sheet.contains(QStringLiteral("Сотрудник 40")));
    // The months span their twenty days; the corner cells the two header rows.
    for (const char* merged : {"ref=\"C2:V2\"", "ref=\"W2:AP2\"", "ref=\"A2:A3\"", "ref=\"B2:B3\""})
        EXPECT_TRUE(sheet.contains(QLatin1String(merged))) << merged;
    EXPECT_TRUE(sheet.contains(QLatin1String("<col "))) << "column widths from the layout";
    // Numbers in the cells: formats keep the shown decimals.
    const QString styles = unzipped(file, "xl/styles.xml");
    EXPECT_TRUE(styles.contains(QLatin1String("formatCode=\"0.00\""))) << "7,50 shows two decimals";
    EXPECT_TRUE(styles.contains(QLatin1String("formatCode=\"dd.mm.yyyy\"")));

    struct Case {
        const char* text;
        SheetValue::Kind kind;
    } cases[] = {{"1001", SheetValue::Number}, {"7,50", SheetValue::Number}, {"-3", SheetValue::Number},
                 {"00123", SheetValue::Text},  {"1234567890123456789", SheetValue::Text}, {"1.01.2024", SheetValue::Date},
                 {"05.03.2024 8:07:15", SheetValue::Date}, {"8:07", SheetValue::Text}, {"31.02.2024", SheetValue::Text},
                 {"12,", SheetValue::Text}, {"Т001", SheetValue::Text}};
    for (const auto& c : cases) EXPECT_EQ(SpreadsheetValue(QString::fromUtf8(c.text)).kind, c.kind) << c.text;
    EXPECT_DOUBLE_EQ(SpreadsheetValue(QStringLiteral("7,50")).number, 7.5);
    EXPECT_EQ(SpreadsheetValue(QStringLiteral("7,50")).decimals, 2);
}

// A sheet holds a fixed number of rows (1 048 576; here a few, so the test stays small): the rows
// past it go on in the next sheets of the workbook, named after the first with " (2)", " (3)"...
// within the 31 characters of a sheet name, and nothing is lost. A range merged over two rows at a
// sheet's end is merged on its first sheet; its lower row on the next sheet keeps its format.
TEST(ReportOutput, SpreadsheetRowsPastASheetsLastRowGoOnInTheNextSheets) {
    QTemporaryDir dir;
    const QString title = QStringLiteral("Отчет детализированный по сотрудникам");
    {
        Report r;
        Band& b = OneBandReport(r, {210, 297}, 6, 25);
        b.add<Memo>(QStringLiteral("Name"), {0, 0, 60, 6}).text = QStringLiteral("Строка [Line#]");
        b.add<Memo>(QStringLiteral("Sum"), {60, 0, 30, 6}).text = QStringLiteral("[Line#]0");
        const QString file = dir.filePath(QStringLiteral("long.xlsx"));
        ASSERT_EQ(ExportXlsx(PrepareReport(r), file, title, 10), QString());
        const QString workbook = unzipped(file, "xl/workbook.xml");
        for (const char* name : {"name=\"Отчет детализированный по сотру\" sheetId=\"1\"",
                                 "name=\"Отчет детализированный по с (2)\" sheetId=\"2\"",
                                 "name=\"Отчет детализированный по с (3)\" sheetId=\"3\""})
            EXPECT_TRUE(workbook.contains(QString::fromUtf8(name))) << name << "\n" << workbook.toStdString();
        EXPECT_FALSE(workbook.contains(QStringLiteral("(4)")));
        const QString first = unzipped(file, "xl/worksheets/sheet1.xml");
        const QString second = unzipped(file, "xl/worksheets/sheet2.xml");
        const QString third = unzipped(file, "xl/worksheets/sheet3.xml");
        // Rows 1 to 10, 11 to 20 and 21 to 25, each sheet from its own first row, numbers as numbers.
        EXPECT_TRUE(first.contains(QStringLiteral("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Строка 1</t>"))) << first.toStdString();
        EXPECT_TRUE(first.contains(QStringLiteral("<is><t>Строка 10</t></is></c><c r=\"B10\" s=\"2\"><v>100</v>")));
        EXPECT_FALSE(first.contains(QStringLiteral("Строка 11")));
        EXPECT_TRUE(second.contains(QStringLiteral("<dimension ref=\"A1:B10\"/>"))) << second.left(300).toStdString();
        EXPECT_TRUE(second.contains(QStringLiteral("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Строка 11</t>")));
        EXPECT_TRUE(second.contains(QStringLiteral("<c r=\"B10\" s=\"2\"><v>200</v>")));
        EXPECT_TRUE(third.contains(QStringLiteral("<dimension ref=\"A1:B5\"/>"))) << third.left(300).toStdString();
        EXPECT_TRUE(third.contains(QStringLiteral("<c r=\"A5\" s=\"1\" t=\"inlineStr\"><is><t>Строка 25</t>")));
        EXPECT_TRUE(third.contains(QStringLiteral("<c r=\"B5\" s=\"2\"><v>250</v>")));
        for (const QString* sheet : {&first, &second, &third})
            EXPECT_TRUE(sheet->contains(QLatin1String("<col "))) << "every sheet has the layout's column widths";
    }
    {
        // The title on row 1, the cross-tab's two header rows on rows 2 and 3 (the corner cells
        // merged over both), then a person a row: two rows a sheet put the header rows apart.
        Report r = wideTimesheet();
        const QString file = dir.filePath(QStringLiteral("timesheet.xlsx"));
        ASSERT_EQ(ExportXlsx(PrepareReport(r), file, QStringLiteral("Табель"), 2), QString());
        const QString workbook = unzipped(file, "xl/workbook.xml");
        EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"Табель (22)\""))) << "43 rows in 22 sheets";
        EXPECT_FALSE(workbook.contains(QStringLiteral("name=\"Табель (23)\"")));
        const QString first = unzipped(file, "xl/worksheets/sheet1.xml");
        EXPECT_TRUE(first.contains(QLatin1String("ref=\"C2:V2\""))) << "the months span their days";
        EXPECT_FALSE(first.contains(QLatin1String("ref=\"A2:A3\""))) << first.toStdString();
        EXPECT_FALSE(first.contains(QLatin1String("r=\"A3\"")));
        // The lower half of the corner cell: a blank with the corner's frame, then the first person.
        static const QRegularExpression carried(QStringLiteral("<c r=\"A1\" s=\"\\d+\"/>"));
        const QString second = unzipped(file, "xl/worksheets/sheet2.xml");
        EXPECT_TRUE(carried.match(second).hasMatch()) << second.toStdString();
        EXPECT_TRUE(second.contains(QLatin1String("<v>1001</v>")));
        const QString last = unzipped(file, "xl/worksheets/sheet22.xml");
        EXPECT_TRUE(last.contains(QStringLiteral("<dimension ref=\"A1:AP1\"/>"))) << last.left(300).toStdString();
        EXPECT_TRUE(last.contains(QStringLiteral("Сотрудник 40")));
        EXPECT_TRUE(last.contains(QLatin1String("<v>1040</v>")));
    }
}

// Every further sheet opens with the rows the first page opens with: the title and the column
// headings (a page header, a header band repeated on each page, a cross-tab's header rows with
// their merged ranges); the rows that go on there follow, none lost or written twice.
TEST(ReportOutput, EveryFurtherSheetOpensWithTheFirstPagesHeadings) {
    QTemporaryDir dir;
    // The texts of a sheet's rows (<t> of inline strings, <v> of numbers), a row a line.
    auto rowsOf = [](const QString& sheet) {
        QStringList rows;
        static const QRegularExpression row(QStringLiteral("<row [^>]*>(.*?)</row>"));
        static const QRegularExpression cell(QStringLiteral("<t>([^<]*)</t>|<v>([^<]*)</v>"));
        for (auto m = row.globalMatch(sheet); m.hasNext();) {
            QStringList texts;
            const QString inner = m.next().captured(1);
            for (auto c = cell.globalMatch(inner); c.hasNext();) {
                const auto t = c.next();
                texts << (t.captured(1).isEmpty() ? t.captured(2) : t.captured(1));
            }
            rows << texts.join(QLatin1Char('|'));
        }
        return rows;
    };
    auto sheetsOf = [&](const QString& file) {
        std::vector<QStringList> sheets;
        const qsizetype count = unzipped(file, "xl/workbook.xml").count(QStringLiteral("<sheet "));
        for (qsizetype n = 1; n <= count; ++n)
            sheets.push_back(rowsOf(unzipped(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n).toLatin1().constData())));
        return sheets;
    };
    struct Case {
        const char* what;
        BandType headings;
    } cases[] = {{"page header", BandType::PageHeader}, {"header band repeated on each page", BandType::Header}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Report r;
        ReportPage& p = r.addPage(QStringLiteral("Page1"), {210, 297});
        p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 10).add<Memo>(QStringLiteral("Title"), {0, 0, 190, 10}).text =
            QStringLiteral("Отчет о проходах");
        Band& heads = p.addBand(c.headings, QStringLiteral("Heads"), 6);
        heads.reprintOnNewPage = true;
        heads.add<Memo>(QStringLiteral("H1"), {0, 0, 60, 6}).text = QStringLiteral("Сотрудник");
        heads.add<Memo>(QStringLiteral("H2"), {60, 0, 30, 6}).text = QStringLiteral("Часы");
        Band& data = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 6);
        data.rowCount = 60; // two pages
        data.add<Memo>(QStringLiteral("Name"), {0, 0, 60, 6}).text = QStringLiteral("Строка [Line#]");
        data.add<Memo>(QStringLiteral("Sum"), {60, 0, 30, 6}).text = QStringLiteral("[Line#]0");
        const PreparedReport rep = PrepareReport(r);
        ASSERT_EQ(rep.pageCount(), 2);
        const QString file = dir.filePath(QStringLiteral("list.xlsx"));
        ASSERT_EQ(ExportXlsx(rep, file, QStringLiteral("Проходы"), 10), QString());
        const std::vector<QStringList> sheets = sheetsOf(file);
        // 60 rows, 8 a sheet under the two heading rows.
        ASSERT_EQ(sheets.size(), 8u);
        QStringList lines;
        for (const QStringList& sheet : sheets) {
            ASSERT_GE(sheet.size(), 3);
            EXPECT_EQ(sheet.mid(0, 2), QStringList({QStringLiteral("Отчет о проходах"), QStringLiteral("Сотрудник|Часы")}));
            lines << sheet.mid(2);
        }
        QStringList wanted;
        for (int i = 1; i <= 60; ++i) wanted << QStringLiteral("Строка %1|%2").arg(i).arg(i * 10);
        EXPECT_EQ(lines, wanted);
    }
    {
        // A cross-tab right below the title: its two header rows (the months merged over their
        // days, the corner cells over both rows) open each further sheet with the title.
        Report r = wideTimesheet();
        const QString file = dir.filePath(QStringLiteral("timesheet.xlsx"));
        ASSERT_EQ(ExportXlsx(PrepareReport(r), file, QStringLiteral("Табель"), 6), QString());
        const std::vector<QStringList> sheets = sheetsOf(file);
        ASSERT_EQ(sheets.size(), 14u) << "40 people, 3 a sheet under the 3 heading rows";
        int people = 0;
        for (const QStringList& sheet : sheets) {
            ASSERT_GE(sheet.size(), 4);
            EXPECT_EQ(sheet.mid(0, 3), sheets[0].mid(0, 3));
            for (const QString& line : sheet.mid(3)) EXPECT_TRUE(line.startsWith(QString::number(1001 + people++))) << line.toStdString();
        }
        EXPECT_EQ(people, 40);
        const QString second = unzipped(file, "xl/worksheets/sheet2.xml");
        for (const char* merged : {"ref=\"C2:V2\"", "ref=\"W2:AP2\"", "ref=\"A2:A3\"", "ref=\"B2:B3\""})
            EXPECT_TRUE(second.contains(QLatin1String(merged))) << merged;
    }
}

// A failed spreadsheet says why in Russian and leaves nothing behind, also when it fails after
// some sheets were already written.
TEST(ReportOutput, AFailedSpreadsheetSaysWhyAndLeavesNoFile) {
    QTemporaryDir dir;
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {210, 297});
    Band& b = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 6);
    b.rowCount = 30;
    b.add<Memo>(QStringLiteral("Row"), {0, 0, 60, 6}).text = QStringLiteral("Строка [Line#]");
    p.addBand(BandType::Summary, QStringLiteral("Summary1"), 6).add<Memo>(QStringLiteral("Long"), {0, 0, 60, 6}).text =
        QString(40000, QLatin1Char('x'));
    const PreparedReport rep = PrepareReport(r);
    struct Case {
        QString path;
        QString says;
    } cases[] = {
        {dir.filePath(QStringLiteral("long.xlsx")), QStringLiteral("Текст ячейки A1 листа «Отчет (4)» длиннее 32767 знаков.")},
        {dir.filePath(QStringLiteral("нет/long.xlsx")), QStringLiteral("Нет доступа к папке или файлу для записи.")},
    };
    for (const Case& c : cases) {
        const QString err = ExportXlsx(rep, c.path, QStringLiteral("Отчет"), 10);
        EXPECT_EQ(err, QStringLiteral("Не удалось записать файл ") + c.path + QStringLiteral(".\n") + c.says);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "neither the file nor a temporary one";
    }
}

TEST(ReportOutput, AFailedExportLeavesNoFileOfThatNameAndAnOlderFileAsItWas) {
    // A file size limit makes every write past 4 KiB fail as a full disk would.
    Report r;
    Band& b = OneBandReport(r, {210, 297}, 6, 2000);
    b.add<Memo>(QStringLiteral("Row"), {0, 0, 190, 6}).text = QStringLiteral("Строка номер [Line#] с длинным текстом для объёма файла");
    const PreparedReport rep = PrepareReport(r);
    QTemporaryDir dir;
    const QString older = dir.filePath(QStringLiteral("older.pdf"));
    {
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("старый отчёт");
    }
    using Export = std::function<QString(const QString&)>;
    const std::vector<std::pair<QString, Export>> exports = {
        {QStringLiteral("report.pdf"), [&](const QString& p) { return ExportPdf(rep, p); }},
        {QStringLiteral("report.xlsx"), [&](const QString& p) { return ExportXlsx(rep, p); }},
        {QStringLiteral("report.png"), [&](const QString& p) { return ExportPng(rep, p); }},
        {QStringLiteral("older.pdf"), [&](const QString& p) { return ExportPdf(rep, p); }},
    };
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const auto& [name, write] : exports) {
        const QString path = dir.filePath(name);
        rlimit small = saved;
        small.rlim_cur = 4 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        const QString err = write(path);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_TRUE(err.startsWith(QStringLiteral("Не удалось записать файл ") + path.chopped(4))) << err.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("older.pdf")})
            << name.toStdString() << ": neither the file nor a temporary one is left";
    }
    std::signal(SIGXFSZ, oldHandler);
    QFile f(older);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("старый отчёт"));
    // Without the limit the same exports succeed and replace the older file.
    EXPECT_EQ(ExportPdf(rep, older), QString());
    EXPECT_GT(QFileInfo(older).size(), 4 * 1024);
    EXPECT_TRUE(QFileInfo(older).permissions() & QFileDevice::ReadOther) << "not the private rights of a temporary file";
}

// The preview's exports and its print to a file run on a worker behind a progress panel: the
// window's loop turns meanwhile, a second export is refused, "Отмена" stops the job and leaves
// neither the file nor a temporary one, and an older file of that name stays as it was; closing
// the window asks, "Нет" keeps it and its job, "Да" stops the job.
TEST(ReportPreviewExports, RunOnAWorkerAndStopOnCancelKeepingAnOlderFile) {
    vessar::ui::MessageScript script;
    Report r;
    OneBandReport(r, {210, 297}, 6, 20000).add<Memo>(QStringLiteral("Row"), {0, 0, 190, 6}).text =
        QStringLiteral("Строка номер [Line#]");
    auto prepared = std::make_shared<PreparedReport>(PrepareReport(r));
    const int pages = prepared->pageCount();
    ASSERT_GT(pages, 300);
    QTemporaryDir dir;
    const QByteArray older = "старый файл";
    auto writeOlder = [&](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(older) == older.size();
    };
    auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    struct Case {
        const char* file;
        const char* what;
        std::function<void(PreviewWindow&, const QString&)> start;
    };
    const std::vector<Case> cases = {
        {"report.pdf", "Экспорт в PDF", [&](PreviewWindow& w, const QString& path) { script.file(path); w.onExportPdf(); }},
        {"report.xlsx", "Экспорт в Excel", [&](PreviewWindow& w, const QString& path) { script.file(path); w.onExportXlsx(); }},
        {"report_1.png", "Экспорт в PNG",
         [&](PreviewWindow& w, const QString& path) { script.file(path.chopped(6) + QStringLiteral(".png")); w.onExportPng(); }},
        {"printed.pdf", "Печать",
         [&](PreviewWindow& w, const QString& path) {
             auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
             printer->setOutputFormat(QPrinter::PdfFormat);
             printer->setOutputFileName(path);
             w.panel()->printTo(printer);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        ASSERT_TRUE(writeOlder(path));
        PreviewWindow w;
        w.setReport(prepared, QStringLiteral("Отчёт"));
        w.QWidget::show();
        script.clear();
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(1);
        c.start(w, path);
        vessar::ui::FileJob* job = w.panel()->exportJob();
        ASSERT_NE(job, nullptr);
        // The wait looks before it turns the loop: it waits for a tick as well, and the job is
        // still short of its last page then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 0 && job->control().done() >= 2; }, 60000))
            << "the window's loop stood still during the job";
        EXPECT_LT(job->control().done(), pages);
        ASSERT_NE(job->panel(), nullptr);
        EXPECT_TRUE(job->panel()->isVisible());
        EXPECT_EQ(job->panel()->whatLabel->text(), QString::fromUtf8(c.what));
        EXPECT_TRUE(job->panel()->countLabel->text().startsWith(QStringLiteral("Страница ")));
        EXPECT_TRUE(job->panel()->countLabel->text().endsWith(QStringLiteral(" из %1").arg(pages)))
            << job->panel()->countLabel->text().toStdString();

        // A second export is refused while the first runs: no file is asked for.
        w.onExportXlsx();
        const bool print = QString::fromUtf8(c.what) == QStringLiteral("Печать");
        EXPECT_EQ(std::count_if(script.records().begin(), script.records().end(), [](const auto& m) { return m.kind == QLatin1String("save"); }),
                  print ? 0 : 1)
            << "a file asked for the refused export";
        EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Экспорт или печать отчёта ещё не закончены"))) << script.lastText().toStdString();
        EXPECT_EQ(w.panel()->exportJob(), job);

        // Closing the window asks; "Нет" keeps the window and its job.
        script.answer(vessar::ui::Button::No);
        EXPECT_FALSE(w.close());
        EXPECT_EQ(w.panel()->exportJob(), job);

        job->panel()->cancelButton->click();
        ASSERT_TRUE(jobEnded(w.panel()));
        EXPECT_EQ(contents(path), older) << "the older file of that name is kept whole";
        const auto files = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };
        EXPECT_EQ(files(), QStringList{QString::fromUtf8(c.file)}) << "neither a new file nor a temporary one is left";
        EXPECT_FALSE(QTest::qWaitFor([&] { return script.lastText().startsWith(QStringLiteral("Не удалось")); }, 50))
            << "a stopped job is no failure";

        // Closing during a job with "Да" stops it: the window goes and no file is written.
        QFile::remove(path);
        c.start(w, path);
        ASSERT_TRUE(w.panel()->exporting());
        script.answer(vessar::ui::Button::Yes);
        EXPECT_TRUE(w.close());
        EXPECT_FALSE(w.panel()->exporting());
        EXPECT_EQ(files(), QStringList()) << "neither the file nor a temporary one";
        QFile::remove(path);
    }
}

TEST(ReportPreviewDialog, ShowsTheReportModallyWithTheWindowsButtons) {
    Report r;
    OneBandReport(r, {100, 100}, 10).add<Memo>(QStringLiteral("M"), {0, 0, 80, 10}).text = QStringLiteral("Опоздания");
    bool modal = false;
    int pages = 0;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        PreviewDialog* d = nullptr;
        for (auto* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<PreviewDialog*>(w); found && found->isVisible()) d = found;
        if (!d) return;
        modal = QApplication::activeModalWidget() == d;
        pages = d->preview()->pageCount();
        for (const auto* a : d->findChild<QToolBar*>()->actions()) buttons << a->text();
        d->reject();
    });
    EXPECT_EQ(PreviewDialog::exec(std::make_shared<PreparedReport>(PrepareReport(r)), QStringLiteral("Опоздания")), QDialog::Rejected);
    EXPECT_TRUE(modal);
    EXPECT_EQ(pages, 1);
    for (const char* b : {"Печать", "PDF", "Excel", "PNG", "Найти"}) EXPECT_TRUE(buttons.contains(QString::fromUtf8(b))) << b;
}
