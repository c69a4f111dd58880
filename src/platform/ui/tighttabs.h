#pragma once
// Tab bars with many long captions: the tabs keep a narrower margin beside their captions than
// the style's own, so that a row of documented captions fits a page whole.
class QTabBar;

namespace vessar::ui {

// The bar's tabs take `margin` pixels in all beside their caption (the style's default is wider).
// The style made for it belongs to the bar.
void TightenTabs(QTabBar* bar, int margin = 10);

} // namespace vessar::ui
