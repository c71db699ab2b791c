#include "ops/destination_browser.h"

#include <cstdint>
#include <optional>

#include "frame/program.h"
#include "ops/copy_engine.h"
#include "platform/screen.h"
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

struct BrowserKey {
  std::uint8_t code;
  bool extendedOnly;  // F1 only: a typed ';' has its code
  BrowserAction action;
  TreeMove move;
};

constexpr BrowserKey kBrowserKeys[] = {
    {key::Right, false, BrowserAction::Move, TreeMove::Next},
    {key::Down, false, BrowserAction::Move, TreeMove::Next},
    {key::CtrlD, false, BrowserAction::Move, TreeMove::Next},
    {key::CtrlX, false, BrowserAction::Move, TreeMove::Next},
    {key::Left, false, BrowserAction::Move, TreeMove::Previous},
    {key::Up, false, BrowserAction::Move, TreeMove::Previous},
    {key::CtrlS, false, BrowserAction::Move, TreeMove::Previous},
    {key::CtrlE, false, BrowserAction::Move, TreeMove::Previous},
    {key::PgDn, false, BrowserAction::Move, TreeMove::PageDown},
    {key::CtrlC, false, BrowserAction::Move, TreeMove::PageDown},
    {key::PgUp, false, BrowserAction::Move, TreeMove::PageUp},
    {key::CtrlR, false, BrowserAction::Move, TreeMove::PageUp},
    {key::Home, false, BrowserAction::Move, TreeMove::First},
    {key::End, false, BrowserAction::Move, TreeMove::Last},
    {key::F1, true, BrowserAction::ToggleArchiveOnly, TreeMove::Next},
    {key::Return, false, BrowserAction::Choose, TreeMove::Next},
    {key::Esc, false, BrowserAction::Abort, TreeMove::Next},
};

const BrowserKey* FindBrowserKey(PcKey pressed) {
  for (const BrowserKey& k : kBrowserKeys) {
    if (k.code != pressed.code) continue;
    if (k.extendedOnly && !pressed.extended) continue;
    return &k;
  }
  return nullptr;
}

DirNode* NodeAt(const TreeGrid& grid, const TreeCursor& c) {
  if (c.Row < 1 || c.Row > kGridRows || c.Column < 1 || c.Column > kGridColumns) return nullptr;
  return grid[c.Row - 1][c.Column - 1].Node;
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
    const BrowserKey* k = FindBrowserKey(ReadKeyCode(p));
    if (k == nullptr) continue;
    const int row = cursor.Row;
    const int column = cursor.Column;
    switch (k->action) {
      case BrowserAction::Move:
        MoveTreeCursor(p, k->move, slot.Grid, view.Root, cursor, view);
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
