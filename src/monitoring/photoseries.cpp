/*
 * Reads and writes a picture series as one flat run of records: tag byte, length, frame bytes. The
 * parser walks a single offset and stops at the first record it cannot trust, since nothing marks
 * where the next one starts. The builder writes the same layout, so what it packs with its own
 * choice of tags parses back to the same frames.
 */
#include "monitoring/photoseries.h"

#include <QtEndian>

namespace vessar::monitoring {

// The bytes 02 03 AA BB CC give one frame of three bytes. An empty file gives no frames and is not
// broken, and a length of 0 gives an empty frame.
PhotoSeries ParsePhotoSeries(const QByteArray& file)
{
    PhotoSeries out;
    qsizetype at = 0;
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    while (at < file.size()) {
        const int tag = bytes[at++];
        const int width = tag == 2 ? 1 : tag == 3 ? 2 : tag == 4 ? 4 : 0;
        // The width is checked against the end before the length is read, so the little-endian
        // reads below stay inside the buffer.
        if (width == 0 || at + width > file.size()) {
            out.broken = true;
            break;
        }
        qint64 length = 0;
        if (width == 1)
            length = static_cast<qint8>(bytes[at]);
        else if (width == 2)
            length = qFromLittleEndian<qint16>(bytes + at);
        else
            length = qFromLittleEndian<qint32>(bytes + at);
        at += width;
        // Comparing with the bytes left, instead of adding length to the offset, keeps a huge
        // length from overflowing the sum.
        if (length < 0 || length > file.size() - at) {
            out.broken = true;
            break;
        }
        out.frames << file.mid(at, static_cast<qsizetype>(length));
        at += static_cast<qsizetype>(length);
    }
    return out;
}

QByteArray BuildPhotoSeries(const QList<QByteArray>& frames, const QList<int>& tags)
{
    QByteArray out;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QByteArray& f = frames.at(i);
        // 127 and 32767 are the largest lengths the signed one-byte and two-byte fields hold: a
        // 200-byte frame gets tag 3, because 200 in one signed byte would read back as negative.
        int tag = i < tags.size() ? tags.at(i) : (f.size() <= 127 ? 2 : f.size() <= 32767 ? 3 : 4);
        out.append(static_cast<char>(tag));
        if (tag == 2) {
            out.append(static_cast<char>(f.size()));
        } else if (tag == 3) {
            uchar b[2];
            qToLittleEndian<qint16>(static_cast<qint16>(f.size()), b);
            out.append(reinterpret_cast<const char*>(b), 2);
        } else {
            uchar b[4];
            qToLittleEndian<qint32>(static_cast<qint32>(f.size()), b);
            out.append(reinterpret_cast<const char*>(b), 4);
        }
        out.append(f);
    }
    return out;
}

} // namespace vessar::monitoring
