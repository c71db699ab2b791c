#pragma once
// The tree's part of the program-wide state: the two slots that cache the
// current and the previous drive's tree, the cursor and the view of the
// active one, and the tree screen's switches.

#include <array>

#include "tree/tree_types.h"
#include "ui/primitives.h"

namespace gp {

struct TreeState {
  TreeState() = default;
  TreeState(const TreeState&) = delete;
  TreeState& operator=(const TreeState&) = delete;

  std::array<TreeSlot, 2> Slots{};
  int SlotSelector = 1;  // odd = slot A, even = slot B
  TreeCursor Cursor;
  TreeView View;
  bool ShowScanProgress = true;
  bool ArchiveDirsOnly = true;
  bool OpenDirectoryFirst = false;
  // Where the hardware cursor goes back to after the title or the legend of
  // a tree screen is redrawn: the tree cursor's screen position.
  ScreenPos CursorTarget{2, 4};

  TreeSlot& ActiveSlot() { return Slots[(SlotSelector & 1) ? 0 : 1]; }
  TreeSlot& OtherSlot() { return Slots[(SlotSelector & 1) ? 1 : 0]; }
};

}  // namespace gp
