#pragma once
// The tree screen: the program's home screen. It shows the active slot's
// tree, moves the cursor among its directories, keeps CurrentPath on the
// directory under the cursor and dispatches the commands.

#include <cstdint>

#include "term/key_source.h"
#include "tree/tree_types.h"

namespace gp {

struct FrameState;
struct Machine;
struct TreeState;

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

// How the user left the tree screen: for the directory screen of the
// directory under the cursor, for the main menu, or to end the program. The
// caller runs the screen chosen and comes back with ReturnToTreeScreen.
enum class TreeChoice { OpenDirectory, MainMenu, Quit };

// Sets the tree screen up on `root` (the active slot's tree): the cursor on
// the current directory of CurrentDrive, CurrentPath from it, the cursor
// shown. Draws the screen unless the StartInTree setting is off: then the
// next TreeScreen opens the directory screen before the tree is ever drawn.
void EnterTreeScreen(Machine& m, FrameState& frame, TreeState& tree, DirNode* root);

// Reads and runs the tree screen's commands until the user leaves it, and
// returns how. The screen stays as it is; the caller runs what was chosen.
TreeChoice TreeScreen(Machine& m, FrameState& frame, TreeState& tree);

// Back from the directory screen or the main menu: the whole tree screen
// drawn again, and the path line and the hardware cursor where a command
// leaves them.
void ReturnToTreeScreen(Machine& m, FrameState& frame, TreeState& tree);

// Points CursorTarget at the tree cursor's screen position; the hardware
// cursor follows at the next redraw or GotoXY.
void AimTreeCursor(TreeState& tree);

// Redraws the whole tree screen: rules, title, legend, path line and the
// tree window, with CurrentPath taken from the directory under the cursor.
void RedrawTreeScreen(Machine& m, FrameState& frame, TreeState& tree);

}  // namespace gp
