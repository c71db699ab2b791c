#pragma once
// Cursor steps on a tree grid, in depth-first pre-order (the occupied cells
// row by row, left to right). Shared by the tree screen and the destination
// browser, each with its own cursor variables.

#include "tree/tree_types.h"

namespace gp {

// With archiveOnly set a cell counts only when its directory HoldsChanges.
// Both return whether the position moved; when it did not, row and column
// are unchanged.
bool NextDirectory(const TreeGrid& grid, int& row, int& column, int rowCount, bool archiveOnly);
bool PreviousDirectory(const TreeGrid& grid, int& row, int& column, bool archiveOnly);

}  // namespace gp
