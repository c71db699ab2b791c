/*
 * Both searches try the rest of the current row, then whole rows beyond it, and pass over cells
 * the shared filter rejects. The position is written only on a hit, so a failed search has nothing
 * to restore.
 */
#include "tree/tree_navigation.h"

namespace gp {

namespace {

bool Counts(const TreeGrid& grid, int row, int column, bool archiveOnly) {
  const GridCell& cell = grid[row - 1][column - 1];
  if (!cell.Occupied) return false;
  return !archiveOnly || HoldsChanges(*cell.Node);
}

}  // namespace

bool NextDirectory(const TreeGrid& grid, int& row, int& column, int rowCount, bool archiveOnly) {
  for (int c = column + 1; c <= kGridColumns; ++c) {
    if (Counts(grid, row, c, archiveOnly)) {
      column = c;
      return true;
    }
  }
  if (row >= rowCount) return false;
  // The second bound keeps the index inside the grid even if rowCount exceeds 200.
  for (int r = row + 1; r <= rowCount && r <= kGridRows; ++r) {
    for (int c = 1; c <= kGridColumns; ++c) {
      if (Counts(grid, r, c, archiveOnly)) {
        row = r;
        column = c;
        return true;
      }
    }
  }
  return false;
}

bool PreviousDirectory(const TreeGrid& grid, int& row, int& column, bool archiveOnly) {
  // Column 1 ends the search at once; the rows above are not tried.
  if (column == 1) return false;
  for (int c = column - 1; c >= 1; --c) {
    if (Counts(grid, row, c, archiveOnly)) {
      column = c;
      return true;
    }
  }
  for (int r = row - 1; r >= 1; --r) {
    for (int c = kGridColumns; c >= 1; --c) {
      if (Counts(grid, r, c, archiveOnly)) {
        row = r;
        column = c;
        return true;
      }
    }
  }
  return false;
}

}  // namespace gp
