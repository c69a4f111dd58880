/*
 * Paints one day as a grid of hour lines with a column per controller and a filled box per time
 * span. setColumns stores the data and resizes the widget; painting and tooltips then both take
 * their geometry from itemRect, so the area that answers the pointer is the box that was drawn. An
 * empty set of columns is laid out as one blank column.
 */
#include "access/ui/dayplanner.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace vessar::access {

namespace {
// Sizes in pixels. With 144 slots the height is 24 + 144 * 6 + 1 = 889, and an hour of six slots
// takes 36.
constexpr int kHeader = 24;
constexpr int kTimeWidth = 96;
constexpr int kSlotHeight = 6;
constexpr int kColumnWidth = 160;
} // namespace

DayPlanner::DayPlanner(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumHeight(kHeader + kDaySlots * kSlotHeight + 1);
}

void DayPlanner::setColumns(const QVector<DayColumn>& columns)
{
    m_columns = columns;
    setMinimumWidth(kTimeWidth + std::max<int>(1, m_columns.size()) * kColumnWidth + 1);
    updateGeometry();
    update();
}

QSize DayPlanner::sizeHint() const { return {kTimeWidth + std::max<int>(1, m_columns.size()) * kColumnWidth + 1, kHeader + kDaySlots * kSlotHeight + 1}; }

int DayPlanner::columnWidth() const
{
    const int columns = std::max<int>(1, m_columns.size());
    // A width of 800 with three columns gives (800 - 96 - 1) / 3 = 234 each; a result under 160 is
    // raised to 160.
    return std::max(kColumnWidth, (width() - kTimeWidth - 1) / columns);
}

QRect DayPlanner::itemRect(int column, const DaySlotSpan& span) const
{
    const int w = columnWidth();
    // The end slot is exclusive: a span from 48 to 54 starts at y = 24 + 288 = 312 and is 36 high.
    // Four pixels stay free on each side of the column.
    return QRect(kTimeWidth + column * w + 4, kHeader + span.begin * kSlotHeight, w - 8,
                 (span.end - span.begin) * kSlotHeight);
}

QString DayPlanner::hintAt(const QPoint& point) const
{
    // When spans of a column overlap, the first in its order supplies the hint.
    for (int c = 0; c < m_columns.size(); ++c)
        for (const DaySlotSpan& s : m_columns[c].spans)
            if (itemRect(c, s).contains(point))
                return s.hint;
    return {};
}

bool DayPlanner::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString hint = hintAt(help->pos());
        // Hiding matters when the pointer has moved from an item to an empty place, where the old
        // hint would no longer apply.
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this);
        return true;
    }
    return QWidget::event(e);
}

void DayPlanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int columns = std::max<int>(1, m_columns.size());
    const int w = columnWidth();
    const int right = kTimeWidth + columns * w;
    p.setPen(QColor(200, 200, 200));
    // Six slots make an hour; the inclusive bound also draws the line that closes the day.
    for (int slot = 0; slot <= kDaySlots; slot += 6) {
        const int y = kHeader + slot * kSlotHeight;
        p.drawLine(0, y, right, y);
    }
    for (int c = 0; c <= columns; ++c)
        p.drawLine(kTimeWidth + c * w, 0, kTimeWidth + c * w, kHeader + kDaySlots * kSlotHeight);
    p.setPen(Qt::black);
    p.drawText(QRect(2, 0, kTimeWidth - 4, kHeader), Qt::AlignVCenter | Qt::AlignLeft,
               m_columns.isEmpty() ? QString() : QStringLiteral("Контроллеры:"));
    for (int h = 0; h < 24; ++h)
        p.drawText(QRect(2, kHeader + h * 6 * kSlotHeight, kTimeWidth - 4, 6 * kSlotHeight), Qt::AlignTop | Qt::AlignRight,
                   QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
    for (int c = 0; c < m_columns.size(); ++c) {
        const QRect head(kTimeWidth + c * w, 0, w, kHeader);
        p.fillRect(head.adjusted(1, 1, 0, 0), QColor(235, 240, 250));
        p.drawText(head.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(m_columns[c].controller, Qt::ElideRight, w - 8));
        for (const DaySlotSpan& s : m_columns[c].spans) {
            const QRect r = itemRect(c, s);
            p.fillRect(r, QColor(166, 202, 240));
            p.setPen(QColor(80, 120, 180));
            // A one-pixel outline is drawn one pixel past the rectangle's width and height, so it
            // is shrunk to stay inside the fill.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(Qt::black);
            // Text goes only into boxes taller than a line of it; a single slot is 6 pixels high,
            // so short spans rely on the tooltip.
            if (r.height() > p.fontMetrics().height())
                p.drawText(r.adjusted(3, 1, -3, -1), Qt::AlignTop | Qt::AlignLeft, s.hint);
        }
    }
}

} // namespace vessar::access
