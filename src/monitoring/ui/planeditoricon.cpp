/*
 * Lets the left button drag a plan icon: the press remembers the grabbed point, each move turns
 * the offset from it into a new position, and the release ends the drag. The stored position and
 * the widget move together.
 */
#include "monitoring/ui/planeditoricon.h"

#include "monitoring/planplacement.h"

#include <QMouseEvent>

namespace vessar::monitoring {

PlanEditorIcon::PlanEditorIcon(const PlanIcon& icon, QWidget* picture)
    : QLabel(picture)
    , m_kind(icon.kind)
    , m_id(icon.id)
    , m_stored(icon.left, icon.top)
{
    setObjectName(EditorIconName(icon.kind, icon.id));
    setFixedSize(IconSize(icon.kind), IconSize(icon.kind));
    setScaledContents(true);
    setToolTip(icon.hint);
    setContextMenuPolicy(Qt::CustomContextMenu);
    move(m_stored);
}

void PlanEditorIcon::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        m_grab = e->position().toPoint();
    }
    QLabel::mousePressEvent(e);
}

void PlanEditorIcon::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    // Event positions are local to the icon, which follows the pointer, so this is only the step
    // still to make: grabbed at 5, now at 8, gives 3.
    const QPoint delta = e->position().toPoint() - m_grab;
    const QPoint next(DragAxis(m_stored.x(), delta.x()), DragAxis(m_stored.y(), delta.y()));
    if (next == m_stored)
        return;
    m_stored = next;
    move(m_stored);
    emit dragged(m_kind, m_id, m_stored);
}

void PlanEditorIcon::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_dragging = false;
    QLabel::mouseReleaseEvent(e);
}

} // namespace vessar::monitoring
