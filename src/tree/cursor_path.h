#pragma once
// The directory under the tree cursor, which both the tree screen and the
// directory screen show.

#include "tree/tree_types.h"

namespace gp {

struct FrameState;
struct TreeState;

// Paths kept in CurrentPath are cut to this length: the longest Path the
// scan gives a directory it reads, a queued path of 80 characters and its
// backslash. Any shorter, the path of a directory of the seventh level could
// lose that backslash, and with it the directory's files.
inline constexpr std::size_t kMaxCurrentPath = 81;

// The node at cursor `c` in `grid`; none when the cursor is outside the grid
// or on an empty cell.
DirNode* NodeAt(const TreeGrid& grid, const TreeCursor& c);

// NodeAt for the tree cursor in the active grid.
DirNode* NodeUnderCursor(TreeState& tree);

// Sets CurrentPath to the path of the directory under the tree cursor; with
// none there (no tree loaded) CurrentPath stays as it is.
void TakeCurrentPathFromCursor(FrameState& frame, TreeState& tree);

}  // namespace gp
