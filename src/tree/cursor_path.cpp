#include "tree/cursor_path.h"

#include "frame/program.h"

namespace gp {

DirNode* NodeAt(const TreeGrid& grid, const TreeCursor& c) {
  if (c.Row < 1 || c.Row > kGridRows || c.Column < 1 || c.Column > kGridColumns) return nullptr;
  return grid[c.Row - 1][c.Column - 1].Node;
}

DirNode* NodeUnderCursor(Program& p) { return NodeAt(p.ActiveSlot().Grid, p.Cursor); }

void TakeCurrentPathFromCursor(Program& p) {
  if (DirNode* node = NodeUnderCursor(p)) p.CurrentPath = node->Path.substr(0, kMaxCurrentPath);
}

}  // namespace gp
