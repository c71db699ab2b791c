#pragma once
// The directory screen of the directory under the tree cursor.

#include "files/directory_key_table.h"
#include "files/directory_state.h"
#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/machine.h"

namespace gp {

// How the user left the directory screen.
enum class DirectoryChoice {
  BackToTree,  // ESC, D or F10
  Quit,        // Q: the caller ends the program through the shut-down
};

// Runs the screen until the user leaves it. `batches` are the commands that
// run a batch over the list, which the screen's own table only names. A
// directory the host refuses to list is not opened: the access-denied
// message is shown over the tree, and the screen returns BackToTree.
DirectoryChoice DirectoryScreen(Machine& m, FrameState& frame, TreeState& tree, DirectoryState& dir,
                                const BatchCommands& batches);

}  // namespace gp
