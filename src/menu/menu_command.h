#pragma once
// The directory screen's M: the main menu over the directory screen, which
// the screen is handed since the menu lies above it.

#include "files/directory_state.h"
#include "files/file_list.h"
#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/machine.h"

namespace gp {

// Runs the main menu on the tree shown, then the directory screen again:
// its list reloaded when the menu cleared the archive bits, the cursor
// hidden.
void CommandMainMenu(Machine& m, FrameState& frame, TreeState& tree, DirectoryState& dir,
                     FileList& list);

}  // namespace gp
