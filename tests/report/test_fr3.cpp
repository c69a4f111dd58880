// The template reader on hand-made files: placement, looks, pictures, unsupported parts named,
// malformed files refused.
#include "platform/report/fr3reader.h"
#include "platform/report/reportengine.h"
#include "reporttools.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vessar::report;

namespace {

// Encodes a small picture in memory and returns it as uppercase hex text for the template's
// picture attribute. The sides differ (8 by 4) so that a swapped width and height would show in
// the size check. The leading 0x0A is the length of the ten-letter class name after it, hence the
// explicit 11 bytes.
QByteArray jpegHex() {
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    // The designer writes the picture class's name before the picture's bytes.
    return (QByteArray("\x0aTJPEGImage", 11) + data).toHex().toUpper();
}

// Joins two raw strings around the hex so that it lands inside one quoted attribute. Object
// positions are in pixels, 96 to the inch, while the paper size and margins are in millimetres:
// Left 37.8 becomes 37.8 * 25.4 / 96 = 10.0 mm. The script, the [<Date>] expression, the chart and
// the detail band are the parts expected to be reported as unsupported, so a change to them also
// changes the list in the first test.
QByteArray passTemplate() {
    // An XML declaration must be the very first thing in the document, so the literal starts right
    // after the parenthesis, without a line break.
    return QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0" ScriptText.Text="begin&#13;&#10;  ShowMessage('x');&#13;&#10;end.">
  <Datasets/>
  <TfrxDataPage Name="Data" Height="1000" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="86" PaperHeight="54" LeftMargin="2" RightMargin="2" TopMargin="3" BottomMargin="3">
    <TfrxMasterData Name="MasterData1" Height="170" Left="0" Top="0" Width="309" RowCount="1">
      <TfrxShapeView Name="Shape1" Left="0" Top="0" Width="309" Height="170" Color="16777215" Shape="skRoundRectangle"/>
      <TfrxMemoView Name="Memo1" Left="37.8" Top="18.9" Width="151.2" Height="18.9" Font.Charset="204" Font.Color="255" Font.Height="-16" Font.Name="Arial" Font.Style="1" Frame.Typ="15" HAlign="haCenter" VAlign="vaCenter" Color="65535" Text="[lname] [fname]"/>
      <TfrxMemoView Name="Memo2" Left="37.8" Top="45" Width="151.2" Height="18.9" Rotation="90" Memo.UTF8W="Итого: [&lt;Date&gt;]"/>
      <TfrxPictureView Name="Picture1" Left="3.78" Top="3.78" Width="30" Height="40" Picture.PropData=")") +
           jpegHex() + QByteArray(R"("/>
      <TfrxLineView Name="Line1" Left="0" Top="100" Width="300" Height="0" Frame.Typ="4" Frame.Color="16711680"/>
      <TfrxBarCodeView Name="BarCodeKey" Left="190" Top="100" Width="110" Height="50" BarType="bcCodeEAN13" Text="4600000000015"/>
      <TfrxChartView Name="Chart1" Left="0" Top="0" Width="10" Height="10"/>
    </TfrxMasterData>
    <TfrxDetailData Name="DetailData1" Height="20"/>
  </TfrxReportPage>
</TfrxReport>
)");
}

} // namespace

