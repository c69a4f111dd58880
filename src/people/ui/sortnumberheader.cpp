/*
 * Draws a table header whose sorted columns also carry a small number, which it asks of placeOf at
 * each painting, so a changed sort order shows after a repaint.
 */
#include "people/ui/sortnumberheader.h"

#include <QPainter>

namespace vessar::people {

SortNumberHeader::SortNumberHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void SortNumberHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The base painting may leave its own pen or font behind; saving and restoring around it keeps
    // the number's drawing independent.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    // Without a placeOf function no column gets a number.
    const int place = placeOf ? placeOf(logicalIndex) : 0;
    if (place <= 0)
        return;
    painter->save();
    QFont f = font();
    f.setPointSize(8);
    f.setBold(false);
    f.setItalic(false);
    painter->setFont(f);
    painter->setPen(QColor(128, 128, 128));
    painter->drawText(rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine,
                      QString::number(place));
    painter->restore();
}

} // namespace vessar::people
