/*
 * Defines the logging category object that log.h declares.
 */
#include "mainwindow/log.h"

namespace vessar::mainwindow {
Q_LOGGING_CATEGORY(lcMainwindow, "vessar.mainwindow")
} // namespace vessar::mainwindow
