#pragma once
// The logging category of the video module ("vessar.video"): QT_LOGGING_RULES="vessar.video.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::video {
Q_DECLARE_LOGGING_CATEGORY(lcVideo)
} // namespace vessar::video
