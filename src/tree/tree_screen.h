#pragma once
// The tree screen: the program's home screen. It shows the active slot's
// tree, moves the cursor among its directories, keeps CurrentPath on the
// directory under the cursor and dispatches the commands.

#include <cstdint>

#include "platform/key_source.h"
#include "tree/tree_types.h"

namespace gp {

struct Program;

enum class TreeCommand {
  None,
  Next,
  Previous,
  PageDown,
  PageUp,
  First,
  Last,
  CreateDirectory,
  RemoveDirectory,
  ChangeDrive,
  ToggleArchiveOnly,
  MainMenu,
  OpenDirectory,
  Help,
  Quit,
};

// The command a key gives on the tree screen.
TreeCommand TreeCommandFor(PcKey key);

// Runs until a quit command and returns; the caller ends the program. When
// the StartInTree setting is off, the directory screen of the start
// directory opens before the tree is ever drawn.
void TreeScreen(Program& p, DirNode* root);

// Points CursorTarget at the tree cursor's screen position; the hardware
// cursor follows at the next redraw or GotoXY.
void AimTreeCursor(Program& p);

// Redraws the whole tree screen: rules, title, legend, path line and the
// tree window, with CurrentPath taken from the directory under the cursor.
void RedrawTreeScreen(Program& p);

}  // namespace gp
