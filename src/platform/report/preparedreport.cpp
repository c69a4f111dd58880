/*
 * Keeps the objects and texts of a laid-out report and draws its pages. The layout engine hands
 * objects to keep(), then makes placements whose texts are copied into a store of packed records,
 * where equal ones are shared; settle() ends that phase. Records are not altered once made:
 * setText and setRole point a placement at another record instead. For drawing, renderPage shrinks
 * the painter once and sends the page's placements in order through renderScaled, which picks the
 * drawing by object kind. The search functions walk the same placements and read the texts in
 * place.
 */
#include "platform/report/preparedreport.h"

#include "platform/report/barcode.h"
#include "platform/report/reportlog.h"
#include "platform/report/textblock.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <memory>
#include <new>

namespace vessar::report {

struct PreparedReport::Store {
    // A record's text, role and mark: equal keys share one record.
    struct TextKey {
        QStringView text;
        quint8 role;
        bool pageNumber;
        bool operator==(const TextKey& o) const { return role == o.role && pageNumber == o.pageNumber && text == o.text; }
        friend size_t qHash(const TextKey& k, size_t seed) { return qHashMulti(seed, k.text, k.role, k.pageNumber); }
    };

    std::vector<std::unique_ptr<ReportObject>> objects;
    std::vector<CrossTabCellRef> cells;
    // Records one after the other in blocks (a record of its own size for a long text). A block is
    // left uninitialised: every byte of a record is written before it is read.
    std::vector<std::unique_ptr<char[]>> blocks;
    char* free = nullptr;
    size_t left = 0;
    // The records met so far by their text, while the report is being laid out.
    QHash<TextKey, const PlacedText*> shared;

    PlacedText* newRecord(QStringView text, quint8 role, bool pageNumber, qint32 cell) {
        constexpr size_t kBlock = 65536;
        constexpr size_t kAlign = alignof(PlacedText);
        // Rounded up to the alignment so that the next record in the block starts aligned. With a
        // 12-byte header, five characters need 22 bytes and take 24.
        const size_t size = (sizeof(PlacedText) + size_t(text.size()) * sizeof(QChar) + kAlign - 1) / kAlign * kAlign;
        char* at = nullptr;
        // Records above 16384 bytes, that is texts of more than 8186 characters, get a block of
        // their own. `free` and `left` stay as they are, so the current block goes on being
        // filled.
        if (size > kBlock / 4) {
            blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
            at = blocks.back().get();
        } else {
            // `left` starts at 0, so the first record opens a block. The unused tail of the old
            // block is given up; it is smaller than the record that did not fit, so at most 16 KB.
            if (size > left) {
                blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
                free = blocks.back().get();
                left = kBlock;
            }
            at = free;
            free += size;
            left -= size;
        }
        // Built in place inside the block. The type needs no destructor call, so freeing the block
        // is enough, and growth of the `blocks` vector moves only the pointers, not the records.
        auto* record = new (at) PlacedText;
        record->cell = cell;
        record->length = quint32(text.size());
        record->role = role;
        record->pageNumber = pageNumber;
        std::uninitialized_copy(text.begin(), text.end(), reinterpret_cast<QChar*>(record + 1));
        return record;
    }

