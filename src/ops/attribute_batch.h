#pragma once
// The change-attribute batch of the F5 panel, and the F5 command that runs
// the panel with it: the NewAttributes, held in the first four DisplayFilter
// flags while CHANGE ATTRIBUTE is open, given to the highlighted file or to
// every tagged file.

#include "files/directory_command.h"
#include "files/directory_state.h"
#include "files/file_list.h"
#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/machine.h"

namespace gp {

// The batch screen with the "New Attribute :" line, then RETURN applies and
// ESC, D or F10 declines. Applied, each file gets exactly the chosen
// attributes; the change is done only where the file reads back with them,
// and the directory's ArchiveCount follows the archive bit read back. Any
// file that failed is told once after the walk ("Cannot change
// attributes") and is tagged again after the reload, which runs while the
// DisplayFilter still holds the NewAttributes. The caller redraws the
// directory screen.
void ApplyNewAttributes(Machine& m, FrameState& frame, TreeState& tree, DirectoryState& dir,
                        FileList& list);

// F5 / F: the display filter and attribute panel with the batch above.
void CommandFileDisplay(const DirectoryParts& p, FileList& list);

}  // namespace gp
