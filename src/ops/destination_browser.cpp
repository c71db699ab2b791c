/*
 * Runs a modal key loop in which the user picks a directory from the active slot's tree. Each key
 * becomes a movement or one of the table's actions, and movement works on local copies of the
 * cursor and view. The tree's own cursor stays put and so marks the starting cell, which cannot be
 * chosen. The destination is written only on a valid choice, just before the loop ends.
 */
#include "ops/destination_browser.h"

#include <cstdint>
#include <optional>

#include "frame/frame_state.h"
#include "ops/copy_engine.h"
#include "term/screen.h"
#include "tree/cursor_path.h"
#include "tree/tree_draw.h"
#include "tree/tree_layout.h"
#include "tree/tree_movement.h"
#include "tree/tree_state.h"
#include "ui/host_names.h"
#include "ui/key_table.h"
#include "ui/keyboard.h"
#include "ui/machine.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr int kToForm = 2;  // "    TO >> "
constexpr int kPathRow = 2;

enum class BrowserAction { Move, ToggleArchiveOnly, Choose, Abort };

// The keys besides the movement keys, which come from tree_movement.
struct BrowserKey {
  KeyCodes keys;
  BrowserAction action;
};

// F1 must be the function key: a typed ';' has its code.
constexpr BrowserKey kBrowserKeys[] = {
    {ExtendedKey(key::F1), BrowserAction::ToggleArchiveOnly},
    {{key::Return}, BrowserAction::Choose},
    {{key::Esc}, BrowserAction::Abort},
};

std::optional<BrowserAction> BrowserActionFor(PcKey pressed) {
  if (const BrowserKey* row = FindKey(kBrowserKeys, pressed)) return row->action;
  return std::nullopt;
}

void ShowToLine(Pen pen, const TreeGrid& grid, const TreeCursor& c) {
  // A cell of the grid may hold no node; the path line is then given an empty path.
  const DirNode* node = NodeAt(grid, c);
  if (node == nullptr) {
    ShowPathLine(pen, {}, kToForm, kPathRow);
    return;
  }
  ShowPathLineWithName(pen, node->Path, node->HostName, kToForm, kPathRow);
}

void PlaceCursor(Screen& con, const TreeCursor& c) {
  const ScreenPos at = CursorScreenPos(c);
  con.GotoXY(at.Column, at.Row);
}

}  // namespace

bool BrowseDestination(Machine& m, FrameState& frame, TreeState& tree, CopyDestination& destination) {
  const Pen pen = PenOf(m, frame);
  SetCursor(m.con, true);
  const TreeSlot& slot = tree.ActiveSlot();
  TreeCursor cursor = tree.Cursor;
  TreeView view = tree.View;
  // The copied view takes its row count and root from the slot, so that it fits the grid being
  // walked.
  view.RowCount = slot.RowCount;
  view.Root = slot.Root;

  ClearScreenWithRules(pen, 3, 23);
  ShowToLine(pen, slot.Grid, cursor);
  DrawTreeTitle(pen, tree, tree.ArchiveDirsOnly, false);
  DrawTreeLegend(pen, tree, false);
  DrawTree(pen, slot.Grid, cursor);
  PlaceCursor(m.con, cursor);

  // Empty while browsing goes on; a choice sets it to false and ESC to true, and either value ends
  // the loop.
  std::optional<bool> aborted;
  while (!aborted) {
    const PcKey pressed = ReadKeyCode(m);
    const std::optional<TreeMove> move = MovementFor(pressed);
    // Movement keys are looked up first, so the browser's own table is asked only about the rest.
    const std::optional<BrowserAction> action = move ? BrowserAction::Move : BrowserActionFor(pressed);
    if (!action) continue;
    const int row = cursor.Row;
    const int column = cursor.Column;
    switch (*action) {
      case BrowserAction::Move:
        MoveTreeCursor(pen, tree, *move, slot.Grid, cursor, view);
        break;
      case BrowserAction::ToggleArchiveOnly:
        tree.ArchiveDirsOnly = !tree.ArchiveDirsOnly;
        DrawTreeTitle(pen, tree, tree.ArchiveDirsOnly, false);
        break;
      case BrowserAction::Choose: {
        DirNode* node = NodeAt(slot.Grid, cursor);
        // This break leaves the switch, not the loop: on an empty cell or the starting one RETURN
        // changes nothing and browsing continues.
        if (node == nullptr || (cursor.Row == tree.Cursor.Row && cursor.Column == tree.Cursor.Column))
          break;
        // DriveLetter is left as the caller set it, since the choice stays within one drive.
        destination.Directory = node->Path;
        destination.Node = node;
        aborted = false;
        break;
      }
      case BrowserAction::Abort:
        aborted = true;
        break;
    }
    // Compared with the position before the key, so a move stopped at an edge does not redraw the
    // path.
    if (cursor.Row != row || cursor.Column != column) ShowToLine(pen, slot.Grid, cursor);
    PlaceCursor(m.con, cursor);
  }
  SetCursor(m.con, false);
  return *aborted;
}

}  // namespace gp
