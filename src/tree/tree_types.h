#pragma once
// The scanned directory tree and its layout on the grid of rows and levels.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gp {

// One directory of a scanned drive. Children form one list through
// NextSibling, ascending by Name in byte order.
struct DirNode {
  std::string Name;  // at most 8 characters; the root is "C:(ROOT)"
  DirNode* FirstChild = nullptr;
  DirNode* NextSibling = nullptr;
  // Entries of the directory (files and subdirectories) with the archive
  // bit. Symbolic links are not among them: what one shows is its target's
  // bit, counted in the target's own directory.
  std::int32_t ArchiveCount = 0;
  std::string Path;  // "C:\" or "C:\DOS\UTIL\", whatever its length
  // The scan was refused the directory's entries (access denied): whatever
  // it holds, changed files included, is unknown, and so are its
  // subdirectories. Kept apart from ArchiveCount, which the copy engine
  // keeps in step with files it has seen.
  bool Unread = false;
  // The host's own name of the directory where it is not its DOS name (an
  // alias stands for it); empty for an 8.3 name, in any case, and the root.
  std::string HostName{};
  // Set by the layout for every node it places; the drawing finds a row's
  // vertical lines through it. Null for the root.
  DirNode* Parent = nullptr;
};

// Whether the directory may hold files a back-up still has to copy: the tree
// highlights it and its archive-only cursor stops on it.
inline bool HoldsChanges(const DirNode& node) { return node.ArchiveCount > 0 || node.Unread; }

// The nodes of one tree, owned together and released together: in blocks,
// so that neither a tree of a million directories costs a million
// allocations nor a chain of them a recursion as deep. A node unlinked from
// the tree stays allocated until the tree is cleared.
class DirTree {
 public:
  DirTree() = default;
  DirTree(const DirTree&) = delete;
  DirTree& operator=(const DirTree&) = delete;
  DirTree(DirTree&&) noexcept = default;
  DirTree& operator=(DirTree&&) noexcept = default;

  // A fresh node, unlinked. Throws std::bad_alloc when memory runs out.
  DirNode* NewNode();
  // Releases every node.
  void Clear();
  std::size_t Size() const { return size_; }

 private:
  static constexpr std::size_t kBlock = 1024;
  std::vector<std::unique_ptr<DirNode[]>> blocks_;
  std::size_t size_ = 0;
};

// The tree laid out on a grid: a directory's first child sits in the next
// column of the same row, each later sibling starts a new row below in the
// column of its elder sibling. Every row is thus a run of cells from some
// column to the right, and the cells read row by row, left to right, are
// the directories in pre-order. Kept as that pre-order with where each row
// starts, so a tree of any size and depth costs a pointer per directory and
// two numbers per row, and a cell is found without walking the tree.
// Rows and columns count from 1; a directory's column is its level.
class TreeGrid {
 public:
  void Clear();
  // Building, in pre-order: a new row whose first cell is at `column`, then
  // the cells of that row.
  void StartRow(int column);
  void Add(DirNode* node);

  int Rows() const { return static_cast<int>(rowStart_.size()); }
  int Cells() const { return static_cast<int>(cells_.size()); }
  // Row `row`'s first and last occupied column.
  int FirstColumn(int row) const { return rowColumn_[static_cast<std::size_t>(row - 1)]; }
  int LastColumn(int row) const { return FirstColumn(row) + RowLength(row) - 1; }
  // The node at a cell; null for an empty cell or one outside the grid.
  DirNode* At(int row, int column) const;

  // Pre-order positions of the cells, 0 .. Cells() - 1.
  DirNode* Node(int index) const { return cells_[static_cast<std::size_t>(index)]; }
  int RowOf(int index) const;
  int ColumnOf(int index) const;
  // The position of the first cell after (row, column) in reading order,
  // Cells() when there is none; and of the last cell before it, -1 when
  // there is none. The cell itself need not be occupied.
  int IndexAfter(int row, int column) const;
  int IndexBefore(int row, int column) const;
  // One past the last position on rows up to `row`.
  int EndOfRow(int row) const;

 private:
  int RowStart(int row) const { return rowStart_[static_cast<std::size_t>(row - 1)]; }
  int RowLength(int row) const { return EndOfRow(row) - RowStart(row); }

  std::vector<DirNode*> cells_;
  std::vector<std::int32_t> rowStart_;
  std::vector<std::int32_t> rowColumn_;
};

// The tree window shows this many rows and this many levels.
inline constexpr int kWindowRows = 19;
inline constexpr int kWindowLevels = 7;

struct TreeCursor {
  int Row = 1;        // 1..rows of the grid
  int Column = 1;     // the level, 1 for the root
  int TopOffset = 0;  // grid rows scrolled off above the window
  int Shift = 0;      // levels hidden to the left of the window
};

// The tree screen's view of the active slot.
struct TreeView {
  int ScreenColumn = 2;
  int ScreenRow = 4;
  int FirstVisible = 1;
  int LastVisible = 19;
  int PreviousRow = 1;
  int PreviousColumn = 1;
  int RowCount = 1;
  DirNode* Root = nullptr;
};

// What a slot keeps of the view when the user leaves it.
struct SavedSlotView {
  TreeCursor Cursor;
  TreeView View;
};

// Nodes owns the tree whose root is Root; Root stays null until a scan.
struct TreeSlot {
  DirTree Nodes;
  DirNode* Root = nullptr;
  TreeGrid Grid;
  int RowCount = 0;
  char DriveLetter = ' ';
  SavedSlotView Saved;
};

}  // namespace gp
