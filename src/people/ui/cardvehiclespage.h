#pragma once
// The person card's " Автотранспорт " page: the vehicles bound to the person (AdvStringGrid23,
// the hidden column 5 their ids), bound through the vehicle picker and unbound by row. The links
// are stored by the card's save.
#include <QStringList>
#include <QWidget>

namespace vessar::ui { class StringGrid; }

namespace vessar::people {

class CardVehiclesPage : public QWidget {
    Q_OBJECT
public:
    explicit CardVehiclesPage(QWidget* parent = nullptr);

    void load(const QString& personId);
    void clear();
    // AdvToolBarButton86: the selected row leaves the grid.
    void unbindSelected();
    // The ids of the bound vehicles, as the save writes them.
    QStringList vehicleIds() const;

    vessar::ui::StringGrid* vehicles; // AdvStringGrid23

signals:
    // AdvToolBarButton85: the vehicle picker should add to the grid.
    void bindRequested();
};

} // namespace vessar::people
