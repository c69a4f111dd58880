/*
 * Calls the clicked callback, if one is set, when the left button is released.
 */
#include "mainwindow/ui/clicklabel.h"

#include <QMouseEvent>

namespace vessar::mainwindow {

void ClickLabel::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && clicked)
        clicked();
    QLabel::mouseReleaseEvent(e);
}

} // namespace vessar::mainwindow
