#pragma once
// Start-up registration of the Trassir video, the camera binding pages and the event pop-ups.

namespace vessar::video {
void RegisterTrassirVideo();
} // namespace vessar::video
