/*
 * Owns the directory nodes in blocks and keeps the grid as one flat cell list, with each row's
 * start index and first column beside it. Rows count from 1, cell indexes from 0. StartRow records
 * the current end of the list, so it must come before the Add calls of its row.
 */
#include "tree/tree_types.h"

#include <algorithm>

namespace gp {

DirNode* DirTree::NewNode() {
  // Growing adds a block and moves no node, so pointers handed out earlier stay valid until Clear.
  if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<DirNode[]>(kBlock));
  DirNode* node = &blocks_.back()[size_ % kBlock];
  ++size_;
  return node;
}

void DirTree::Clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  size_ = 0;
}

void TreeGrid::Clear() {
  cells_.clear();
  rowStart_.clear();
  rowColumn_.clear();
}

void TreeGrid::StartRow(int column) {
  rowStart_.push_back(static_cast<std::int32_t>(cells_.size()));
  rowColumn_.push_back(column);
}

void TreeGrid::Add(DirNode* node) { cells_.push_back(node); }

int TreeGrid::EndOfRow(int row) const {
  if (row >= Rows()) return Cells();
  return row < 1 ? 0 : RowStart(row + 1);
}

DirNode* TreeGrid::At(int row, int column) const {
  if (row < 1 || row > Rows()) return nullptr;
  const int offset = column - FirstColumn(row);
  if (offset < 0 || offset >= RowLength(row)) return nullptr;
  return Node(RowStart(row) + offset);
}

int TreeGrid::RowOf(int index) const {
  // The last row starting at or before the position.
  auto after = std::upper_bound(rowStart_.begin(), rowStart_.end(), index);
  // With row starts 0, 3 and 5, index 4 stops at the third entry, whose distance of 2 is the row
  // number.
  return static_cast<int>(after - rowStart_.begin());
}

int TreeGrid::ColumnOf(int index) const {
  const int row = RowOf(index);
  return FirstColumn(row) + index - RowStart(row);
}

int TreeGrid::IndexAfter(int row, int column) const {
  if (row < 1) return 0;
  if (row > Rows()) return Cells();
  const int offset = column - FirstColumn(row) + 1;
  return RowStart(row) + std::clamp(offset, 0, RowLength(row));
}

int TreeGrid::IndexBefore(int row, int column) const {
  if (row < 1) return -1;
  if (row > Rows()) return Cells() - 1;
  const int offset = column - FirstColumn(row);
  // On a row's first column the offset is 0, giving the last cell of the row before, or -1 in row
  // 1.
  return RowStart(row) + std::clamp(offset, 0, RowLength(row)) - 1;
}

}  // namespace gp
