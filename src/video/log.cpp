/*
 * Defines the logging category that the header declares, once for the module.
 */
#include "video/log.h"

namespace vessar::video {
Q_LOGGING_CATEGORY(lcVideo, "vessar.video")
} // namespace vessar::video
