#pragma once
// Colours as the settings and the report templates write them: a colour name ("clRed"), a
// "$00BBGGRR" hexadecimal text, or a decimal number with red in the lowest byte. "clNone" is the
// invalid QColor (no colour).
#include <QColor>
#include <QString>

#include <optional>

namespace vessar::text {

// The colour of a stored number (red in the lowest byte); 0x1FFFFFFF is no colour, and the system
// colours (high bit set) take their usual light-theme values.
QColor ColorFromNumber(qint64 value);
qint64 ColorToNumber(const QColor& color);
// The name of a standard colour, else "$00BBGGRR"; "clNone" for the invalid colour.
QString ColorToString(const QColor& color);
// A name, "$" hexadecimal or decimal text; nothing when the text is none of them.
std::optional<QColor> StringToColor(const QString& text);

} // namespace vessar::text
