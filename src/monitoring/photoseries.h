#pragma once
// The archive file of a series of event pictures: frames one after the other, each a length and
// that many bytes of a JPEG picture. The length is a tag byte and a signed little-endian number
// whose width the tag gives (2: one byte, 3: two bytes, 4: four bytes).
#include <QByteArray>
#include <QList>

namespace vessar::monitoring {

struct PhotoSeries {
    QList<QByteArray> frames;  // in file order
    bool broken = false;       // an unknown tag, a negative length or a frame past the end: the
                               // frames before the fault are kept
};

PhotoSeries ParsePhotoSeries(const QByteArray& file);

// A series file of the given frames, each with the shortest tag that holds its length (tests and
// stand-ins). forceTag 2, 3 or 4 uses that tag for every frame that fits it.
QByteArray BuildPhotoSeries(const QList<QByteArray>& frames, const QList<int>& tags = {});

} // namespace vessar::monitoring
