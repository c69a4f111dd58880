#pragma once
// Barcodes of the reports, encoded by libzint and drawn as vector bars, so they stay sharp on
// paper and in PDF.
#include "platform/report/reportobjects.h"

class QPainter;

namespace vessar::report {

// The text zint gets: an EAN-13 of 13 digits is given as its first 12 so that a wrong check
// digit is recomputed rather than refused.
QString BarcodeInput(BarcodeType type, const QString& text);
// Draws the symbol filling rect (mm). Returns an empty text, or zint's error when the text cannot
// be encoded (then nothing is drawn).
QString DrawBarcode(QPainter& painter, const Barcode& barcode, const QRectF& rect);

} // namespace vessar::report
