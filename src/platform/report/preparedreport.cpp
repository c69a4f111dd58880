#include "platform/report/preparedreport.h"

#include "platform/report/barcode.h"
#include "platform/report/reportlog.h"
#include "platform/report/textblock.h"

#include <QPainter>
#include <QPainterPath>

namespace vessar::report {

namespace {
// Everything below draws with the painter in layout units (kLayoutUnitsPerMm to the mm), so that a
// page is drawn under one transform: in a PDF every change of it starts a new graphics state.
constexpr double k = kLayoutUnitsPerMm;

QRectF scaled(const QRectF& r) { return {r.x() * k, r.y() * k, r.width() * k, r.height() * k}; }
QPointF scaled(const QPointF& p) { return p * k; }

void drawFrame(QPainter& painter, const Frame& frame, const QRectF& mm) {
    if (!frame.any()) return;
    QPen pen(frame.color, frame.width * k);
    pen.setCapStyle(Qt::SquareCap);
    if (painter.pen() != pen) painter.setPen(pen);
    const QRectF r = scaled(mm);
    if (frame.left && frame.right && frame.top && frame.bottom) {
        if (painter.brush().style() != Qt::NoBrush) painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        return;
    }
    if (frame.left) painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.right) painter.drawLine(r.topRight(), r.bottomRight());
    if (frame.top) painter.drawLine(r.topLeft(), r.topRight());
    if (frame.bottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawShape(QPainter& painter, const Shape& s) {
    painter.setBrush(s.fill.isValid() ? QBrush(s.fill) : Qt::NoBrush);
    painter.setPen(s.lineWidth > 0 ? QPen(s.lineColor, s.lineWidth * k) : Qt::NoPen);
    const QRectF r = scaled(s.rect);
    switch (s.shape) {
    case ShapeKind::Rectangle: painter.drawRect(r); break;
    case ShapeKind::RoundRectangle: {
        const double radius = std::min(r.width(), r.height()) * 0.1;
        painter.drawRoundedRect(r, radius, radius);
        break;
    }
    case ShapeKind::Ellipse: painter.drawEllipse(r); break;
    case ShapeKind::Triangle:
        painter.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
        break;
    case ShapeKind::Diamond:
        painter.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                       QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
        break;
    }
}

// Pictures and barcodes draw in mm: the transform changes for them alone.
void drawPicture(QPainter& painter, const Picture& p) {
    if (p.image.isNull()) return;
    QRectF target = p.rect;
    if (p.keepAspect) {
        QSizeF s = QSizeF(p.image.size()).scaled(p.rect.size(), Qt::KeepAspectRatio);
        target = QRectF(p.rect.topLeft(), s);
        if (p.center) target.moveCenter(p.rect.center());
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(scaled(target), p.image);
}

// Draws one object; the painter works in layout units.
void renderScaled(QPainter& painter, const PlacedObject& placed) {
    const ReportObject& o = *placed.object;
    if (!o.visible || o.kind == ObjectKind::Chart) return; // a chart is drawn by its pieces
    if (o.kind == ObjectKind::Shape) {
        drawShape(painter, static_cast<const Shape&>(o));
        return;
    }
    if (o.kind == ObjectKind::Line) {
        const auto& l = static_cast<const Line&>(o);
        painter.setPen(QPen(l.lineColor, l.lineWidth * k));
        painter.drawLine(scaled(l.rect.topLeft()), scaled(l.rect.bottomRight()));
        return;
    }
    if (o.fill.isValid() && o.fill.alpha() > 0) painter.fillRect(scaled(o.rect), o.fill);
    switch (o.kind) {
    case ObjectKind::Memo: DrawMemoTextScaled(painter, static_cast<const Memo&>(o), placed.text, o.rect); break;
    case ObjectKind::Picture: drawPicture(painter, static_cast<const Picture&>(o)); break;
    case ObjectKind::Barcode: {
        const QTransform saved = painter.worldTransform();
        painter.scale(k, k);
        const QString err = DrawBarcode(painter, static_cast<const Barcode&>(o), o.rect);
        painter.setWorldTransform(saved);
        if (!err.isEmpty()) qCWarning(lcReport) << "barcode" << o.name << "not drawn:" << err;
        break;
    }
    default: break;
    }
    drawFrame(painter, o.frame, o.rect);
}
} // namespace

void RenderObject(QPainter& painter, const PlacedObject& placed) {
    const QTransform saved = painter.worldTransform();
    painter.scale(1.0 / k, 1.0 / k);
    renderScaled(painter, placed);
    painter.setWorldTransform(saved);
}

void PreparedReport::renderPage(QPainter& painter, int index) const {
    if (index < 0 || index >= pageCount()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(1.0 / k, 1.0 / k);
    for (const auto& placed : pages[index].objects) renderScaled(painter, placed);
    painter.restore();
}

QStringList PreparedReport::pageTexts(int index) const {
    QStringList out;
    if (index < 0 || index >= pageCount()) return out;
    for (const auto& placed : pages[index].objects)
        if (placed.object->kind == ObjectKind::Memo && placed.object->visible) out << placed.text;
    return out;
}

int PreparedReport::findText(const QString& text, int from) const {
    for (int i = std::max(0, from); i < pageCount(); ++i)
        for (const QString& t : pageTexts(i))
            if (t.contains(text, Qt::CaseInsensitive)) return i;
    return -1;
}

std::vector<const PlacedObject*> PreparedReport::objectsNamed(int index, const QString& name) const {
    std::vector<const PlacedObject*> out;
    if (index < 0 || index >= pageCount()) return out;
    for (const auto& placed : pages[index].objects)
        if (placed.object->name.compare(name, Qt::CaseInsensitive) == 0) out.push_back(&placed);
    return out;
}

} // namespace vessar::report
