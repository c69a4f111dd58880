#pragma once
// Opening the people picker (TForm10) for a mode: the openers of other sections hand in what the
// mode needs and get back what "Применить" produced (people/ui/peoplepickerdialog.h).
#include "people/ui/peoplepickerdialog.h"

#include <functional>

namespace vessar::people {

// The picker window, made on first use and kept until the program ends.
PeoplePickerDialog* PeoplePicker();

// Shows the picker modally for the input's mode. A database error while listing is shown and the
// picker does not open (result not applied).
PickerResult OpenPeoplePicker(const PickerInput& input, QWidget* parent = nullptr);

// How the picker is shown: by default exec(). Tests replace it (they act on the prepared window
// without a nested loop and return).
void SetPeoplePickerRunner(std::function<void(PeoplePickerDialog*)> runner);

} // namespace vessar::people
