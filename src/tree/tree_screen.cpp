#include "tree/tree_screen.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "files/directory_screen.h"
#include "frame/program.h"
#include "platform/screen.h"
#include "tree/directory_commands.h"
#include "tree/drives.h"
#include "tree/cursor_path.h"
#include "tree/tree_draw.h"
#include "tree/tree_layout.h"
#include "tree/tree_movement.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {

namespace {

// Most keys act by their code whatever the extended flag, so that an
// extended key with a listed scan code (Alt-F10, 113) acts like the letter.
// The movement keys are tree_movement's, shared with the destination browser.
// F1 and F3 must be the function keys: a typed ';' or '=' has their codes.
// c and r must be typed, not scan codes.
enum class Flag { Any, PlainOnly, ExtendedOnly };

struct TreeKey {
  std::uint8_t code;
  Flag flag;
  TreeCommand command;
};

constexpr TreeKey kTreeKeys[] = {
    {'c', Flag::PlainOnly, TreeCommand::CreateDirectory},
    {'r', Flag::PlainOnly, TreeCommand::RemoveDirectory},
    {key::F3, Flag::ExtendedOnly, TreeCommand::ChangeDrive},
    {key::F1, Flag::ExtendedOnly, TreeCommand::ToggleArchiveOnly},
    {'m', Flag::Any, TreeCommand::MainMenu},
    {key::Return, Flag::Any, TreeCommand::OpenDirectory},
    {'h', Flag::Any, TreeCommand::Help},
    {key::Esc, Flag::Any, TreeCommand::Quit},
    {'q', Flag::Any, TreeCommand::Quit},
    {key::F10, Flag::Any, TreeCommand::Quit},
};

struct MoveCommand {
  TreeCommand command;
  TreeMove move;
};

constexpr MoveCommand kMoveCommands[] = {
    {TreeCommand::Next, TreeMove::Next},         {TreeCommand::Previous, TreeMove::Previous},
    {TreeCommand::PageDown, TreeMove::PageDown}, {TreeCommand::PageUp, TreeMove::PageUp},
    {TreeCommand::First, TreeMove::First},       {TreeCommand::Last, TreeMove::Last},
};

void Move(Program& p, TreeMove move) {
  p.View.PreviousRow = p.Cursor.Row;
  p.View.PreviousColumn = p.Cursor.Column;
  MoveTreeCursor(p, move, p.ActiveSlot().Grid, p.View.Root, p.Cursor, p.View);
  TakeCurrentPathFromCursor(p);
  AimTreeCursor(p);
}

// Runs one command; false ends the screen.
bool RunCommand(Program& p, TreeCommand command) {
  auto movement = std::find_if(std::begin(kMoveCommands), std::end(kMoveCommands),
                               [command](const MoveCommand& m) { return m.command == command; });
  if (movement != std::end(kMoveCommands)) {
    Move(p, movement->move);
    return true;
  }
  switch (command) {
    case TreeCommand::ToggleArchiveOnly:
      p.ArchiveDirsOnly = !p.ArchiveDirsOnly;
      DrawTreeTitle(p, p.ArchiveDirsOnly, true);
      return true;
    case TreeCommand::OpenDirectory:
      DirectoryScreen(p);
      RedrawTreeScreen(p);
      return true;
    case TreeCommand::Quit:
      return false;
    case TreeCommand::CreateDirectory:
      TreeCreateDirectory(p);
      return true;
    case TreeCommand::RemoveDirectory:
      TreeRemoveDirectory(p);
      return true;
    case TreeCommand::ChangeDrive:
      TreeChangeDrive(p);
      return true;
    // The screens of these commands are not part of the program yet.
    case TreeCommand::MainMenu:
    case TreeCommand::Help:
    case TreeCommand::None:
    default:
      return true;
  }
}

}  // namespace

void AimTreeCursor(Program& p) { p.CursorTarget = CursorScreenPos(p.Cursor); }

TreeCommand TreeCommandFor(PcKey pressed) {
  if (std::optional<TreeMove> move = MovementFor(pressed)) {
    return std::find_if(std::begin(kMoveCommands), std::end(kMoveCommands),
                        [&move](const MoveCommand& m) { return m.move == *move; })
        ->command;
  }
  for (const TreeKey& k : kTreeKeys) {
    if (k.code != pressed.code) continue;
    if (k.flag == Flag::PlainOnly && pressed.extended) continue;
    if (k.flag == Flag::ExtendedOnly && !pressed.extended) continue;
    return k.command;
  }
  return TreeCommand::None;
}

void RedrawTreeScreen(Program& p) {
  ClearScreenWithRules(p, 3, 23);
  DrawTreeTitle(p, p.ArchiveDirsOnly, true);
  DrawTreeLegend(p, true);
  TakeCurrentPathFromCursor(p);
  ShowPathLine(p, p.CurrentPath, 1, 2);
  DrawTree(p, p.View.Root, p.View.FirstVisible, p.View.LastVisible, p.Cursor.TopOffset);
  p.con.GotoXY(p.CursorTarget.Column, p.CursorTarget.Row);
}

void TreeScreen(Program& p, DirNode* root) {
  SetCursor(p, true);
  p.ArchiveFilesOnly = true;
  p.View.Root = root;
  LocateCursor(p, false);
  TakeCurrentPathFromCursor(p);
  AimTreeCursor(p);
  p.OpenDirectoryFirst = !p.settings.StartInTree;
  if (!p.OpenDirectoryFirst) RedrawTreeScreen(p);
  p.View.RowCount = p.ActiveSlot().RowCount;

  for (;;) {
    TreeCommand command;
    if (p.OpenDirectoryFirst) {
      // Taken once: the directory screen clears the switch as well.
      p.OpenDirectoryFirst = false;
      command = TreeCommand::OpenDirectory;
    } else {
      command = TreeCommandFor(ReadKeyCode(p));
    }
    if (!RunCommand(p, command)) return;
    if (p.Cursor.Row != p.View.PreviousRow || p.Cursor.Column != p.View.PreviousColumn) {
      ShowPathLine(p, p.CurrentPath, 1, 2);
    }
    p.con.GotoXY(p.CursorTarget.Column, p.CursorTarget.Row);
    p.View.ScreenColumn = CursorScreenColumn(p.Cursor.Column);
  }
}

}  // namespace gp
