#pragma once
// Cursor steps on a tree grid, in depth-first pre-order (the occupied cells
// row by row, left to right). Shared by the tree screen and the destination
// browser, each with its own cursor variables.

#include "tree/tree_types.h"

namespace gp {

// With archiveOnly set a cell counts only when its directory HoldsChanges.
// Both return whether the position moved; when it did not, row and column
// are unchanged. A step costs the cells it passes over, not the tree.
bool NextDirectory(const TreeGrid& grid, int& row, int& column, int rowCount, bool archiveOnly);
bool PreviousDirectory(const TreeGrid& grid, int& row, int& column, bool archiveOnly);

// The first directory that counts before the position, as PreviousDirectory
// repeated would find it, found from the start; false when there is none.
bool FirstDirectory(const TreeGrid& grid, int& row, int& column, bool archiveOnly);

// The last directory that counts on rows up to rowCount, as NextDirectory
// repeated would find it, found from the end; false when none comes after
// the position.
bool LastDirectory(const TreeGrid& grid, int& row, int& column, int rowCount, bool archiveOnly);

}  // namespace gp
