#pragma once
// The header of the users table: besides the sort picture of each sorted column it shows, small
// and grey in the cell's bottom right corner, the column's place in the sort order.
#include <QHeaderView>

#include <functional>

namespace vessar::people {

class SortNumberHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit SortNumberHeader(QWidget* parent = nullptr);
    // The 1-based place of a column in the sort order, 0 when it does not sort.
    std::function<int(int col)> placeOf;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace vessar::people
