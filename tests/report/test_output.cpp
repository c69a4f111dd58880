// Output read back: pixels of fills, frames and turned text; PDF text and order through
// pdftotext; barcodes through zbarimg; the preview paints only the pages in view.
#include "platform/report/reportengine.h"
#include "platform/report/reportexport.h"
#include "platform/dialogs/messages.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "reporttools.h"
#include "support/childprogram.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vessar::report;
using namespace vessar::report::testing;

namespace {
// 10 pixels per millimetre.
constexpr double kDpi = 254;

QColor at(const QImage& img, double xMm, double yMm) { return img.pixelColor(qRound(xMm * 10), qRound(yMm * 10)); }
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
    const testsupport::ChildRun unzip = testsupport::RunChild(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/sharedStrings.xml")});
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
    script.file(png);
    w.onExportPng();
    script.file(xlsx);
    w.onExportXlsx();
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
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Не удалось записать файл ")));
    w.onExportPdf(); // cancelled: nothing happens
    EXPECT_EQ(messages().size(), 1);
}
