#include "platform/report/preparedreport.h"

#include "platform/report/barcode.h"
#include "platform/report/reportlog.h"
#include "platform/report/textblock.h"

#include <QPainter>
#include <QPainterPath>

namespace vessar::report {

struct PreparedReport::Store {
    std::vector<std::unique_ptr<ReportObject>> objects;
    std::vector<CrossTabCellRef> cells;
    // Texts, one after the other in blocks (a text of its own size for a long one). A block is
    // left uninitialised: every character of it is written before it is read.
    std::vector<std::unique_ptr<char16_t[]>> blocks;
    QChar* free = nullptr;
    size_t left = 0;

    const QChar* keepText(QStringView text) {
        const size_t n = size_t(text.size());
        if (n == 0) return nullptr;
        constexpr size_t kBlock = 32768;
        if (n > left) {
            const size_t size = n > kBlock / 4 ? n : kBlock;
            blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(size));
            QChar* block = reinterpret_cast<QChar*>(blocks.back().get());
            if (size == n) {
                std::copy(text.begin(), text.end(), block);
                return block;
            }
            free = block;
            left = size;
        }
        QChar* out = free;
        std::copy(text.begin(), text.end(), out);
        free += n;
        left -= n;
        return out;
    }
};

PreparedReport::PreparedReport() : m_store(std::make_shared<Store>()) {}

const ReportObject* PreparedReport::keep(std::unique_ptr<ReportObject> object) {
    m_store->objects.push_back(std::move(object));
    return m_store->objects.back().get();
}

PlacedObject PreparedReport::placement(const ReportObject* object, double y, QStringView text, PlacedRole role, bool pageNumber) {
    PlacedObject p;
    p.object = object;
    p.y = y;
    p.m_role = quint8(role);
    p.m_pageNumber = pageNumber;
    setText(p, text);
    return p;
}

PlacedObject PreparedReport::placement(const Memo* memo, double y, const QString& text, bool pageNumber) {
    PlacedObject p;
    p.object = memo;
    p.y = y;
    p.m_pageNumber = pageNumber;
    if (!text.isEmpty() && text.constData() == memo->text.constData() && text.size() == memo->text.size()) {
        p.m_chars = memo->text.constData(); // the shared memo keeps it
        p.m_length = quint32(text.size());
    } else {
        setText(p, text);
    }
    return p;
}

void PreparedReport::setText(PlacedObject& placed, QStringView text) {
    placed.m_chars = m_store->keepText(text);
    placed.m_length = quint32(text.size());
}

void PreparedReport::setCell(PlacedObject& placed, const CrossTabCellRef& cell) {
    placed.m_cell = qint32(m_store->cells.size());
    m_store->cells.push_back(cell);
}

const CrossTabCellRef* PreparedReport::cellOf(const PlacedObject& placed) const {
    return placed.m_cell >= 0 && size_t(placed.m_cell) < m_store->cells.size() ? &m_store->cells[size_t(placed.m_cell)] : nullptr;
}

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

void drawShape(QPainter& painter, const Shape& s, const QRectF& mm) {
    painter.setBrush(s.fill.isValid() ? QBrush(s.fill) : Qt::NoBrush);
    painter.setPen(s.lineWidth > 0 ? QPen(s.lineColor, s.lineWidth * k) : Qt::NoPen);
    const QRectF r = scaled(mm);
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
void drawPicture(QPainter& painter, const Picture& p, const QRectF& rect) {
    if (p.image.isNull()) return;
    QRectF target = rect;
    if (p.keepAspect) {
        QSizeF s = QSizeF(p.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        target = QRectF(rect.topLeft(), s);
        if (p.center) target.moveCenter(rect.center());
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(scaled(target), p.image);
}

// Draws one object; the painter works in layout units.
void renderScaled(QPainter& painter, const PlacedObject& placed) {
    const ReportObject& o = *placed.object;
    if (!o.visible || o.kind == ObjectKind::Chart) return; // a chart is drawn by its pieces
    const QRectF rect = placed.rect();
    if (o.kind == ObjectKind::Shape) {
        drawShape(painter, static_cast<const Shape&>(o), rect);
        return;
    }
    if (o.kind == ObjectKind::Line) {
        const auto& l = static_cast<const Line&>(o);
        painter.setPen(QPen(l.lineColor, l.lineWidth * k));
        painter.drawLine(scaled(rect.topLeft()), scaled(rect.bottomRight()));
        return;
    }
    if (o.fill.isValid() && o.fill.alpha() > 0) painter.fillRect(scaled(rect), o.fill);
    switch (o.kind) {
    case ObjectKind::Memo: {
        const QStringView text = placed.textView();
        DrawMemoTextScaled(painter, static_cast<const Memo&>(o), QString::fromRawData(text.data(), text.size()), rect);
        break;
    }
    case ObjectKind::Picture: drawPicture(painter, static_cast<const Picture&>(o), rect); break;
    case ObjectKind::Barcode: {
        const QTransform saved = painter.worldTransform();
        painter.scale(k, k);
        const QString err = DrawBarcode(painter, static_cast<const Barcode&>(o), rect);
        painter.setWorldTransform(saved);
        if (!err.isEmpty()) qCWarning(lcReport) << "barcode" << o.name << "not drawn:" << err;
        break;
    }
    default: break;
    }
    drawFrame(painter, o.frame, rect);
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
        if (placed.object->kind == ObjectKind::Memo && placed.object->visible) out << placed.text();
    return out;
}

int PreparedReport::findText(const QString& text, int from) const {
    for (int i = std::max(0, from); i < pageCount(); ++i)
        for (const auto& placed : pages[i].objects)
            if (placed.object->kind == ObjectKind::Memo && placed.object->visible &&
                placed.textView().contains(text, Qt::CaseInsensitive))
                return i;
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
