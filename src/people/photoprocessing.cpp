/*
 * Turns pictures into JPEG bytes, either cut to the 3 : 4 portrait shape or at their own size, on
 * whole-number arithmetic that rounds halves to even. A file goes through readPicture, for a
 * portrait then through PersonPhotoImage, and last through EncodeJpeg. Failure travels as a null
 * image or an empty byte array, with a text in *error from the file functions when the caller
 * passes one. DecimalTextHalfEven and StretchBitmap stand apart from this path.
 */
#include "people/photoprocessing.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>

#include <cmath>

namespace vessar::people {

namespace {

// q + 1 when the remainder r of a division by d lies above the half, or at the half with q odd.
qint64 roundQuotient(qint64 q, qint64 r, qint64 d)
{
    // Comparing 2r with d keeps the test in whole numbers: 30 / 4 gives q = 7, r = 2, a tie with q
    // odd, so 8; 18 / 4 gives q = 4, r = 2, a tie with q even, so 4.
    const qint64 twice = 2 * r;
    if (twice > d || (twice == d && (q & 1)))
        return q + 1;
    return q;
}

QImage readPicture(const QString& path, QString* error)
{
    QImageReader reader(path);
    // The pixels stay as stored; a rotation noted in the file's metadata is not applied.
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (img.isNull() && error)
        *error = reader.errorString();
    return img;
}

} // namespace

std::optional<double> DecimalTextHalfEven(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)(?:[.,](\\d*))?\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    // Each digit group may be empty, so ".5" and "5." pass, but a text without a digit does not.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    const QString whole = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    QString fraction = m.captured(3);
    // Hundredths as a whole number, rounded on the dropped digits.
    bool ok = false;
    // Two zeros of padding cover short and missing fractions: "12,5" becomes 1250 and "12" becomes
    // 1200. The sign is left out here and put back at the end.
    const qint64 units = (whole + (fraction + QStringLiteral("00")).left(2)).toLongLong(&ok);
    if (!ok) { // beyond 64 bits: a plain reading is as good as it gets, while it is a finite number
        const double plain = (m.captured(1) + whole + QLatin1Char('.') + fraction).toDouble(&ok);
        if (!ok || !std::isfinite(plain))
            return std::nullopt;
        return plain;
    }
    qint64 rounded = units;
    if (fraction.size() > 2) {
        const QString rest = fraction.mid(2);
        const int first = rest.at(0).digitValue();
        // "12,345" gives units 1234 and rest "5", an exact half, and 1234 is even, so 12.34.
        // "12,355" gives 1235, odd, so 12.36. "12,3451" has a nonzero digit after the 5 and goes
        // up to 12.35.
        const bool beyondHalf = first > 5 || (first == 5 && rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]"))));
        const bool half = first == 5 && !beyondHalf;
        if (beyondHalf || (half && (units & 1)))
            ++rounded;
    }
    const double value = double(rounded) / 100.0;
    return m.captured(1) == QLatin1String("-") ? -value : value;
}

// b must not be 0. For 2 : 3 the division 200 / 3 gives 66, remainder 2, more than half, so 67.
int RatioHundredths(qint64 a, qint64 b)
{
    return int(roundQuotient(a * 100 / b, a * 100 % b, b));
}

qint64 ScaleHalfEven(qint64 a, qint64 num, qint64 den)
{
    return roundQuotient(a * num / den, a * num % den, den);
}

