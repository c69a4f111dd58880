#pragma once
// Start-up registration of the video module: its pages, hooks and windows reach the main window here.

namespace vessar::video {
void RegisterVideo();
} // namespace vessar::video
