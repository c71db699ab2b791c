/*
 * Flattens the linked directory tree into grid rows and works out where the cursor and the
 * scrolling window stand on them. LayoutTree fills the active slot's grid and LocateCursor
 * searches that grid, so the layout has to come first. LocateCursor sets tree.Cursor and tree.View
 * together through PlaceCursor.
 */
#include "tree/tree_layout.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "dos/file_service.h"
#include "dos/quiet_calls.h"
#include "frame/errors.h"
#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/machine.h"

namespace gp {

void LayoutGrid(DirNode* root, TreeGrid& grid, int& rowCount) {
  grid.Clear();
  // A null root still reports one row, though the grid then has none.
  rowCount = 1;
  if (root == nullptr) return;
  root->Parent = nullptr;
  grid.StartRow(1);
  // The walk's own stack, one node per level: a chain as deep as the disk
  // allows costs no recursion.
  std::vector<DirNode*> stack;
  DirNode* node = root;
  for (;;) {
    while (node != nullptr) {
      node->Parent = stack.empty() ? nullptr : stack.back();
      stack.push_back(node);
      grid.Add(node);
      node = node->FirstChild;
    }
    if (stack.empty()) break;
    DirNode* done = stack.back();
    stack.pop_back();
    // With the finished node popped, the stack holds just its ancestors, which gives the sibling's
    // level: for a root with children A and B, popping A leaves one entry, so B starts row 2 at
    // column 2.
    if (done->NextSibling != nullptr) grid.StartRow(static_cast<int>(stack.size()) + 1);
    node = done->NextSibling;
  }
  rowCount = grid.Rows();
}

ScreenPos CursorScreenPos(const TreeCursor& c) {
  return ScreenPos{CursorScreenColumn(c.Column - c.Shift), CursorScreenRow(c)};
}

int ShiftFor(int column, int shift) {
  // A cursor in the window's first column of a shifted window would have
  // its parent hidden.
  if (column > shift + (shift > 0 ? 1 : 0) && column <= shift + kWindowLevels) return shift;
  // From shift 0, column 9 gives 2; going back to column 3 then fails the test above and gives 0.
  return std::max(column - kWindowLevels, 0);
}

void LayoutTree(Machine& m, const FrameState& frame, TreeState& tree, DirNode* root) {
  TreeSlot& slot = tree.ActiveSlot();
  try {
    LayoutGrid(root, slot.Grid, slot.RowCount);
  } catch (const std::bad_alloc&) {
    slot.Grid.Clear();
    FatalError(m, frame, FatalCause::TreeTooWide);
  }
}

namespace {

void PlaceCursor(TreeState& tree, int row, int column) {
  tree.Cursor.Row = row;
  tree.Cursor.Column = column;
  tree.Cursor.Shift = ShiftFor(column, 0);
  if (row <= 10) {
    tree.Cursor.TopOffset = 0;
    tree.View.ScreenRow = row + 3;
  } else {
    // The start directory is shown as the 11th line of the window.
    tree.Cursor.TopOffset = row - 11;
    // Row 25 gives a TopOffset of 14, and 25 + 3 - 14 is screen row 14.
    tree.View.ScreenRow = 14;
  }
  tree.View.ScreenColumn = CursorScreenPos(tree.Cursor).Column;
  tree.View.FirstVisible = tree.Cursor.TopOffset + 1;
  tree.View.LastVisible = tree.Cursor.TopOffset + kWindowRows;
  tree.View.PreviousRow = row;
  tree.View.PreviousColumn = column;
}

}  // namespace

void LocateCursor(FileService& fs, FrameState& frame, TreeState& tree, bool home) {
  if (!home) {
    std::string current;
    bool known =
        quiet::GetCurrentDir(fs, frame.CurrentDrive, current);  // not known: the cursor goes home
    if (known) {
      // Scanned paths end in a backslash; a drive's root has it already, anything longer needs it
      // to match.
      if (current.size() > 3) current += '\\';
      const TreeGrid& grid = tree.ActiveSlot().Grid;
      for (int i = 0; i < grid.Cells(); ++i) {
        if (grid.Node(i)->Path == current) {
          PlaceCursor(tree, grid.RowOf(i), grid.ColumnOf(i));
          return;
        }
      }
    }
  }
  PlaceCursor(tree, 1, 1);
}

void SaveSlotView(TreeState& tree, TreeSlot& slot) {
  slot.Saved.Cursor = tree.Cursor;
  slot.Saved.View = tree.View;
}

void RestoreSlotView(TreeState& tree, TreeSlot& slot) {
  // Held across the assignment of the whole View, which would otherwise overwrite them with the
  // saved values.
  DirNode* root = tree.View.Root;
  int rowCount = tree.View.RowCount;
  tree.Cursor = slot.Saved.Cursor;
  tree.View = slot.Saved.View;
  tree.View.Root = root;
  tree.View.RowCount = rowCount;
}

}  // namespace gp
