#pragma once
// Main menu item 5: every changed file of the tree shown backed up into
// one destination directory, each under its path relative to the tree's
// root. The destination is asked as a copy asks it (the drive letter, then
// the destination tree for a directory of the current drive, or the other
// slot's cursor on another drive); one inside the tree is refused. The
// review tells what would be copied; RETURN runs it, ESC between two files
// stops it. The tree's counts follow the copies, so the caller's redraw
// shows its highlights as they are now.

#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/machine.h"

namespace gp {

struct DirNode;

// `root`: the root of the tree shown. The screen then holds the item's
// last screen or the menu's message box; the menu redraws itself.
void BackUpWholeTreeItem(Machine& m, FrameState& frame, TreeState& tree, DirNode& root);

}  // namespace gp
