#pragma once
// Colours stored as text by the installation (department pass colours, the badge colour): a
// colour name of the old desktop toolkit ("clWhite", "clSkyBlue", ...), "$" followed by eight
// hexadecimal digits in the order 00BBGGRR, or a decimal number of the same value.
#include <QColor>
#include <QString>

#include <optional>

namespace vessar::text {

// The colour of the text; nothing when the text is none of the forms above. Names compare
// without regard to case.
std::optional<QColor> ColorFromText(const QString& text);
// As above, with white for the empty text and for a text that is no colour.
QColor ColorFromTextOrWhite(const QString& text);
// The stored form of a colour: its name when it has one, else "$00BBGGRR".
QString ColorToText(const QColor& color);

} // namespace vessar::text
