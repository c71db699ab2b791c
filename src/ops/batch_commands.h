#pragma once
// The directory screen's batch commands: C (copy), F1 / E (erase), F2 (clear
// archive bit) and F6 / X (the Global Delete Specification purge). Each is a
// list command of the key table; each leaves the directory screen redrawn.

#include "files/directory_state.h"
#include "files/file_list.h"
#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/machine.h"

namespace gp {

// Asks for the destination drive. The current drive picks its directory in
// the destination browser; another drive goes to the directory at the saved
// cursor of the slot that holds it, else to its root, at once without review
// when "Immediate" is set and the drive is A or B.
void CommandCopy(Machine& m, FrameState& frame, TreeState& tree, const DirectoryState& dir,
                 FileList& list);
void CommandErase(Machine& m, FrameState& frame, TreeState& tree, const DirectoryState& dir,
                  FileList& list);
void CommandClearArchive(Machine& m, FrameState& frame, TreeState& tree, const DirectoryState& dir,
                         FileList& list);
// Erases, after review, the files of CurrentPath that match the
// Global Delete Specification, then reloads the list; "No file matched"
// keeps it as it was.
void CommandGlobalDelete(Machine& m, FrameState& frame, TreeState& tree, DirectoryState& dir,
                         FileList& list);

}  // namespace gp
