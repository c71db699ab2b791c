#include "tree/tree_layout.h"

#include <string>

#include "frame/errors.h"
#include "frame/program.h"
#include "platform/file_service.h"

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

void LayoutTree(Program& p, DirNode* root) {
  TreeSlot& slot = p.ActiveSlot();
  if (!LayoutGrid(root, slot.Grid, slot.RowCount, p.ColumnLastRow)) FatalError(p, 2);
}

namespace {

void PlaceCursor(Program& p, int row, int column) {
  p.Cursor.Row = row;
  p.Cursor.Column = column;
  if (row <= 10) {
    p.Cursor.TopOffset = 0;
    p.View.ScreenRow = row + 3;
  } else {
    // The start directory is shown as the 11th line of the window.
    p.Cursor.TopOffset = row - 11;
    p.View.ScreenRow = 14;
  }
  p.View.ScreenColumn = CursorScreenColumn(column);
  p.View.FirstVisible = p.Cursor.TopOffset + 1;
  p.View.LastVisible = p.Cursor.TopOffset + 19;
  p.View.PreviousRow = row;
  p.View.PreviousColumn = column;
}

}  // namespace

void LocateCursor(Program& p, bool home) {
  if (!home) {
    std::string current;
    bool known = p.fs.GetCurrentDir(p.CurrentDrive, current);
    p.fs.IoErrorCode();
    if (known) {
      if (current.size() > 3) current += '\\';
      const TreeGrid& grid = p.ActiveSlot().Grid;
      for (int r = 1; r <= kGridRows; ++r) {
        for (int c = 1; c <= kGridColumns; ++c) {
          const GridCell& cell = grid[r - 1][c - 1];
          if (cell.Occupied && cell.Node->Path == current) {
            PlaceCursor(p, r, c);
            return;
          }
        }
      }
    }
  }
  PlaceCursor(p, 1, 1);
}

void SaveSlotView(Program& p, TreeSlot& slot) {
  slot.Saved.Cursor = p.Cursor;
  slot.Saved.View = p.View;
  slot.Saved.ColumnLastRow = p.ColumnLastRow;
}

void RestoreSlotView(Program& p, TreeSlot& slot) {
  DirNode* root = p.View.Root;
  int rowCount = p.View.RowCount;
  p.Cursor = slot.Saved.Cursor;
  p.View = slot.Saved.View;
  p.View.Root = root;
  p.View.RowCount = rowCount;
  p.ColumnLastRow = slot.Saved.ColumnLastRow;
}

}  // namespace gp
