#pragma once
namespace vessar::video {
// Linia video: the module page, the live pop-ups and the archive client for the monitoring controls.
void RegisterLiniaVideo();
} // namespace vessar::video
