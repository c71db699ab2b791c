#include "ops/destination_browser.h"

#include <cstdint>
#include <optional>

#include "frame/program.h"
#include "ops/copy_engine.h"
#include "platform/screen.h"
#include "tree/cursor_path.h"
#include "tree/tree_draw.h"
#include "tree/tree_layout.h"
#include "tree/tree_movement.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr int kToForm = 2;  // "    TO >> "
constexpr int kPathRow = 2;

enum class BrowserAction { Move, ToggleArchiveOnly, Choose, Abort };

// The keys besides the movement keys, which come from tree_movement.
struct BrowserKey {
  std::uint8_t code;
  bool extendedOnly;  // F1 only: a typed ';' has its code
  BrowserAction action;
};

constexpr BrowserKey kBrowserKeys[] = {
    {key::F1, true, BrowserAction::ToggleArchiveOnly},
    {key::Return, false, BrowserAction::Choose},
    {key::Esc, false, BrowserAction::Abort},
};

std::optional<BrowserAction> BrowserActionFor(PcKey pressed) {
  for (const BrowserKey& k : kBrowserKeys) {
    if (k.code != pressed.code) continue;
    if (k.extendedOnly && !pressed.extended) continue;
    return k.action;
  }
  return std::nullopt;
}

void ShowToLine(Program& p, const TreeGrid& grid, const TreeCursor& c) {
  const DirNode* node = NodeAt(grid, c);
  ShowPathLine(p, node != nullptr ? std::string_view(node->Path) : std::string_view(), kToForm,
               kPathRow);
}

void PlaceCursor(Program& p, const TreeCursor& c) {
  const ScreenPos at = CursorScreenPos(c);
  p.con.GotoXY(at.Column, at.Row);
}

}  // namespace

bool BrowseDestination(Program& p, CopyDestination& destination) {
  SetCursor(p, true);
  const TreeSlot& slot = p.ActiveSlot();
  TreeCursor cursor = p.Cursor;
  TreeView view = p.View;
  view.RowCount = slot.RowCount;
  view.Root = slot.Root;

  ClearScreenWithRules(p, 3, 23);
  ShowToLine(p, slot.Grid, cursor);
  DrawTreeTitle(p, p.ArchiveDirsOnly, false);
  DrawTreeLegend(p, false);
  DrawTree(p, view.Root, view.FirstVisible, view.LastVisible, cursor.TopOffset);
  PlaceCursor(p, cursor);

  std::optional<bool> aborted;
  while (!aborted) {
    const PcKey pressed = ReadKeyCode(p);
    const std::optional<TreeMove> move = MovementFor(pressed);
    const std::optional<BrowserAction> action =
        move ? BrowserAction::Move : BrowserActionFor(pressed);
    if (!action) continue;
    const int row = cursor.Row;
    const int column = cursor.Column;
    switch (*action) {
      case BrowserAction::Move:
        MoveTreeCursor(p, *move, slot.Grid, view.Root, cursor, view);
        break;
      case BrowserAction::ToggleArchiveOnly:
        p.ArchiveDirsOnly = !p.ArchiveDirsOnly;
        DrawTreeTitle(p, p.ArchiveDirsOnly, false);
        break;
      case BrowserAction::Choose: {
        DirNode* node = NodeAt(slot.Grid, cursor);
        if (node == nullptr || (cursor.Row == p.Cursor.Row && cursor.Column == p.Cursor.Column))
          break;
        destination.Directory = node->Path.substr(0, kCopyDirectoryLimit);
        destination.Node = node;
        aborted = false;
        break;
      }
      case BrowserAction::Abort:
        aborted = true;
        break;
    }
    if (cursor.Row != row || cursor.Column != column) ShowToLine(p, slot.Grid, cursor);
    PlaceCursor(p, cursor);
  }
  SetCursor(p, false);
  return *aborted;
}

}  // namespace gp
