#include "tree/tree_screen.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "frame/frame_state.h"
#include "help/help_terminal.h"
#include "help/screen_help.h"
#include "term/screen.h"
#include "tree/cursor_path.h"
#include "tree/drives.h"
#include "tree/make_remove_directory.h"
#include "tree/tree_draw.h"
#include "tree/tree_host_name.h"
#include "tree/tree_layout.h"
#include "tree/tree_movement.h"
#include "tree/tree_state.h"
#include "ui/key_table.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {

namespace {

// Most keys act by their code whatever the extended flag, so that an
// extended key with a listed scan code (Alt-F10, 113) acts like the letter.
// The movement keys are tree_movement's, shared with the destination browser.
// F1 and F3 must be the function keys: a typed ';' or '=' has their codes.
// c and r must be typed, not scan codes.
struct TreeKey {
  KeyCodes keys;
  TreeCommand command;
};

constexpr TreeKey kTreeKeys[] = {
    {PlainKey('c'), TreeCommand::CreateDirectory},
    {PlainKey('r'), TreeCommand::RemoveDirectory},
    {ExtendedKey(key::F3), TreeCommand::ChangeDrive},
    {ExtendedKey(key::F1), TreeCommand::ToggleArchiveOnly},
    {{'m'}, TreeCommand::MainMenu},
    {{key::Return}, TreeCommand::OpenDirectory},
    {{'h'}, TreeCommand::Help},
    {{key::Esc, 'q', key::F10}, TreeCommand::Quit},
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

void Move(Machine& m, FrameState& frame, TreeState& tree, TreeMove move) {
  tree.View.PreviousRow = tree.Cursor.Row;
  tree.View.PreviousColumn = tree.Cursor.Column;
  MoveTreeCursor(PenOf(m, frame), tree, move, tree.ActiveSlot().Grid, tree.Cursor, tree.View);
  TakeCurrentPathFromCursor(frame, tree);
  AimTreeCursor(tree);
}

// Runs one of the commands that keep the tree screen up.
void RunCommand(Machine& m, FrameState& frame, TreeState& tree, TreeCommand command) {
  auto movement = std::find_if(std::begin(kMoveCommands), std::end(kMoveCommands),
                               [command](const MoveCommand& c) { return c.command == command; });
  if (movement != std::end(kMoveCommands)) {
    Move(m, frame, tree, movement->move);
    return;
  }
  switch (command) {
    case TreeCommand::ToggleArchiveOnly:
      tree.ArchiveDirsOnly = !tree.ArchiveDirsOnly;
      DrawTreeTitle(PenOf(m, frame), tree, tree.ArchiveDirsOnly, true);
      return;
    case TreeCommand::CreateDirectory:
      TreeCreateDirectory(m, frame, tree);
      return;
    case TreeCommand::RemoveDirectory:
      TreeRemoveDirectory(m, frame, tree);
      return;
    case TreeCommand::ChangeDrive:
      TreeChangeDrive(m, frame, tree);
      return;
    case TreeCommand::Help: {
      HelpTerminal term(m, frame.settings.CrtColor);
      TreeHelp(term);
      RedrawTreeScreen(m, frame, tree);
      // Help leaves the cursor hidden, and on the tree it is the mark of
      // the selected directory.
      SetCursor(m.con, true);
      return;
    }
    default:
      return;
  }
}

// After every command that keeps the screen up: the path line where the
// cursor moved, and the hardware cursor back on the tree cursor.
void AfterCommand(Machine& m, FrameState& frame, TreeState& tree) {
  if (tree.Cursor.Row != tree.View.PreviousRow || tree.Cursor.Column != tree.View.PreviousColumn) {
    ShowPathLine(PenOf(m, frame), frame.CurrentPath, 1, 2);
    DrawTreeHostName(PenOf(m, frame), NodeUnderCursor(tree));
  }
  m.con.GotoXY(tree.CursorTarget.Column, tree.CursorTarget.Row);
  tree.View.ScreenColumn = CursorScreenPos(tree.Cursor).Column;
}

}  // namespace

void AimTreeCursor(TreeState& tree) { tree.CursorTarget = CursorScreenPos(tree.Cursor); }

TreeCommand TreeCommandFor(PcKey pressed) {
  if (std::optional<TreeMove> move = MovementFor(pressed)) {
    return std::find_if(std::begin(kMoveCommands), std::end(kMoveCommands),
                        [&move](const MoveCommand& c) { return c.move == *move; })
        ->command;
  }
  const TreeKey* row = FindKey(kTreeKeys, pressed);
  return row != nullptr ? row->command : TreeCommand::None;
}

void RedrawTreeScreen(Machine& m, FrameState& frame, TreeState& tree) {
  const Pen pen = PenOf(m, frame);
  ClearScreenWithRules(pen, 3, 23);
  DrawTreeTitle(pen, tree, tree.ArchiveDirsOnly, true);
  DrawTreeLegend(pen, tree, true);
  TakeCurrentPathFromCursor(frame, tree);
  ShowPathLine(pen, frame.CurrentPath, 1, 2);
  DrawTree(pen, tree.ActiveSlot().Grid, tree.Cursor);
  DrawTreeHostName(pen, NodeUnderCursor(tree));
  m.con.GotoXY(tree.CursorTarget.Column, tree.CursorTarget.Row);
}

void EnterTreeScreen(Machine& m, FrameState& frame, TreeState& tree, DirNode* root) {
  SetCursor(m.con, true);
  tree.View.Root = root;
  LocateCursor(m.fs, frame, tree, false);
  TakeCurrentPathFromCursor(frame, tree);
  AimTreeCursor(tree);
  tree.OpenDirectoryFirst = !frame.settings.StartInTree;
  if (!tree.OpenDirectoryFirst) RedrawTreeScreen(m, frame, tree);
  tree.View.RowCount = tree.ActiveSlot().RowCount;
}

TreeChoice TreeScreen(Machine& m, FrameState& frame, TreeState& tree) {
  if (tree.OpenDirectoryFirst) {
    // Taken once: the directory screen clears the switch as well.
    tree.OpenDirectoryFirst = false;
    return TreeChoice::OpenDirectory;
  }
  for (;;) {
    const TreeCommand command = TreeCommandFor(ReadKeyCode(m));
    if (command == TreeCommand::Quit) return TreeChoice::Quit;
    if (command == TreeCommand::OpenDirectory) return TreeChoice::OpenDirectory;
    if (command == TreeCommand::MainMenu) return TreeChoice::MainMenu;
    RunCommand(m, frame, tree, command);
    AfterCommand(m, frame, tree);
  }
}

void ReturnToTreeScreen(Machine& m, FrameState& frame, TreeState& tree) {
  RedrawTreeScreen(m, frame, tree);
  AfterCommand(m, frame, tree);
}

}  // namespace gp
