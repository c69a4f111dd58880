#include "mainwindow/ui/clicklabel.h"

#include <QMouseEvent>

void ClickLabel::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && clicked)
        clicked();
    QLabel::mouseReleaseEvent(e);
}
