#pragma once
// The archive clip's arithmetic: the frames kept, the track bar's ticks and the highlight around
// the event moment (the middle of the ten-second clip).
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

namespace vessar::video {

// round(x) with halves to the even neighbour (12.5 gives 12, 13.5 gives 14).
int RoundHalfEven(double x);
// The track bar position lies within ten frames of the middle of `count` frames.
bool ArchiveHighlighted(int position, int count);
// A frame as kept: JPEG of quality 80.
QByteArray ArchiveFrameJpeg(const QImage& frame);

// The frame with the strip added below it: 90 pixels taller, four lines of information on it.
struct FrameCaption {
    QString controller, time, event, user;
};
QImage CaptionedFrame(const QImage& frame, const FrameCaption& caption);

} // namespace vessar::video
