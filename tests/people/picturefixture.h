#pragma once
// Pictures for the photo, document and file tests: a JPEG of one colour.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace peopletest {

inline QByteArray jpegOf(QColor color, int w = 30, int h = 40)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

} // namespace peopletest
