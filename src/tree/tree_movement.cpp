#include "tree/tree_movement.h"

#include <algorithm>
#include <cstdlib>

#include "tree/tree_draw.h"
#include "tree/tree_layout.h"
#include "tree/tree_navigation.h"
#include "tree/tree_state.h"
#include "ui/key_table.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr int kWindowTop = 4;
constexpr int kWindowBottom = 22;
// The page commands stop once the cursor is this many grid rows away.
constexpr int kPageRows = 18;

enum class Repeat { Once, Page, WhileMoving };

enum class WindowRule {
  ShowBelow,          // scroll so a row below the window shows on row 22
  ShowAbove,          // scroll so a row above the window shows on row 4
  BottomUnlessShort,  // trees of 19 rows or less never scroll
  // The cursor's row becomes the window's first, even if it was already in view.
  TopWhenMoved,
};

struct MovementRule {
  TreeMove move;
  bool forward;
  Repeat repeat;
  WindowRule window;
};

constexpr MovementRule kMovements[] = {
    {TreeMove::Next, true, Repeat::Once, WindowRule::ShowBelow},
    {TreeMove::Previous, false, Repeat::Once, WindowRule::ShowAbove},
    {TreeMove::PageDown, true, Repeat::Page, WindowRule::BottomUnlessShort},
    {TreeMove::PageUp, false, Repeat::Page, WindowRule::TopWhenMoved},
    {TreeMove::First, false, Repeat::WhileMoving, WindowRule::TopWhenMoved},
    {TreeMove::Last, true, Repeat::WhileMoving, WindowRule::BottomUnlessShort},
};

struct MovementKey {
  KeyCodes keys;
  TreeMove move;
};

constexpr MovementKey kMovementKeys[] = {
    {{key::Right, key::Down, key::CtrlD, key::CtrlX}, TreeMove::Next},
    {{key::Left, key::Up, key::CtrlS, key::CtrlE}, TreeMove::Previous},
    {{key::PgDn, key::CtrlC}, TreeMove::PageDown},
    {{key::PgUp, key::CtrlR}, TreeMove::PageUp},
    {{key::Home}, TreeMove::First},
    {{key::End}, TreeMove::Last},
};

// The window once TopOffset is `top` and the levels follow the cursor;
// drawn again only when it changed.
void Show(Pen pen, const TreeGrid& grid, TreeCursor& cursor, TreeView& view, int top) {
  const int shift = ShiftFor(cursor.Column, cursor.Shift);
  if (top == cursor.TopOffset && shift == cursor.Shift) return;
  cursor.TopOffset = top;
  cursor.Shift = shift;
  view.FirstVisible = top + 1;
  view.LastVisible = top + kWindowRows;
  ClearRows(pen, kWindowTop, kWindowBottom);
  DrawTree(pen, grid, cursor);
}

}  // namespace

std::optional<TreeMove> MovementFor(PcKey key) {
  if (const MovementKey* row = FindKey(kMovementKeys, key)) return row->move;
  return std::nullopt;
}

bool MoveTreeCursor(Pen pen, const TreeState& tree, TreeMove move, const TreeGrid& grid,
                    TreeCursor& cursor, TreeView& view) {
  const MovementRule& rule = *std::find_if(std::begin(kMovements), std::end(kMovements),
                                           [move](const MovementRule& r) { return r.move == move; });
  auto step = [&] {
    return rule.forward
               ? NextDirectory(grid, cursor.Row, cursor.Column, view.RowCount, tree.ArchiveDirsOnly)
               : PreviousDirectory(grid, cursor.Row, cursor.Column, tree.ArchiveDirsOnly);
  };

  const int startRow = cursor.Row;
  const int startColumn = cursor.Column;
  switch (rule.repeat) {
    case Repeat::Once:
      step();
      break;
    case Repeat::Page:
      while (std::abs(cursor.Row - startRow) < kPageRows && step()) {
      }
      break;
    case Repeat::WhileMoving:
      // Where the steps would end, found at once: the far end of a large
      // tree is no slower to reach than the near one.
      if (rule.forward) {
        LastDirectory(grid, cursor.Row, cursor.Column, view.RowCount, tree.ArchiveDirsOnly);
      } else {
        FirstDirectory(grid, cursor.Row, cursor.Column, tree.ArchiveDirsOnly);
      }
      break;
  }
  const bool moved = cursor.Row != startRow || cursor.Column != startColumn;

  int top = cursor.TopOffset;
  switch (rule.window) {
    case WindowRule::ShowBelow:
      if (CursorScreenRow(cursor) > kWindowBottom) top = cursor.Row - kWindowRows;
      break;
    case WindowRule::ShowAbove:
      if (CursorScreenRow(cursor) < kWindowTop) top = cursor.Row - 1;
      break;
    case WindowRule::BottomUnlessShort:
      if (view.RowCount > kWindowRows && moved) top = std::max(cursor.Row - kWindowRows, 0);
      break;
    case WindowRule::TopWhenMoved:
      if (moved) top = cursor.Row - 1;
      break;
  }
  Show(pen, grid, cursor, view, top);

  const ScreenPos at = CursorScreenPos(cursor);
  view.ScreenColumn = at.Column;
  view.ScreenRow = at.Row;
  return moved;
}

}  // namespace gp