    const PlacedText* record(QStringView text, quint8 role, bool pageNumber) {
        // An unmarked empty body text needs no record: PlacedObject reads a null pointer as just
        // that.
        if (text.isEmpty() && role == quint8(PlacedRole::Body) && !pageNumber) return nullptr;
        const auto it = shared.constFind(TextKey{text, role, pageNumber});
        if (it != shared.constEnd()) return it.value();
        const PlacedText* made = newRecord(text, role, pageNumber, -1);
        // The key must view the record's own characters. The caller's `text` may be gone after
        // this call, which would leave the hash with a dangling view.
        shared.insert(TextKey{QStringView(made->chars(), text.size()), role, pageNumber}, made);
        return made;
    }
};

PreparedReport::PreparedReport() : m_store(std::make_shared<Store>()) {}

// The returned pointer stays good as more objects are kept, since the vector holds owning pointers
// and the objects themselves do not move.
const ReportObject* PreparedReport::keep(std::unique_ptr<ReportObject> object) {
    m_store->objects.push_back(std::move(object));
    return m_store->objects.back().get();
}

PlacedObject PreparedReport::placement(const ReportObject* object, double y, QStringView text, PlacedRole role, bool pageNumber) {
    PlacedObject p;
    p.object = object;
    p.y = y;
    p.m_text = m_store->record(text, quint8(role), pageNumber);
    return p;
}

// The old record may be shared by other placements, so it is left alone and another one is found
// or made. A cross-tab cell gets a fresh record with its cell number, because the shared ones
// carry -1 and would lose the link.
void PreparedReport::setText(PlacedObject& placed, QStringView text) {
    if (placed.textView() == text) return;
    if (placed.m_text && placed.m_text->cell >= 0)
        placed.m_text = m_store->newRecord(text, placed.m_text->role, placed.m_text->pageNumber, placed.m_text->cell);
    else
        placed.m_text = m_store->record(text, quint8(placed.role()), placed.pageNumber());
}

void PreparedReport::setRole(PlacedObject& placed, PlacedRole role) {
    if (placed.role() == role) return;
    // This view points into the old record, which stays in its block, so it can be read while the
    // new record is written.
    const QStringView text = placed.textView();
    if (placed.m_text && placed.m_text->cell >= 0)
        placed.m_text = m_store->newRecord(text, quint8(role), placed.m_text->pageNumber, placed.m_text->cell);
    else
        placed.m_text = m_store->record(text, quint8(role), placed.pageNumber());
}

PlacedObject PreparedReport::cellPlacement(const ReportObject* object, double y, QStringView text, const CrossTabCellRef& cell) {
    PlacedObject p;
    p.object = object;
    p.y = y;
    // The cell's number is the size of `cells` before the push below: the first cell gets 0.
    // Swapping the two steps would make each record point one past its own cell.
    p.m_text = m_store->newRecord(text, quint8(PlacedRole::Body), false, qint32(m_store->cells.size()));
    m_store->cells.push_back(cell);
    return p;
}

// The number is an index into this report's own cells, so `placed` must come from this report or a
// copy of it. The pointer holds until the next cellPlacement, which may move the vector.
const CrossTabCellRef* PreparedReport::cellOf(const PlacedObject& placed) const {
    const qint32 cell = placed.m_text ? placed.m_text->cell : -1;
    return cell >= 0 && size_t(cell) < m_store->cells.size() ? &m_store->cells[size_t(cell)] : nullptr;
}

// Drops the lookup table alone; the records stay in their blocks. A text placed later gets a new
// record even if an equal one exists.
void PreparedReport::settle() { m_store->shared = {}; }

namespace {
// Everything below draws with the painter in layout units (kLayoutUnitsPerMm to the mm), so that a
// page is drawn under one transform: in a PDF every change of it starts a new graphics state.
constexpr double k = kLayoutUnitsPerMm;

QRectF scaled(const QRectF& r) { return {r.x() * k, r.y() * k, r.width() * k, r.height() * k}; }
QPointF scaled(const QPointF& p) { return p * k; }

void drawFrame(QPainter& painter, const Frame& frame, const QRectF& mm) {
    if (!frame.any()) return;
    QPen pen(frame.color, frame.width * k);
    // Sides are drawn as separate lines below; square caps run half a pen width past the ends, so
    // that two meeting sides fill their corner.
    pen.setCapStyle(Qt::SquareCap);
    if (painter.pen() != pen) painter.setPen(pen);
    const QRectF r = scaled(mm);
    if (frame.left && frame.right && frame.top && frame.bottom) {
        // drawShape leaves its brush on the painter, and drawRect would fill the frame with it,
        // covering what was drawn inside.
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
    // A width of 0 must become NoPen, because Qt draws a pen of width 0 as a hairline.
    painter.setPen(s.lineWidth > 0 ? QPen(s.lineColor, s.lineWidth * k) : Qt::NoPen);
    const QRectF r = scaled(mm);
    switch (s.shape) {
    case ShapeKind::Rectangle: painter.drawRect(r); break;
    case ShapeKind::RoundRectangle: {
        // A tenth of the shorter side: a shape of 40 by 20 mm gets corners of 2 mm.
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
        // The image is fitted whole into the rectangle: 200 by 100 pixels in 50 by 50 mm become 50
        // by 25 mm, at the top left, or 12.5 mm lower when centred.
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
    // Shapes and lines return early, since they bring their own fill and stroke and must not get
    // the background and frame below.
    if (o.kind == ObjectKind::Shape) {
        drawShape(painter, static_cast<const Shape&>(o), rect);
        return;
    }
    if (o.kind == ObjectKind::Line) {
        const auto& l = static_cast<const Line&>(o);
        painter.setPen(QPen(l.lineColor, l.lineWidth * k));
        // Runs along the rectangle's falling diagonal, so zero height gives a horizontal line and
        // zero width a vertical one.
        painter.drawLine(scaled(rect.topLeft()), scaled(rect.bottomRight()));
        return;
    }
    if (o.fill.isValid() && o.fill.alpha() > 0) painter.fillRect(scaled(rect), o.fill);
    switch (o.kind) {
    case ObjectKind::Memo: {
        const QStringView text = placed.textView();
        // Wraps the stored characters without copying them; they belong to the report's store,
        // which must outlive the use of this string.
        DrawMemoTextScaled(painter, static_cast<const Memo&>(o), QString::fromRawData(text.data(), text.size()), rect);
        break;
    }
    case ObjectKind::Picture: drawPicture(painter, static_cast<const Picture&>(o), rect); break;
    case ObjectKind::Barcode: {
        const QTransform saved = painter.worldTransform();
        // Undoes the 1/k scale set by the caller, so DrawBarcode works in millimetres. The saved
        // transform has to be put back before the frame, which is drawn in layout units again.
        painter.scale(k, k);
        const QString err = DrawBarcode(painter, static_cast<const Barcode&>(o), rect);
        painter.setWorldTransform(saved);
        if (!err.isEmpty()) qCWarning(lcReport) << "barcode" << o.name << "not drawn:" << err;
        break;
    }
    default: break;
    }
    // Drawn last, so that the frame lies over the background and the content; a barcode that
    // failed still gets it.
    drawFrame(painter, o.frame, rect);
}
} // namespace

// For a painter in millimetres. Only the transform is put back: pen, brush and render hints may
// come out changed.
void RenderObject(QPainter& painter, const PlacedObject& placed) {
    const QTransform saved = painter.worldTransform();
    painter.scale(1.0 / k, 1.0 / k);
    renderScaled(painter, placed);
    painter.setWorldTransform(saved);
}

void PreparedReport::renderPage(QPainter& painter, int index) const {
    if (index < 0 || index >= pageCount()) return;
    // Unlike RenderObject, this restores the painter's whole state, the antialiasing hint
    // included.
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
    // A negative `from` starts at the first page; one past the end gives -1.
    for (int i = std::max(0, from); i < pageCount(); ++i)
        for (const auto& placed : pages[i].objects)
            if (placed.object->kind == ObjectKind::Memo && placed.object->visible &&
                placed.textView().contains(text, Qt::CaseInsensitive))
                return i;
    return -1;
}

// Hidden objects and all kinds count here. The pointers lead into the page's own vector and are
// lost when its objects are added to or removed.
std::vector<const PlacedObject*> PreparedReport::objectsNamed(int index, const QString& name) const {
    std::vector<const PlacedObject*> out;
    if (index < 0 || index >= pageCount()) return out;
    for (const auto& placed : pages[index].objects)
        if (placed.object->name.compare(name, Qt::CaseInsensitive) == 0) out.push_back(&placed);
    return out;
}

} // namespace vessar::report
