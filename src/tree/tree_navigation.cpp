/*
 * Finds the next, previous or outermost directory by turning row and column into a flat grid
 * index, scanning the cells from there or from one end, and turning the hit back into a position.
 * Row and column are written only on a hit, through MoveTo.
 */
#include "tree/tree_navigation.h"

namespace gp {

namespace {

bool Counts(const TreeGrid& grid, int index, bool archiveOnly) {
  return !archiveOnly || HoldsChanges(*grid.Node(index));
}

bool MoveTo(const TreeGrid& grid, int index, int& row, int& column) {
  row = grid.RowOf(index);
  column = grid.ColumnOf(index);
  return true;
}

}  // namespace

bool NextDirectory(const TreeGrid& grid, int& row, int& column, int rowCount, bool archiveOnly) {
  const int end = grid.EndOfRow(rowCount);
  for (int i = grid.IndexAfter(row, column); i < end; ++i) {
    if (Counts(grid, i, archiveOnly)) return MoveTo(grid, i, row, column);
  }
  return false;
}

bool PreviousDirectory(const TreeGrid& grid, int& row, int& column, bool archiveOnly) {
  // Column 1 belongs to the root, the first cell, so nothing precedes it.
  if (column == 1) return false;
  for (int i = grid.IndexBefore(row, column); i >= 0; --i) {
    if (Counts(grid, i, archiveOnly)) return MoveTo(grid, i, row, column);
  }
  return false;
}

bool FirstDirectory(const TreeGrid& grid, int& row, int& column, bool archiveOnly) {
  if (column == 1) return false;
  const int before = grid.IndexBefore(row, column);
  for (int i = 0; i <= before; ++i) {
    if (Counts(grid, i, archiveOnly)) return MoveTo(grid, i, row, column);
  }
  return false;
}

bool LastDirectory(const TreeGrid& grid, int& row, int& column, int rowCount, bool archiveOnly) {
  const int after = grid.IndexAfter(row, column);
  // Stopping at `after` keeps the search beyond the cursor: with 10 cells and the cursor on index
  // 4 it tries 9 down to 5.
  for (int i = grid.EndOfRow(rowCount) - 1; i >= after; --i) {
    if (Counts(grid, i, archiveOnly)) return MoveTo(grid, i, row, column);
  }
  return false;
}

}  // namespace gp
