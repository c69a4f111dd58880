#pragma once
// Holds a grid in its bulk update (no repaint per row) for as long as it lives, so the update ends
// however the row building ends, an exception included.
#include "platform/ui/grid.h"

namespace vessar::monitoring {

class GridUpdateBlock {
public:
    explicit GridUpdateBlock(vessar::ui::StringGrid* grid) : m_grid(grid) { m_grid->BeginUpdate(); }
    ~GridUpdateBlock() { m_grid->EndUpdate(); }
    GridUpdateBlock(const GridUpdateBlock&) = delete;
    GridUpdateBlock& operator=(const GridUpdateBlock&) = delete;

private:
    vessar::ui::StringGrid* m_grid;
};

} // namespace vessar::monitoring
