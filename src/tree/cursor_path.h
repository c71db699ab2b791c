#pragma once
// The directory under the tree cursor, which both the tree screen and the
// directory screen show.

#include "tree/tree_types.h"

namespace gp {

struct FrameState;
struct TreeState;

// The node at cursor `c` in `grid`; none when the cursor is outside the grid
// or on an empty cell.
DirNode* NodeAt(const TreeGrid& grid, const TreeCursor& c);

// NodeAt for the tree cursor in the active grid.
DirNode* NodeUnderCursor(TreeState& tree);

// Sets CurrentPath to the path of the directory under the tree cursor, whole
// whatever its length; with none there (no tree loaded) CurrentPath stays as
// it is.
void TakeCurrentPathFromCursor(FrameState& frame, TreeState& tree);

}  // namespace gp
