#pragma once
// F7 / S on the directory screen: the search specification, the wildcard
// pattern that limits the names loaded into the list, edited in place in
// the lower left panel. It is kept for the rest of the run and for every
// directory; ESC keeps what was typed too, for the next reload.

#include "files/directory_state.h"
#include "files/file_list.h"
#include "frame/frame_state.h"
#include "ui/machine.h"

namespace gp {

// Edits SearchSpec; RETURN reloads the list by it.
void SearchSpecPanel(Machine& m, const FrameState& frame, DirectoryState& dir, FileList& list);

}  // namespace gp
