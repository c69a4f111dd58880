#pragma once
// Text of memos: variables filled in, markup read, measured and drawn. Everything is measured in
// millimetres through one font scale (1/100 mm per font pixel, no hinting), so the preview, the
// printer and the PDF break lines at the same places.
#include "platform/report/reportobjects.h"

#include <QList>
#include <QTextLayout>

#include <functional>

class QPainter;

namespace vessar::report {

// Fills [name] from getValue (an invalid value gives ""), [(Now)] with the time; leaves [Page#] and
// [TotalPages#] for the page pass and text without a closing bracket as it stands. With escape set
// the values are written as markup text, so "<" in a value prints as "<".
QString ExpandVariables(const QString& text, const std::function<QVariant(const QString&)>& getValue, bool escape);
// Puts the page number and page count in place of [Page#] and [TotalPages#].
QString ExpandPageTokens(QString text, int page, int totalPages);
// Numbers as the reports print them: whole numbers without decimals, others with two and a
// decimal comma; reading takes either separator and ignores spaces.
QString NumberText(double value);
bool ParseNumberText(QString text, double& value);

// "<" -> "&lt;" and so on, for values put into a markup text.
QString EscapeMarkup(const QString& value);

struct FormattedText {
    QString plain;
    QList<QTextLayout::FormatRange> formats;
};
// Reads <b>, <i>, <u>, <br> (any case) and the entities &lt; &gt; &amp; &quot; &nbsp;; any other
// tag prints as it stands.
FormattedText ParseMarkup(const QString& text);

// The font at the layout scale: pixel size in 1/100 mm.
QFont LayoutFont(const QFont& font);
// Height in mm the memo needs for its text at its own width (rotation taken into account).
double MeasureMemoHeight(const Memo& memo, const QString& text);
// Width in mm of the text on one line (the widest line for texts with line breaks).
double MeasureTextWidth(const QFont& font, const QString& text);
// Line height in mm.
double LineHeight(const QFont& font);
// Draws the text inside rect (mm) with the memo's font, alignment, wrap and rotation; the painter
// works in mm.
void DrawMemoText(QPainter& painter, const Memo& memo, const QString& text, const QRectF& rect);
// Layout units (font pixels) per mm.
inline constexpr double kLayoutUnitsPerMm = 100.0;
// The same with the painter working in layout units: no change of transform for an upright text.
void DrawMemoTextScaled(QPainter& painter, const Memo& memo, const QString& text, const QRectF& rect);

} // namespace vessar::report