QImage PersonPhotoImage(const QImage& picture)
{
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return {};
    const int W = picture.width();
    const int H = picture.height();
    QImage img = picture;
    // Comparing in hundredths lets nearly right shapes through uncut. 600 x 600 gives 100, so a
    // 450 wide strip is taken from x = 75; 300 x 500 gives 60, so a 400 high strip is taken from y
    // = 50.
    const int ratio = RatioHundredths(W, H);
    if (ratio > 75) {
        const int w = int(ScaleHalfEven(H, 3, 4)); // H x 0.75
        img = picture.copy((W - w) / 2, 0, w, H);
    } else if (ratio < 75) {
        const int h = int(ScaleHalfEven(W, 4, 3)); // W / 0.75
        img = picture.copy(0, (H - h) / 2, W, h);
    }
    if (img.width() != 480)
        img = img.scaled(480, 640, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

QByteArray EncodeJpeg(const QImage& picture)
{
    QByteArray bytes;
    if (picture.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // RGB888 drops the alpha channel, which JPEG cannot hold. A failed save may leave some bytes
    // behind, so they are cleared and empty means failure.
    if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", 90))
        bytes.clear();
    return bytes;
}

QByteArray PreparePersonPhoto(const QImage& picture)
{
    return EncodeJpeg(PersonPhotoImage(picture));
}

QByteArray PreparePersonPhotoFile(const QString& path, QString* error)
{
    const QImage img = readPicture(path, error);
    if (img.isNull())
        return {};
    QByteArray bytes = PreparePersonPhoto(img);
    if (bytes.isEmpty() && error)
        *error = QStringLiteral("не удалось сохранить изображение в формате JPEG");
    return bytes;
}

QByteArray PictureFileToJpeg(const QString& path, QString* error)
{
    const QImage img = readPicture(path, error);
    if (img.isNull())
        return {};
    QByteArray bytes = EncodeJpeg(img);
    if (bytes.isEmpty() && error)
        *error = QStringLiteral("не удалось сохранить изображение в формате JPEG");
    return bytes;
}

QImage StretchBitmap(const QImage& source, QSize size)
{
    const QImage src = source.convertToFormat(QImage::Format_RGB888);
    if (src.isNull() || size.isEmpty())
        return {};
    if (src.size() == size)
        return src.copy();
    QImage dst(size, QImage::Format_RGB888);
    const qint64 sw = src.width();
    const qint64 sh = src.height();
    const qint64 tw = size.width();
    const qint64 th = size.height();
    auto roundDiv = [](qint64 a, qint64 b) { return (a + b / 2) / b; };
    // The step spreads the target columns over sw - 1 gaps: 3 columns stretched to 4 give sx =
    // 32768, so the targets read at 0, 0.5, 1 and 1.5. A side of one pixel gives step 0 and
    // repeats that pixel.
    const qint64 sx = roundDiv((sw - 1) * 65536, tw);
    const qint64 sy = roundDiv((sh - 1) * 65536, th);
    for (qint64 j = 0; j < th; ++j) {
        const qint64 y = j * sy;
        const qint64 top = std::min<qint64>(y >> 16, sh - 1);
        const qint64 bottom = std::min<qint64>(top + 1, sh - 1);
        const qint64 fy = y & 0xFFFF;
        const qint64 wt = 65536 - fy;
        const qint64 wb = fy + 1;
        const uchar* upper = src.constScanLine(int(top));
        const uchar* lower = src.constScanLine(int(bottom));
        uchar* out = dst.scanLine(int(j));
        for (qint64 i = 0; i < tw; ++i) {
            const qint64 x = i * sx;
            const qint64 left = std::min<qint64>(x >> 16, sw - 1);
            const qint64 right = std::min<qint64>(left + 1, sw - 1);
            const qint64 fx = x & 0xFFFF;
            // Only the right-hand weights are rounded and the left ones take what remains, so each
            // pair adds up to wt or wb exactly. All four make 65537; a flat 255 gives 16711935,
            // which shifts down to 255.
            const qint64 e = roundDiv(fx * wt, 65536);
            const qint64 f = roundDiv(fx * wb, 65536);
            const qint64 wtl = wt - e, wtr = e, wbl = wb - f, wbr = f;
            for (int c = 0; c < 3; ++c) {
                const qint64 v = upper[left * 3 + c] * wtl + upper[right * 3 + c] * wtr + lower[left * 3 + c] * wbl
                                 + lower[right * 3 + c] * wbr;
                out[i * 3 + c] = uchar(std::min<qint64>(v >> 16, 255));
            }
        }
    }
    return dst;
}

} // namespace vessar::people
