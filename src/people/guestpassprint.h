#pragma once
// The guest pass as printed: one page per pass, the main part and the stub turned by 90 degrees,
// both with the same texts (the stub without the leading blanks).
#include "people/guests.h"

#include <QVector>

class QPagedPaintDevice;

namespace vessar::people {

// Paints the passes on the device, one page each; the header names the firm. Returns the pages.
int PaintGuestPasses(QPagedPaintDevice& device, const QVector<GuestPass>& passes, const QString& firm);

} // namespace vessar::people
