/*
 * Does the arithmetic and image work for an archive clip, in functions that share no state.
 */
#include "video/trassirarchive.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>

#include <cmath>

namespace vessar::video {

// -2.5 has floor -3 and remainder 0.5; -3 is odd, so the result is -2. The rounded value must fit
// an int.
int RoundHalfEven(double x)
{
    const double f = std::floor(x);
    const double d = x - f;
    if (d > 0.5)
        return static_cast<int>(f) + 1;
    if (d < 0.5)
        return static_cast<int>(f);
    return static_cast<int>(f) % 2 == 0 ? static_cast<int>(f) : static_cast<int>(f) + 1;
}

// For 25 frames 12.5 rounds to 12, so positions 3 to 21 are highlighted; 2 and 22 are already
// outside.
bool ArchiveHighlighted(int position, int count)
{
    const int middle = RoundHalfEven(count / 2.0);
    return middle - 10 < position && position < middle + 10;
}

QByteArray ArchiveFrameJpeg(const QImage& frame)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    frame.save(&buf, "JPEG", 80);
    return bytes;
}

QImage CaptionedFrame(const QImage& frame, const FrameCaption& c)
{
    QImage out(frame.width(), frame.height() + 90, QImage::Format_RGB32);
    // A dark strip keeps the white lines readable whatever the picture holds.
    out.fill(QColor(32, 36, 44));
    QPainter p(&out);
    p.drawImage(0, 0, frame);
    QFont font = p.font();
    font.setPointSize(12);
    p.setFont(font);
    p.setPen(Qt::white);
    const int h = out.height();
    const QString lines[4] = {QStringLiteral("Контроллер: ") + c.controller, QStringLiteral("Время события: ") + c.time,
                              QStringLiteral("Событие: ") + c.event, QStringLiteral("Пользователь: ") + c.user};
    // A 480-pixel frame gives h = 570 and tops from 488 to 548, all inside the strip that starts
    // at 480.
    const int tops[4] = {h - 82, h - 62, h - 42, h - 22};
    // drawText takes the baseline, so the ascent is added to each top.
    const QFontMetrics fm(font);
    for (int i = 0; i < 4; ++i)
        p.drawText(16, tops[i] + fm.ascent(), lines[i]);
    // Painting must end before the image is returned, as the painter outlives the return
    // expression.
    p.end();
    return out;
}

} // namespace vessar::video
