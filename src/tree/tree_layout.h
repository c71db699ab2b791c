#pragma once
// The layout of a scanned tree on its grid, the cursor's place in it and
// the view a slot keeps while another slot is active.

#include "tree/tree_types.h"

namespace gp {

class FileService;
struct FrameState;
struct Machine;
struct TreeState;
struct ScreenPos;

// Screen column where the window's `column`th visible level (1..7) is
// drawn: 1, 12, 23 ... 67.
constexpr int LevelScreenColumn(int column) { return 1 + 11 * (column - 1); }
// Screen column of the cursor in front of a directory of that visible level.
constexpr int CursorScreenColumn(int column) { return 11 * (column - 1) + 2; }
// Screen row of the cursor: the window's first row, screen row 4, shows grid
// row TopOffset + 1.
constexpr int CursorScreenRow(const TreeCursor& c) { return c.Row + 3 - c.TopOffset; }
// Where the hardware cursor stands for the tree cursor `c`, its level
// counted from the first one the window shows.
ScreenPos CursorScreenPos(const TreeCursor& c);

// The levels hidden to the left once the cursor is on level `column`, from
// `shift` hidden before: unchanged while the cursor's level shows with its
// parent, else as many as put it in the window's last column (or none when
// it is within the first seven), its parent beside it.
int ShiftFor(int column, int shift);

// The pure layout: clears `grid`, places the tree, sets every node's Parent
// and returns the number of rows used in `rowCount`. Any depth and any
// number of rows; throws std::bad_alloc when the grid cannot grow.
void LayoutGrid(DirNode* root, TreeGrid& grid, int& rowCount);

// Lays the tree out into the active slot's grid and sets its RowCount. A
// grid that cannot be had ends the program through FatalError (TreeTooWide).
void LayoutTree(Machine& m, const FrameState& frame, TreeState& tree, DirNode* root);

// Puts the cursor on the root (home) or on the directory that is the current
// directory of CurrentDrive, falling back to the root when it is not in the
// active grid.
void LocateCursor(FileService& fs, FrameState& frame, TreeState& tree, bool home);

// Copy the cursor and the view positions into the slot and back. The slot's
// Root and RowCount are not part of the saved view: RestoreSlotView leaves
// the live View's Root and RowCount alone.
void SaveSlotView(TreeState& tree, TreeSlot& slot);
void RestoreSlotView(TreeState& tree, TreeSlot& slot);

}  // namespace gp
