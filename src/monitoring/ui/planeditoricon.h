#pragma once
// An icon of the plan editor: shows its picture and hint and follows the left button when dragged.
// It may be pulled one pixel beyond the left and top edges of the plan picture, no further.
#include "monitoring/planmodel.h"

#include <QLabel>

namespace vessar::monitoring {

class PlanEditorIcon : public QLabel {
    Q_OBJECT
public:
    PlanEditorIcon(const PlanIcon& icon, QWidget* picture);
    IconKind kind() const { return m_kind; }
    QString iconId() const { return m_id; }
    // The position on the plan picture (stored; the page's scroll does not enter).
    QPoint stored() const { return m_stored; }

signals:
    void dragged(IconKind kind, const QString& id, const QPoint& stored);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    IconKind m_kind;
    QString m_id;
    QPoint m_stored;
    QPoint m_grab;
    bool m_dragging = false;
};

} // namespace vessar::monitoring
