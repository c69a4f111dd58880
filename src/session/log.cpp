/*
 * Defines the logging category that session code writes its messages to.
 */
#include "session/log.h"

namespace vessar::session {
Q_LOGGING_CATEGORY(lcSession, "vessar.session")
} // namespace vessar::session
