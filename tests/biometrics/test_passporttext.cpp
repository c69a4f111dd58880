// How recognised fields fill the property patterns: the line flattening, the identifier and
// marker replacement in one pass, the removal of leftover markers, the lenient Base64.
#include "biometrics/passporttext.h"

#include <gtest/gtest.h>

using namespace vessar::biometrics;

TEST(PassportText, FlattenLines)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("  \t Иванов \r\n"), QStringLiteral("Иванов")},
        {QStringLiteral("гор.\r\nЗаречный\rСеверной\nобл."), QStringLiteral("гор. Заречный Северной обл.")},
        {QStringLiteral("a\r\n\r\nb"), QStringLiteral("a  b")},
        {QStringLiteral("a   b"), QStringLiteral("a   b")}, // inner blanks stay
        {QStringLiteral("\n\r"), QString()},
        {QString(QChar(0x01)) + QStringLiteral("x") + QChar(0x1f), QStringLiteral("x")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlattenLines(c.in), c.out) << c.in.toStdString();
}

TEST(PassportText, IdentifiersReplacedInOnePassLongestFirst)
{
    const QVector<RecognizedText> fields{{QStringLiteral("Name"), QStringLiteral("Дарина Солнцева")},
                                         {QStringLiteral("LastName"), QStringLiteral("Солнцева")},
                                         {QStringLiteral("Number"), QStringLiteral("123 LastName")},
                                         {QStringLiteral("Series"), QStringLiteral("99 07")}};
    const struct {
        QString pattern, out;
    } cases[] = {
        // The longer identifier wins where both match; "Name" elsewhere still counts.
        {QStringLiteral("LastName / Name"), QStringLiteral("Солнцева / Дарина Солнцева")},
        // Case-blind, inside words as well.
        {QStringLiteral("серия SERIES№number"), QStringLiteral("серия 99 07№123 LastName")},
        // An inserted text holding an identifier is not rewritten again.
        {QStringLiteral("Number"), QStringLiteral("123 LastName")},
        // An identifier of a field that was not recognised stays as it is.
        {QStringLiteral("IssueDate, Series"), QStringLiteral("IssueDate, 99 07")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceFieldIdentifiers(c.pattern, fields), c.out) << c.pattern.toStdString();
}

TEST(PassportText, MarkersReplacedAndLeftoversStripped)
{
    const QVector<RecognizedText> fields{{QStringLiteral("Number"), QStringLiteral("<%Series%>777")},
                                         {QStringLiteral("BirthDate"), QStringLiteral("14.03.1991")}};
    // A recognised marker, an unrecognised one and plain text.
    EXPECT_EQ(StripFieldMarkers(ReplaceFieldMarkers(QStringLiteral("Д.р. <%birthdate%>, <%Issuer%> конец"), fields)),
              QStringLiteral("Д.р. 14.03.1991,  конец"));
    // The inserted text is not searched for markers again (its own marker goes with the strip).
    EXPECT_EQ(ReplaceFieldMarkers(QStringLiteral("№<%Number%>"), fields), QStringLiteral("№<%Series%>777"));

    const struct {
        QString in, out;
    } strip[] = {
        {QStringLiteral("a<%x%>b<%y%>c"), QStringLiteral("abc")},
        {QStringLiteral("a<%x"), QStringLiteral("a<%x")},             // unclosed
        {QStringLiteral("a%>b<%x%>"), QStringLiteral("a%>b<%x%>")},   // "%>" first ends the removal
        {QStringLiteral("<%>tail"), QStringLiteral("tail")},
        {QStringLiteral("<%"), QStringLiteral("<%")},                 // nothing after "<%"
        {QStringLiteral("x<%a<%b%>y%>z"), QStringLiteral("xy%>z")},
    };
    for (const auto& c : strip)
        EXPECT_EQ(StripFieldMarkers(c.in), c.out) << c.in.toStdString();
}

TEST(PassportText, LenientBase64)
{
    EXPECT_EQ(DecodeLenientBase64(QStringLiteral("0J/RgNC4\r\n0LLQtdGC")), QByteArray("Привет"));
    EXPECT_EQ(DecodeLenientBase64(QStringLiteral("YW=I=*")), QByteArray("ab"));
}
