/*
 * Builds a flat icon button owned by its parent; the parent's style supplies the icon, so the
 * parent must not be null.
 */
#include "monitoring/ui/toolbarbutton.h"

#include <QToolButton>

namespace vessar::monitoring {

QToolButton* MakeToolBarButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

} // namespace vessar::monitoring
