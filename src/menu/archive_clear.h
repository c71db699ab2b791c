#pragma once
// Item 2 of the main menu: the archive bit of every entry of every directory
// of the tree shown is cleared, the program's one-time start: afterwards the
// tree highlights exactly the directories whose files changed since.

#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/machine.h"

namespace gp {

struct DirNode;

// Asks on row 25; anything but Y leaves everything as it was and returns
// false. Otherwise clears the tree under `root`, directory by directory in
// the tree's order, with running counts on row 25 (left there) and, where
// the disk refused a change, the first refusal's reason in a message box
// that a key takes away (the summary stays); lowers each
// directory's ArchiveCount by the entries really cleared, ends the command
// (EndCommand), turns the tree screen's archive-only switch off and returns
// true.
bool ClearArchiveEverywhere(Machine& m, const FrameState& frame, TreeState& tree, DirNode& root);

}  // namespace gp
