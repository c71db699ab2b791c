#pragma once
// The main menu: the delete patterns, the archive clear of the whole drive,
// the space report, the installation switches, help and the back-up of the
// whole tree, each chosen by one key. Reached with M from the tree screen
// and the directory screen.

#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/machine.h"

namespace gp {

struct DirNode;

// Runs the menu until ESC or code 68 (F10, or a typed "D"). `root` is the
// root of the tree shown, which the archive clear walks. Hides the cursor
// on entry and shows it on return; the screen then holds the menu, and the
// caller redraws its own screen whole. True where the archive clear ran:
// the files the caller shows may all have lost their archive bits.
bool MainMenu(Machine& m, FrameState& frame, TreeState& tree, DirNode& root);

}  // namespace gp
