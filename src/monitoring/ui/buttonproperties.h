#pragma once

namespace vessar::monitoring {

// Dynamic properties the monitoring toolbars keep on their buttons: the picture shown and the
// button's state tag, read back by the saved layout and the tests.
inline constexpr char kImageProperty[] = "imageIndex";
inline constexpr char kTagProperty[] = "tag";

} // namespace vessar::monitoring
