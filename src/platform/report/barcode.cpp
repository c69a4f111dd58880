/*
 * Turns a barcode object into painter rectangles and texts. DrawBarcode() prepares the text with
 * BarcodeInput(), lets zint encode it and lay it out as lists of bars and strings, then scales
 * that layout into the target box. The errors are returned before the painter is touched, and the
 * painter's state is saved and restored around the drawing.
 */
#include "platform/report/barcode.h"

#include "platform/report/textblock.h"

#include <QPainter>

#include <zint.h>

#include <memory>

namespace vessar::report {

namespace {
int symbologyOf(BarcodeType type) {
    switch (type) {
    case BarcodeType::Ean13: return BARCODE_EANX;
    case BarcodeType::Code128: return BARCODE_CODE128;
    case BarcodeType::Code39: return BARCODE_CODE39;
    case BarcodeType::Interleaved2of5: return BARCODE_C25INTER;
    case BarcodeType::QrCode: return BARCODE_QRCODE;
    }
    return BARCODE_CODE128;
}

// Lets the unique_ptr free the symbol on the early returns of DrawBarcode() too.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
} // namespace

QString BarcodeInput(BarcodeType type, const QString& text) {
    const QString t = text.trimmed();
    if (type == BarcodeType::Ean13 && t.size() == 13) {
        bool digits = true;
        for (QChar c : t) digits = digits && c.isDigit();
        // 1234567890123 is passed on as 123456789012, for which the check digit is 8. Text of
        // another length, or with a character that is no digit, goes on trimmed but otherwise
        // unchanged.
        if (digits) return t.left(12);
    }
    return t;
}

QString DrawBarcode(QPainter& painter, const Barcode& barcode, const QRectF& rect) {
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) return QStringLiteral("zint: no memory");
    symbol->symbology = symbologyOf(barcode.type);
    symbol->show_hrt = barcode.showText ? 1 : 0;
    symbol->input_mode = UNICODE_MODE;
    const QByteArray data = BarcodeInput(barcode.type, barcode.text).toUtf8();
    if (data.isEmpty()) return QStringLiteral("пустой текст штрихкода");
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), data.size());
    // Codes below ZINT_ERROR are warnings: the symbol was still made and gets drawn.
    if (rc >= ZINT_ERROR) return QString::fromUtf8(symbol->errtxt);
    rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector) return QString::fromUtf8(symbol->errtxt);
    const zint_vector* v = symbol->vector;
    if (v->width <= 0 || v->height <= 0) return QStringLiteral("zint: empty symbol");

    painter.save();
    painter.translate(rect.center());
    // The origin now lies in the centre of rect, so the symbol turns about its middle. QPainter
    // turns clockwise for positive angles; the minus makes the rotation counter-clockwise.
    painter.rotate(-barcode.rotation);
    const bool sideways = barcode.rotation == 90 || barcode.rotation == 270;
    // A quarter turn swaps the sides: for a rect 40 wide and 15 high the symbol is laid out 15
    // wide and 40 high, and fills the rect once turned.
    const QSizeF box = sideways ? QSizeF(rect.height(), rect.width()) : rect.size();
    // Square symbols keep their aspect; linear ones stretch their bars to the box.
    double sx = box.width() / v->width, sy = box.height() / v->height;
    if (barcode.type == BarcodeType::QrCode) sx = sy = std::min(sx, sy);
    // Centres the scaled symbol on the origin. A QR code of 50 by 50 units in a box of 40 by 20
    // gets the scale 0.4, becomes 20 by 20 and leaves 10 free on the left and right.
    painter.translate(-v->width * sx / 2, -v->height * sy / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7) continue; // white and colour modules stay blank
        painter.drawRect(QRectF(r->x * sx, r->y * sy, r->width * sx, r->height * sy));
    }
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        Memo label;
        label.font = Memo::defaultFont(11);
        label.padding = 0;
        label.wordWrap = false;
        label.hAlign = HAlign::Center;
        const double size = s->fsize * sy;
        // Converts millimetres to points: a text size of 3 mm gives about 8.5 points. The floor of
        // 1 keeps the size valid for tiny symbols.
        label.font.setPointSizeF(std::max(1.0, size * 72.0 / 25.4));
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        const double w = std::max<double>(s->width * sx, MeasureTextWidth(label.font, text) + 0.5);
        const double h = LineHeight(label.font);
        // Left edge of the label: with halign 1 the text starts at the string's x, with 2 it ends
        // there, otherwise it is centred on it.
        const double x = s->halign == 1 ? s->x * sx : (s->halign == 2 ? s->x * sx - w : s->x * sx - w / 2);
        label.rect = QRectF(x, s->y * sy - h * 0.8, w, h);
        DrawMemoText(painter, label, text, label.rect);
    }
    painter.restore();
    return {};
}

} // namespace vessar::report
