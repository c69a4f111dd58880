#include "app/log.h"

namespace vessar::app {
Q_LOGGING_CATEGORY(lcApp, "vessar.app")
} // namespace vessar::app
