#pragma once
// A pager with more tabs than its width shows.
class QTabBar;
class QTabWidget;
class QWidget;

namespace vessar::ui {

// The tabs of `pager` in a strip of their own, to be placed above the pager instead of its own
// tab bar (which it hides): all tabs at their full width in one row that scrolls, so that the
// chosen tab and the shown tabs on either side of it are always in view; arrows at the right end
// scroll by one tab while the row is wider than the strip. The strip follows the pager's tabs
// (their texts, which are shown, the chosen one) and a click on a tab chooses the pager's page.
// (The pager's own bar scrolls a chosen tab to the far right and leaves its right neighbour out of
// view when its last tab is hidden, as with the pages of modules that are off.)
QWidget* MakeScrollingTabStrip(QTabWidget* pager, QWidget* parent);
// The strip's tab bar (for tests and pictures); nullptr for another widget.
QTabBar* TabStripBar(QWidget* strip);

} // namespace vessar::ui
