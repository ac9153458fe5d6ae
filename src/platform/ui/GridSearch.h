#pragma once
// The "Find Next" of the catalogue windows' file searches: row after row of a grid is tested
// until one holds what the clerk looks for.
#include <functional>

#include "platform/ui/LayoutGrid.h"

namespace ui {

// Searches from the grid's focused row in the direction given (down: towards the last row).
// Row after row is focused and tested with focusedRowMatches; the first row that passes stays
// focused and the search ends without a message. The search stops at the first or last row of
// the grid (a focused end row is not tested in the loop), and before the 200th, 400th ... row
// tested asks "Do you wish to continue searching?", where No ends it without a message. The
// end row reached is then tested: the clerk is told "Text is found in the current file." (the
// row stays focused) or "No file found.". An empty grid: nothing is tested or said.
void SearchRows(LayoutGrid& grid, bool down, const std::function<bool()>& focusedRowMatches);

}  // namespace ui
