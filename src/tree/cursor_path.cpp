/*
 * Bridges the 1-based tree cursor and the 0-based grid: the cursor is bounds-checked before it is
 * used as an index, and CurrentPath changes only when a node is found.
 */
#include "tree/cursor_path.h"

#include "frame/frame_state.h"
#include "tree/tree_state.h"

namespace gp {

DirNode* NodeAt(const TreeGrid& grid, const TreeCursor& c) {
  if (c.Row < 1 || c.Row > kGridRows || c.Column < 1 || c.Column > kGridColumns) return nullptr;
  return grid[c.Row - 1][c.Column - 1].Node;
}

DirNode* NodeUnderCursor(TreeState& tree) { return NodeAt(tree.ActiveSlot().Grid, tree.Cursor); }

void TakeCurrentPathFromCursor(FrameState& frame, TreeState& tree) {
  if (DirNode* node = NodeUnderCursor(tree)) frame.CurrentPath = node->Path.substr(0, kMaxCurrentPath);
}

}  // namespace gp
