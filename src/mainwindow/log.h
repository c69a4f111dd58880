#pragma once
// The logging category of the mainwindow module ("vessar.mainwindow"): QT_LOGGING_RULES="vessar.mainwindow.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::mainwindow {
Q_DECLARE_LOGGING_CATEGORY(lcMainwindow)
} // namespace vessar::mainwindow