TEST(Fr3Reader, PlacesObjectsInMillimetresWithTheirLooks) {
    Report r;
    const Fr3Result res = ReadFr3(passTemplate(), r);
    ASSERT_TRUE(res.ok) << res.error.toStdString();
    ASSERT_EQ(r.pages.size(), 1u);
    const ReportPage& p = r.pages[0];
    EXPECT_EQ(p.size(), QSizeF(86, 54));
    // QMarginsF takes left, top, right, bottom, while the template names left, right, top, bottom.
    EXPECT_EQ(p.margins, QMarginsF(2, 3, 2, 3));
    ASSERT_NE(r.findBand(QStringLiteral("MasterData1")), nullptr);
    EXPECT_NEAR(r.findBand(QStringLiteral("MasterData1"))->height, 170 * 25.4 / 96, 1e-6);

    const auto* memo = r.findAs<Memo>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_NEAR(memo->rect.left(), 10, 0.01);
    EXPECT_NEAR(memo->rect.top(), 5, 0.01);
    EXPECT_NEAR(memo->rect.width(), 40, 0.01);
    EXPECT_EQ(memo->text, QStringLiteral("[lname] [fname]"));
    EXPECT_TRUE(memo->font.bold());
    EXPECT_EQ(memo->font.family(), QStringLiteral("Arial"));
    EXPECT_NEAR(memo->font.pointSizeF(), 12, 1e-6); // 16 screen pixels
    // Template colours keep red in the lowest byte: 255 is red, 65535 (0x00FFFF) is red plus
    // green, so yellow, and Line1's 16711680 (0xFF0000) is blue.
    EXPECT_EQ(memo->textColor, QColor(255, 0, 0));
    EXPECT_EQ(memo->fill, QColor(255, 255, 0));
    EXPECT_TRUE(memo->frame.left && memo->frame.right && memo->frame.top && memo->frame.bottom);
    EXPECT_EQ(memo->hAlign, HAlign::Center);
    EXPECT_EQ(memo->vAlign, VAlign::Center);
    EXPECT_EQ(r.findAs<Memo>(QStringLiteral("Memo2"))->rotation, 90);
    // Memo2 carries its text in Memo.UTF8W where Memo1 uses Text; both end in the same field, with
    // XML entities decoded. The unsupported expression stays in the text.
    EXPECT_EQ(r.findAs<Memo>(QStringLiteral("Memo2"))->text, QStringLiteral("Итого: [<Date>]"));

    const auto* shape = r.findAs<Shape>(QStringLiteral("Shape1"));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->shape, ShapeKind::RoundRectangle);
    EXPECT_EQ(shape->fill, QColor(Qt::white));
    const auto* pic = r.findAs<Picture>(QStringLiteral("Picture1"));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->image.size(), QSize(8, 4)) << "the embedded picture is decoded";
    const auto* line = r.findAs<Line>(QStringLiteral("Line1"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->lineColor, QColor(0, 0, 255));
    const auto* code = r.findAs<Barcode>(QStringLiteral("BarCodeKey"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->type, BarcodeType::Ean13);

    // The list comparison covers order too: the script first, then the others as they follow in
    // the template.
    EXPECT_EQ(res.unsupported, (QStringList{QStringLiteral("скрипт"), QStringLiteral("выражение [<Date>]"),
                                            QStringLiteral("TfrxChartView Chart1"), QStringLiteral("TfrxDetailData DetailData1")}));
    EXPECT_EQ(r.find(QStringLiteral("Chart1")), nullptr);

    // The rest prints.
    r.getValue = [](const QString& n) -> QVariant { return n == QLatin1String("lname") ? QStringLiteral("Иванов") : QVariant(); };
    const PreparedReport rep = PrepareReport(r);
    // The band is 170 px = 44.98 mm high and the margins leave 54 - 3 - 3 = 48 mm, so one page is
    // enough.
    ASSERT_EQ(rep.pageCount(), 1);
    // The match is on a whole text, so the trailing space counts: [lname] is filled, the space
    // stays, and [fname], which gets an invalid QVariant, prints as nothing.
    EXPECT_TRUE(rep.pageTexts(0).contains(QStringLiteral("Иванов ")));
}

TEST(Fr3Reader, RefusesWhatIsNotAReport) {
    const QByteArray cases[] = {
        passTemplate().left(passTemplate().size() / 2),           // cut short
        QByteArray("<TfrxReport><TfrxReportPage Name=\"Page1\"></TfrxReport>"), // tags crossed
        QByteArray("<html><body/></html>"),                      // another XML file
        QByteArray("просто текст"),
        QByteArray(),
    };
    for (const auto& data : cases) {
        SCOPED_TRACE(data.left(40).toStdString());
        Report r;
        // A page put in beforehand makes a half-done read visible: a cleared report would have 0
        // pages, an appended one 2.
        r.addPage(QStringLiteral("Old"));
        const Fr3Result res = ReadFr3(data, r);
        EXPECT_FALSE(res.ok);
        EXPECT_FALSE(res.error.isEmpty());
        EXPECT_EQ(r.pages.size(), 1u) << "a refused file leaves the report as it was";
    }
    // Reading by path must report a file that cannot be opened through the same result.
    Report r;
    EXPECT_FALSE(LoadFr3(QStringLiteral("/no/such/dir/pass.fr3"), r).ok);
}
