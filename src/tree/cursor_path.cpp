/*
 * Looks the cursor's node up afresh in the active slot's grid on each call, so no node is kept
 * between calls.
 */
#include "tree/cursor_path.h"

#include "frame/frame_state.h"
#include "tree/tree_state.h"

namespace gp {

DirNode* NodeAt(const TreeGrid& grid, const TreeCursor& c) { return grid.At(c.Row, c.Column); }

DirNode* NodeUnderCursor(TreeState& tree) { return NodeAt(tree.ActiveSlot().Grid, tree.Cursor); }

void TakeCurrentPathFromCursor(FrameState& frame, TreeState& tree) {
  if (DirNode* node = NodeUnderCursor(tree)) frame.CurrentPath = node->Path;
}

}  // namespace gp
