#pragma once
// F5 / F on the directory screen: a panel of two stages in the free lower
// part of the left panel. FILE DISPLAY edits the DisplayFilter and reloads
// the list after every change; CHANGE ATTRIBUTE, entered with C, chooses the
// NewAttributes, moves and tags in the list as the directory screen does,
// and on RETURN gives the highlighted or tagged files those attributes.
//
// While CHANGE ATTRIBUTE is open the NewAttributes are held in the first four
// DisplayFilter flags (ARC, SYS, HID, R/O): they start as the filter's values
// and all five flags are put back as they were whenever the stage is left,
// however it is left.

#include "files/directory_key_table.h"
#include "files/directory_state.h"
#include "files/file_list.h"

namespace gp {

// The attribute change itself, run on RETURN in CHANGE ATTRIBUTE on a list
// that is not empty: it reads the NewAttributes from the first four
// DisplayFilter flags, shows its batch screen, and after the change reloads
// the list while the flags still hold them. It is built on the batches
// (ops/), above this panel, which is therefore handed it. The panel redraws
// the directory screen afterwards.
using ApplyAttributesFn = DirectoryCommandFn;

// Runs the panel until ESC or F10 in FILE DISPLAY and returns that key's
// code (27 or 68). Q in CHANGE ATTRIBUTE acts as on the directory screen:
// the screen is to be left to end the program, and the panel returns 'q'.
// It is handed the screen's parts whole, for it runs the screen's own
// commands on the keys that move and tag in the list.
int FileDisplayPanel(const DirectoryParts& p, FileList& list, ApplyAttributesFn apply);

// The F5 command: the panel, then (after ESC) the legend and the Archive
// Only word again, the left panel cleared and the cursor hidden.
void RunFileDisplay(const DirectoryParts& p, FileList& list, ApplyAttributesFn apply);

}  // namespace gp
