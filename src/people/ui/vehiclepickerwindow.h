#pragma once
// "Выбор автотранспорта": every vehicle with the grid search; a double click adds the vehicle to
// the person card's vehicle grid (or selects it there when already listed) and closes.
#include "people/ui/gridpickerwindow.h"

namespace vessar::ui { class StringGrid; }

namespace vessar::people {

class VehiclePickerWindow : public GridPickerWindow {
    Q_OBJECT
public:
    explicit VehiclePickerWindow(QWidget* parent = nullptr);

    // The card's vehicle grid (AdvStringGrid23: plate, "make model", colour, type, notes, id).
    vessar::ui::StringGrid* target = nullptr;

    void fill();
    void pick(int row) override;
};

} // namespace vessar::people
