#pragma once
// The scanned directory tree and its layout on the 200 x 7 grid.

#include <array>
#include <cstdint>
#include <string>

namespace gp {

inline constexpr int kGridRows = 200;
inline constexpr int kGridColumns = 7;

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
  std::string Path;  // "C:\" or "C:\DOS\UTIL\", at most 80 characters
  // The scan was refused the directory's entries (access denied): whatever
  // it holds, changed files included, is unknown, and so are its
  // subdirectories. Kept apart from ArchiveCount, which the copy engine
  // keeps in step with files it has seen.
  bool Unread = false;
  // The host's own name of the directory where it is not its DOS name (an
  // alias stands for it); empty for an 8.3 name, in any case, and the root.
  std::string HostName{};
};

// Whether the directory may hold files a back-up still has to copy: the tree
// highlights it and its archive-only cursor stops on it.
inline bool HoldsChanges(const DirNode& node) { return node.ArchiveCount > 0 || node.Unread; }

// Releases node, its descendants and its following siblings; null does nothing.
void FreeTree(DirNode* node);

struct GridCell {
  bool Occupied = false;
  DirNode* Node = nullptr;
};

// Rows 1..200 by columns 1..7; index [row - 1][column - 1].
using TreeGrid = std::array<std::array<GridCell, kGridColumns>, kGridRows>;

// Indexed by screen column 1..200; only 1, 12, 23, 34, 45, 56 and 67 are used.
using ColumnLastRowTable = std::array<int, kGridRows + 1>;

struct TreeCursor {
  int Row = 1;        // 1..200
  int Column = 1;     // 1..7
  int TopOffset = 0;  // grid rows scrolled off above the window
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
  ColumnLastRowTable ColumnLastRow{};
};

struct TreeSlot {
  DirNode* Root = nullptr;
  TreeGrid Grid{};
  int RowCount = 0;
  char DriveLetter = ' ';
  SavedSlotView Saved;
};

}  // namespace gp
