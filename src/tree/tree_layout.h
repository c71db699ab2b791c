#pragma once
// The layout of a scanned tree on the 200 x 7 grid, the cursor's place in
// it and the view a slot keeps while another slot is active.

#include "tree/tree_types.h"

namespace gp {

class FileService;
struct FrameState;
struct Machine;
struct TreeState;
struct ScreenPos;

// Screen column where tree level `column` (1..7) is drawn: 1, 12, 23 ... 67.
// ColumnLastRow is indexed by it.
constexpr int LevelScreenColumn(int column) { return 1 + 11 * (column - 1); }
// Screen column of the cursor in front of a directory of that level.
constexpr int CursorScreenColumn(int column) { return 11 * (column - 1) + 2; }
// Screen row of the cursor: the window's first row, screen row 4, shows grid
// row TopOffset + 1.
constexpr int CursorScreenRow(const TreeCursor& c) { return c.Row + 3 - c.TopOffset; }
// Where the hardware cursor stands for the tree cursor `c`.
ScreenPos CursorScreenPos(const TreeCursor& c);

// The pure layout: clears `grid` and `lastRow`, places the tree and returns
// the number of rows used in `rowCount`. Returns false, with the grid filled
// only up to the offending node, when the tree is deeper than 7 levels; no
// cell outside the 7 columns is ever written.
[[nodiscard]] bool LayoutGrid(DirNode* root, TreeGrid& grid, int& rowCount,
                              ColumnLastRowTable& lastRow);

// Lays the tree out into the active slot's grid, sets its RowCount and
// rebuilds the live ColumnLastRow. A tree deeper than 7 levels ends the
// program through FatalError (TreeTooWide).
void LayoutTree(Machine& m, const FrameState& frame, TreeState& tree, DirNode* root);

// Puts the cursor on the root (home) or on the directory that is the current
// directory of CurrentDrive, falling back to the root when it is not in the
// active grid.
void LocateCursor(FileService& fs, FrameState& frame, TreeState& tree, bool home);

// Copy the cursor, the view positions and the live ColumnLastRow into the
// slot and back. The slot's Root and RowCount are not part of the saved
// view: RestoreSlotView leaves the live View's Root and RowCount alone.
void SaveSlotView(TreeState& tree, TreeSlot& slot);
void RestoreSlotView(TreeState& tree, TreeSlot& slot);

}  // namespace gp
