#pragma once
// Picture work shared by the card, the imports and the framing and capture windows: the 3 : 4
// person photo prepared from any picture, the fixed-point bilinear resampling of the card's
// small picture, and the rounding the imports use.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace vessar::people {

// A decimal text ("12,345", "12.5", "-3") rounded to two decimals with halves to the even
// neighbour, worked on the digits themselves so that 12.345 gives 12.34 as written; nothing for a
// text that is not a number.
std::optional<double> DecimalTextHalfEven(const QString& text);
// Ratio a / b rounded to hundredths, halves to even, as a whole number of hundredths (exact).
int RatioHundredths(qint64 a, qint64 b);
// a * num / den rounded to a whole number, halves to even (exact; den > 0, a >= 0).
qint64 ScaleHalfEven(qint64 a, qint64 num, qint64 den);

// The picture cut to its middle 3 : 4 part (no cut when its ratio rounds to 0.75) and, unless it
// is then 480 pixels wide, resampled to 480 x 640.
QImage PersonPhotoImage(const QImage& picture);
// The same, encoded as JPEG. Empty for an empty picture.
QByteArray PreparePersonPhoto(const QImage& picture);
// The picture file read and prepared; empty with *error set when the file cannot be read or
// decoded.
QByteArray PreparePersonPhotoFile(const QString& path, QString* error = nullptr);
// A picture file read and encoded as JPEG at its own size (documents are stored uncut).
QByteArray PictureFileToJpeg(const QString& path, QString* error = nullptr);
QByteArray EncodeJpeg(const QImage& picture);

// Bilinear resampling of a 24-bit picture in 16.16 fixed point (the source is taken as 24 bits
// per pixel). Equal sizes copy. The right neighbour of the last column, like the lower neighbour
// of the last row, is that pixel itself.
QImage StretchBitmap(const QImage& source, QSize size);

} // namespace vessar::people
