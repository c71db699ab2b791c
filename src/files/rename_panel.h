#pragma once
// F8 / R on the directory screen: renames the highlighted file, in the lower
// left panel. The new name is edited in a blank field, where Ctrl-R brings
// back the old name.

#include <string_view>

#include "files/file_list.h"
#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/machine.h"

namespace gp {

// Renames Current; nothing on an empty list. A successful rename replaces
// its Name, and the entry keeps its place (the list is ordered by time).
void RenamePanel(Machine& m, const FrameState& frame, TreeState& tree, FileList& list);

// Renames the file `entry` names, in the directory of the list, to
// `newName` in that directory. The host file gets exactly that name. A name
// that is not a valid DOS name (separators, ":", wildcards, blanks, control
// characters, "..", empty, too long) or an entry that is now a directory
// changes nothing and is refused, as is
// anything the file service refuses: "Cannot rename file" in the message
// box. The entry's own name changes nothing, with no message: the host name
// behind a DOS alias stays as it is. True when the file now has the name.
bool RenameFile(Machine& m, const FrameState& frame, TreeState& tree, const FileEntry& entry,
                std::string_view newName);

}  // namespace gp
