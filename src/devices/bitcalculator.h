#pragma once
// The bit calculator: how a reader's setting (a number of significant bits after a shift to the
// right, optionally after reversing the byte order) picks a card code out of a frame of 2 to 8
// bytes. Pure conversions and the calculator's state; the window only shows them.
#include <QString>

namespace vessar::devices {

// Binary digits of the value, W of them, most significant first (W a multiple of 8, 16..64).
QString BinaryFrameText(quint64 value, int width);
// The same 8-digit groups in reverse order ("00000000 00010010 00110100" -> "00110100 00010010
// 00000000", written without blanks).
QString ReverseFrameBytes(const QString& bits);
// The W digits with the `count` digits that end `shift` digits from the right marked
// (<FONT bgcolor="#FFFF00"> ... </FONT>) and a blank after every fourth digit but the last.
QString HighlightedFrameText(const QString& bits, int shift, int count);
// A blank after every fourth character except at the end.
QString GroupBy4(const QString& text);
// Binary digits to a number (anything but "1" counts as 0).
quint64 BinaryTextToInt64(const QString& bits);

// The frame lengths of the list, position 0 "8 байт" .. 6 "2 байта".
inline constexpr int kFrameLengthCount = 7;
QString FrameLengthText(int position);
int FrameBitWidth(int position);      // 64 - 8 * position
int FrameInputMaxLength(int position); // 19, 17, 15, 13, 10, 8, 5
QString FrameLargestValue(int position); // 2^W - 1, or 2^63 - 1 for 8 bytes

// The calculator's state: what the operator set, and what the views show.
class BitCalculator {
public:
    BitCalculator();

    // Each rule as the operator's change runs it; the views are recomputed.
    void setInput(const QString& text);
    void setShift(int shift);
    void setCount(int count);
    void setFrameLength(int position);
    void setReversed(bool on);

    QString input() const { return m_input; }
    int shift() const { return m_shift; }
    int count() const { return m_count; }
    int width() const { return FrameBitWidth(m_position); }
    int frameLength() const { return m_position; }
    bool reversed() const { return m_reversed; }

    // The views: the frame (label13, greyed without marks while reversed), the reversed frame
    // (label23, shown only while reversed), the input in hexadecimal, and the result.
    QString frameView() const;
    QString reversedView() const;
    QString inputHex() const;
    QString resultBinary() const;
    QString resultDecimal() const;
    QString resultHex() const;

private:
    void limitReversedEightBytes();
    quint64 value() const;
    QString selectedBits() const;

    QString m_input = QStringLiteral("0");
    int m_shift = 0;
    int m_count = 24;
    int m_position = 5; // "3 байта"
    bool m_reversed = false;
};

} // namespace vessar::devices
