#pragma once
// The keep-alive of the session as the main window drives it: started at creation, asked to end
// and joined at close. The login work supplies the real one (KeepAliveThread); tests may replace it.
#include <functional>

namespace vessar::mainwindow {

struct KeepAlive {
    std::function<void()> start;
    std::function<void()> stopAndJoin;
    std::function<bool()> running;
};

// Replaces the maker of the keep-alive; nullptr brings back the real one.
void SetKeepAliveFactory(std::function<KeepAlive()> factory);
// A new keep-alive from the current maker (not started).
KeepAlive MakeKeepAlive();

} // namespace vessar::mainwindow
