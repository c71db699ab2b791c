#include "tree/tree_layout.h"

#include <string>

#include "dos/file_service.h"
#include "dos/quiet_calls.h"
#include "frame/errors.h"
#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/machine.h"

namespace gp {

bool LayoutGrid(DirNode* root, TreeGrid& grid, int& rowCount, ColumnLastRowTable& lastRow) {
  for (auto& row : grid) row.fill(GridCell{});
  lastRow.fill(0);

  // The stack never holds more than one node per level.
  DirNode* stack[kGridColumns];
  int depth = 0;
  int row = 1;
  int column = 1;
  DirNode* node = root;
  bool fits = true;
  for (;;) {
    while (node != nullptr) {
      if (column > kGridColumns) {
        fits = false;
        break;
      }
      stack[depth++] = node;
      grid[row - 1][column - 1] = GridCell{true, node};
      ++column;
      node = node->FirstChild;
    }
    if (!fits || depth == 0) break;
    DirNode* done = stack[--depth];
    --column;
    if (done->NextSibling != nullptr) ++row;
    node = done->NextSibling;
  }
  rowCount = row;

  for (int c = 1; c <= kGridColumns; ++c) {
    int last = 0;
    for (int r = kGridRows; r >= 1; --r) {
      if (grid[r - 1][c - 1].Occupied) {
        last = r;
        break;
      }
    }
    lastRow[LevelScreenColumn(c)] = last;
  }
  return fits;
}

ScreenPos CursorScreenPos(const TreeCursor& c) {
  return ScreenPos{CursorScreenColumn(c.Column), CursorScreenRow(c)};
}

void LayoutTree(Machine& m, const FrameState& frame, TreeState& tree, DirNode* root) {
  TreeSlot& slot = tree.ActiveSlot();
  if (!LayoutGrid(root, slot.Grid, slot.RowCount, tree.ColumnLastRow))
    FatalError(m, frame, FatalCause::TreeTooWide);
}

namespace {

void PlaceCursor(TreeState& tree, int row, int column) {
  tree.Cursor.Row = row;
  tree.Cursor.Column = column;
  if (row <= 10) {
    tree.Cursor.TopOffset = 0;
    tree.View.ScreenRow = row + 3;
  } else {
    // The start directory is shown as the 11th line of the window.
    tree.Cursor.TopOffset = row - 11;
    tree.View.ScreenRow = 14;
  }
  tree.View.ScreenColumn = CursorScreenColumn(column);
  tree.View.FirstVisible = tree.Cursor.TopOffset + 1;
  tree.View.LastVisible = tree.Cursor.TopOffset + 19;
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
      if (current.size() > 3) current += '\\';
      const TreeGrid& grid = tree.ActiveSlot().Grid;
      for (int r = 1; r <= kGridRows; ++r) {
        for (int c = 1; c <= kGridColumns; ++c) {
          const GridCell& cell = grid[r - 1][c - 1];
          if (cell.Occupied && cell.Node->Path == current) {
            PlaceCursor(tree, r, c);
            return;
          }
        }
      }
    }
  }
  PlaceCursor(tree, 1, 1);
}

void SaveSlotView(TreeState& tree, TreeSlot& slot) {
  slot.Saved.Cursor = tree.Cursor;
  slot.Saved.View = tree.View;
  slot.Saved.ColumnLastRow = tree.ColumnLastRow;
}

void RestoreSlotView(TreeState& tree, TreeSlot& slot) {
  DirNode* root = tree.View.Root;
  int rowCount = tree.View.RowCount;
  tree.Cursor = slot.Saved.Cursor;
  tree.View = slot.Saved.View;
  tree.View.Root = root;
  tree.View.RowCount = rowCount;
  tree.ColumnLastRow = slot.Saved.ColumnLastRow;
}

}  // namespace gp
