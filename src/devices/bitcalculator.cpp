/*
 * Turns a typed decimal number into a fixed-width string of binary digits and cuts a chosen run of
 * digits out of it. The free functions convert between numbers, digit strings and marked-up text.
 * BitCalculator keeps only the settings and computes its views from them on request, so no cached
 * result can go stale. Its setters keep shift plus count within the frame width and the input
 * within the frame's largest value, and the views rely on this without checking again.
 */
#include "devices/bitcalculator.h"

namespace vessar::devices {

namespace {

const QString kMarkStart = QStringLiteral("<FONT bgcolor=\"#FFFF00\">");
const QString kMarkEnd = QStringLiteral("</FONT>");

int clampPosition(int position) { return qBound(0, position, kFrameLengthCount - 1); }

} // namespace

QString BinaryFrameText(quint64 value, int width)
{
    QString bits = QString::number(value, 2);
    // Digits beyond the width are dropped from the high end: 65537 at width 16 becomes fifteen
    // zeros and a 1.
    if (bits.size() > width)
        bits = bits.right(width);
    return bits.rightJustified(width, QLatin1Char('0'));
}

QString ReverseFrameBytes(const QString& bits)
{
    QString out;
    out.reserve(bits.size());
    // Takes groups of eight from the right end; qMax and qMin let a shorter leftmost group through
    // whole.
    for (qsizetype end = bits.size(); end > 0; end -= 8)
        out += bits.mid(qMax<qsizetype>(0, end - 8), qMin<qsizetype>(8, end));
    return out;
}

QString HighlightedFrameText(const QString& bits, int shift, int count)
{
    const int w = static_cast<int>(bits.size());
    // With 24 digits, shift 4 and count 8, the marks enclose digits 13 to 20.
    const int first = w - shift - count + 1; // digits numbered from 1 on the left
    const int last = w - shift;
    QString out;
    for (int i = 1; i <= w; ++i) {
        if (i == first)
            out += kMarkStart;
        out += bits.at(i - 1);
        // The mark closes before the blank is added, so a blank right after the last marked digit
        // stays unmarked.
        if (i == last)
            out += kMarkEnd;
        if (i % 4 == 0 && i != w)
            out += QLatin1Char(' ');
    }
    return out;
}

QString GroupBy4(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text.at(i);
        if ((i + 1) % 4 == 0 && i + 1 != text.size())
            out += QLatin1Char(' ');
    }
    return out;
}

quint64 BinaryTextToInt64(const QString& bits)
{
    quint64 v = 0;
    for (const QChar c : bits)
        v = (v << 1) | (c == QLatin1Char('1') ? 1u : 0u);
    return v;
}

QString FrameLengthText(int position)
{
    static const char* const texts[kFrameLengthCount] = {"8 байт", "7 байт", "6 байт", "5 байт",
                                                         "4 байта", "3 байта", "2 байта"};
    return QString::fromUtf8(texts[clampPosition(position)]);
}

int FrameBitWidth(int position) { return 64 - 8 * clampPosition(position); }

int FrameInputMaxLength(int position)
{
    static const int lengths[kFrameLengthCount] = {19, 17, 15, 13, 10, 8, 5};
    return lengths[clampPosition(position)];
}

// The 8-byte case must branch off first, because shifting a 64-bit number by 64 is undefined in
// C++.
QString FrameLargestValue(int position)
{
    const int w = FrameBitWidth(position);
    // The input is read as a signed 64-bit number: an 8-byte frame goes up to 2^63 - 1.
    const quint64 largest = w >= 64 ? quint64(INT64_MAX) : (quint64(1) << w) - 1;
    return QString::number(largest);
}

BitCalculator::BitCalculator() { setFrameLength(m_position); }

// Reversing 8 bytes moves the lowest byte to the top. At most 127 there keeps the top bit clear,
// so the reversed number still fits a signed 64-bit value.
void BitCalculator::limitReversedEightBytes()
{
    if (m_reversed && m_position == 0 && m_input.toULongLong() > 127)
        m_input = QStringLiteral("127");
}

void BitCalculator::setInput(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    m_input = digits.left(FrameInputMaxLength(m_position));
    limitReversedEightBytes();
    bool ok = false;
    const quint64 v = m_input.toULongLong(&ok);
    // Printing the parsed number drops leading zeros, which the length comparison below needs;
    // empty input fails to parse and becomes 0.
    m_input = ok ? QString::number(v) : QStringLiteral("0");
    // Every maximum length is the digit count of its largest value, so comparing texts of that
    // length is comparing numbers.
    if (m_input.size() == FrameInputMaxLength(m_position) && m_input > FrameLargestValue(m_position))
        m_input = QStringLiteral("0");
}

// The new shift wins and the count gives way: at width 24 with count 24, shift 8 leaves count 16.
void BitCalculator::setShift(int shift)
{
    const int w = width();
    m_shift = qBound(0, shift, w - 1);
    if (m_shift + m_count > w)
        m_count = w - m_shift;
}

// Here the count wins: at width 24 with shift 8, count 20 pulls the shift back to 4.
void BitCalculator::setCount(int count)
{
    const int w = width();
    m_count = qBound(1, count, w);
    if (m_count + m_shift > w)
        m_shift = w - m_count;
}

// Selects the whole new frame and passes the input through setInput again. Going from 3 to 2 bytes
// cuts 1234567 to 12345, while 7000000 becomes 70000, exceeds 65535 and ends as 0.
void BitCalculator::setFrameLength(int position)
{
    m_position = clampPosition(position);
    limitReversedEightBytes();
    m_shift = 0;
    m_count = width();
    setInput(m_input.left(FrameInputMaxLength(m_position)));
}

void BitCalculator::setReversed(bool on)
{
    m_reversed = on;
    limitReversedEightBytes();
}

quint64 BitCalculator::value() const { return m_input.toULongLong(); }

QString BitCalculator::frameView() const
{
    const QString bits = BinaryFrameText(value(), width());
    if (m_reversed)
        return QStringLiteral("<FONT color=\"#808080\">") + GroupBy4(bits) + QStringLiteral("</FONT>");
    return HighlightedFrameText(bits, m_shift, m_count);
}

QString BitCalculator::reversedView() const
{
    const QString bits = ReverseFrameBytes(BinaryFrameText(value(), width()));
    return m_reversed ? HighlightedFrameText(bits, m_shift, m_count) : GroupBy4(bits);
}

QString BitCalculator::inputHex() const
{
    return QString::number(value(), 16).toUpper().rightJustified(width() / 4, QLatin1Char('0'));
}

// The digits are taken from the same byte order the marked view shows, then padded with zeros to
// the full width, so the selection ends up right-aligned as a number.
QString BitCalculator::selectedBits() const
{
    const int w = width();
    QString bits = BinaryFrameText(value(), w);
    if (m_reversed)
        bits = ReverseFrameBytes(bits);
    return bits.mid(w - m_count - m_shift, m_count).rightJustified(w, QLatin1Char('0'));
}

QString BitCalculator::resultBinary() const { return GroupBy4(selectedBits()); }

QString BitCalculator::resultDecimal() const { return QString::number(BinaryTextToInt64(selectedBits())); }

QString BitCalculator::resultHex() const
{
    return QString::number(BinaryTextToInt64(selectedBits()), 16).toUpper().rightJustified(width() / 4, QLatin1Char('0'));
}

} // namespace vessar::devices
