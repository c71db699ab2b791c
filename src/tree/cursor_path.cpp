#include "tree/cursor_path.h"

#include "frame/program.h"

namespace gp {

DirNode* NodeUnderCursor(Program& p) {
  const TreeCursor& c = p.Cursor;
  if (c.Row < 1 || c.Row > kGridRows || c.Column < 1 || c.Column > kGridColumns) return nullptr;
  return p.ActiveSlot().Grid[c.Row - 1][c.Column - 1].Node;
}

void TakeCurrentPathFromCursor(Program& p) {
  if (DirNode* node = NodeUnderCursor(p)) p.CurrentPath = node->Path.substr(0, kMaxCurrentPath);
}

}  // namespace gp
