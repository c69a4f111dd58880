#pragma once
// A one-day planner: a time column of 144 ten-minute slots and one column per position with its
// items; an item's hint shows when the pointer rests on it.
#include "access/dayaccess.h"

#include <QWidget>

namespace vessar::access {

class DayPlanner : public QWidget {
    Q_OBJECT
public:
    explicit DayPlanner(QWidget* parent = nullptr);

    void setColumns(const QVector<DayColumn>& columns);
    const QVector<DayColumn>& columns() const { return m_columns; }
    // The hint of the item under a point, empty when none.
    QString hintAt(const QPoint& point) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The columns share the planner's width beside the time column, none narrower than a minimum.
    int columnWidth() const;
    QRect itemRect(int column, const DaySlotSpan& span) const;
    QVector<DayColumn> m_columns;
};

} // namespace vessar::access
