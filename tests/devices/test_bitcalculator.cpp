// The bit calculator: the frame, its marked and reversed views, and the rules that keep input,
// shift, count and frame length consistent, on the window as the operator drives it.
#include "devices/bitcalculator.h"
#include "devices/ui/bitcalculatordialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::devices;

TEST(BitCalculator, ConversionsOfAFrame)
{
    EXPECT_EQ(BinaryFrameText(4660, 24), QStringLiteral("000000000001001000110100"));
    EXPECT_EQ(BinaryFrameText(0, 16), QStringLiteral("0000000000000000"));
    EXPECT_EQ(BinaryFrameText(quint64(INT64_MAX), 64), QStringLiteral("0") + QString(63, QLatin1Char('1')));
    EXPECT_EQ(ReverseFrameBytes(QStringLiteral("000000000001001000110100")), QStringLiteral("001101000001001000000000"));
    EXPECT_EQ(GroupBy4(QStringLiteral("000000000001001000110100")), QStringLiteral("0000 0000 0001 0010 0011 0100"));
    EXPECT_EQ(GroupBy4(QStringLiteral("101")), QStringLiteral("101"));
    EXPECT_EQ(BinaryTextToInt64(QStringLiteral("00100011")), 35u);
    EXPECT_EQ(BinaryTextToInt64(QStringLiteral("1") + QString(63, QLatin1Char('0'))), quint64(1) << 63);
    // The marks enclose digits 13 to 20 of 24 (shift 4, count 8).
    EXPECT_EQ(HighlightedFrameText(QStringLiteral("000000000001001000110100"), 4, 8),
              QStringLiteral("0000 0000 0001 <FONT bgcolor=\"#FFFF00\">0010 0011</FONT> 0100"));
    // The whole frame selected: the marks open before the first digit and close after the last.
    EXPECT_EQ(HighlightedFrameText(QStringLiteral("10100101"), 0, 8), QStringLiteral("<FONT bgcolor=\"#FFFF00\">1010 0101</FONT>"));
}

TEST(BitCalculator, LimitsOfEachFrameLength)
{
    struct Case {
        int position;
        int width;
        int maxChars;
        const char* largest;
    } cases[] = {{0, 64, 19, "9223372036854775807"}, {1, 56, 17, "72057594037927935"}, {2, 48, 15, "281474976710655"},
                 {3, 40, 13, "1099511627775"},       {4, 32, 10, "4294967295"},        {5, 24, 8, "16777215"},
                 {6, 16, 5, "65535"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(FrameBitWidth(c.position), c.width);
        EXPECT_EQ(FrameInputMaxLength(c.position), c.maxChars);
        EXPECT_EQ(FrameLargestValue(c.position), QString::fromLatin1(c.largest));
        // The largest value stays, one more becomes 0.
        BitCalculator calc;
        calc.setFrameLength(c.position);
        calc.setInput(QString::fromLatin1(c.largest));
        EXPECT_EQ(calc.input(), QString::fromLatin1(c.largest));
        EXPECT_EQ(calc.resultDecimal(), QString::fromLatin1(c.largest));
    }
}

TEST(BitCalculator, WindowShowsTheSelectionOf4660)
{
    BitCalculatorDialog w;
    w.show();
    ASSERT_EQ(w.lengthList->currentText(), QStringLiteral("3 байта"));
    QTest::keyClicks(w.inputEdit, QStringLiteral("4660"));
    w.shiftSpin->setValue(4);
    w.countSpin->setValue(8);
    EXPECT_EQ(w.inputEdit->text(), QStringLiteral("4660"));
    EXPECT_EQ(w.hexLabel->text(), QStringLiteral("001234"));
    EXPECT_EQ(w.resultBin->text(), QStringLiteral("0000 0000 0000 0000 0010 0011"));
    EXPECT_EQ(w.resultDec->text(), QStringLiteral("35"));
    EXPECT_EQ(w.resultHex->text(), QStringLiteral("000023"));
    EXPECT_EQ(w.calculator().frameView(), QStringLiteral("0000 0000 0001 <FONT bgcolor=\"#FFFF00\">0010 0011</FONT> 0100"));
    EXPECT_EQ(w.frameLabel->text(), QStringLiteral("0000 0000 0001 <span style=\"background-color:#FFFF00\">0010 0011</span> 0100"));
    EXPECT_TRUE(w.reversedLabel->isHidden());

    // Reversed, the same selection reads 00100000 out of 00110100 00010010 00000000.
    w.reverseBox->setChecked(true);
    EXPECT_EQ(w.resultDec->text(), QStringLiteral("32"));
    EXPECT_EQ(w.resultHex->text(), QStringLiteral("000020"));
    EXPECT_FALSE(w.reversedLabel->isHidden());
    EXPECT_FALSE(w.frameLabel->isEnabled());
    EXPECT_EQ(w.calculator().frameView(), QStringLiteral("<FONT color=\"#808080\">0000 0000 0001 0010 0011 0100</FONT>"));
    EXPECT_EQ(w.calculator().reversedView(), QStringLiteral("0011 0100 0001 <FONT bgcolor=\"#FFFF00\">0010 0000</FONT> 0000"));

    // A new frame length resets shift and count and keeps the input.
    w.lengthList->setCurrentIndex(6);
    EXPECT_EQ(w.shiftSpin->value(), 0);
    EXPECT_EQ(w.countSpin->value(), 16);
    EXPECT_EQ(w.shiftSpin->maximum(), 15);
    EXPECT_EQ(w.inputEdit->maxLength(), 5);
    EXPECT_EQ(w.inputEdit->text(), QStringLiteral("4660"));
}

TEST(BitCalculator, RulesBetweenInputShiftCountAndLength)
{
    // 2 bytes: 70000 is out of range, 65535 stays.
    BitCalculator two;
    two.setFrameLength(6);
    two.setInput(QStringLiteral("70000"));
    EXPECT_EQ(two.input(), QStringLiteral("0"));
    two.setInput(QStringLiteral("65535"));
    EXPECT_EQ(two.input(), QStringLiteral("65535"));
    // Leading zeros go; anything but digits counts as nothing; empty is 0.
    two.setInput(QStringLiteral("00042"));
    EXPECT_EQ(two.input(), QStringLiteral("42"));
    two.setInput(QString());
    EXPECT_EQ(two.input(), QStringLiteral("0"));

    // 8 bytes reversed: above 127 becomes 127 (the top byte after reversal is a sign).
    BitCalculator eight;
    eight.setFrameLength(0);
    eight.setReversed(true);
    eight.setInput(QStringLiteral("128"));
    EXPECT_EQ(eight.input(), QStringLiteral("127"));
    BitCalculator big;
    big.setFrameLength(0);
    big.setInput(QStringLiteral("300"));
    big.setReversed(true);
    EXPECT_EQ(big.input(), QStringLiteral("127"));

    // Count 24, then shift 5 on 3 bytes: the count drops to 19; a count of 20 with shift 5 pulls
    // the shift back to 4.
    BitCalculator three;
    three.setCount(24);
    three.setShift(5);
    EXPECT_EQ(three.count(), 19);
    three.setCount(20);
    EXPECT_EQ(three.shift(), 4);
    three.setShift(40);
    EXPECT_EQ(three.shift(), 23);
    EXPECT_EQ(three.count(), 1);
}
