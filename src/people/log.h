#pragma once
// The logging category of the people module ("vessar.people"): QT_LOGGING_RULES="vessar.people.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::people {
Q_DECLARE_LOGGING_CATEGORY(lcPeople)
} // namespace vessar::people
