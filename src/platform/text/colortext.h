#pragma once
// Colours stored as text, in the form the installation's tables hold them: the name of a named
// colour ("clSkyBlue", "clRed", ...) or of a system colour ("clBtnFace", ...), else "$" followed by
// eight hexadecimal digits 00BBGGRR. Time modes, departments and report schedules store colours so.
#include <QColor>
#include <QString>

#include <optional>

namespace vessar::text {

// The name when the colour is one of the named colours (the sixteen basic colours, then
// "clMoneyGreen", "clSkyBlue", "clCream", "clMedGray"), else "$00BBGGRR"; an invalid colour gives
// "clNone".
QString ColorToText(const QColor& color);
// The colour a stored text stands for: the named colours, the system colours (their usual
// desktop values), "clNone" and "clDefault" (invalid colour), "$" with up to eight hexadecimal
// digits in the order 00BBGGRR, or a decimal number of that value. A text that is none of these
// gives `fallback`.
QColor TextToColor(const QString& text, const QColor& fallback = QColor());
// The same with a report of success.
bool TryTextToColor(const QString& text, QColor& color);
// A colour to paint with: white for the empty text, "clNone", "clDefault" and a text that is no
// colour (department and badge colours fill cells and cards).
QColor ColorFromTextOrWhite(const QString& text);

// Colours as numbers (red in the lowest byte), as report templates write them: 0x1FFFFFFF
// ("no colour") and 0x20000000 ("default") give the invalid colour; system colours (high byte
// 0x80 or 0xFF, or a negative number) take their usual light-theme values.
QColor ColorFromNumber(qint64 value);
qint64 ColorToNumber(const QColor& color);
// The wider reading templates need: what TextToColor reads, plus "0x" hexadecimal and the numbers
// of system colours and of "no colour". Nothing when the text is none of these.
std::optional<QColor> StringToColor(const QString& text);

} // namespace vessar::text
