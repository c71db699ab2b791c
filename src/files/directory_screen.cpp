#include "files/directory_screen.h"

#include "files/directory_key_table.h"
#include "files/file_list.h"
#include "files/file_list_load.h"
#include "files/file_list_screen.h"
#include "files/host_name_panel.h"
#include "frame/errors.h"
#include "tree/cursor_path.h"
#include "tree/tree_screen.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {

namespace {

// A directory the host will not list is not opened: an empty list would
// claim it holds no files. The message stands over the tree, which is drawn
// first because the tree screen may open this one before drawing itself,
// and which redraws itself once this screen returns.
void RefuseUnreadDirectory(Machine& m, FrameState& frame, TreeState& tree) {
  RedrawTreeScreen(m, frame, tree);
  DrawMessageBox(PenOf(m, frame));
  ShowError(m, frame, ErrorCode::CannotReadDirectory);
}

}  // namespace

DirectoryChoice DirectoryScreen(Machine& m, FrameState& frame, TreeState& tree, DirectoryState& dir,
                                const BatchCommands& batches) {
  SetCursor(m.con, false);
  TakeCurrentPathFromCursor(frame, tree);

  // The list belongs to this screen; leaving it by any way (a ProgramExit
  // thrown through here included) releases the entries with it. A new list
  // starts with its totals and flags cleared.
  FileList list;
  if (!LoadFileList(m, frame, dir, list, frame.CurrentPath, dir.ArchiveFilesOnly)) {
    RefuseUnreadDirectory(m, frame, tree);
    SetCursor(m.con, true);
    return DirectoryChoice::BackToTree;
  }
  HomeCursor(list);
  RedrawDirectoryScreen(PenOf(m, frame), frame, dir, list);
  DrawHostNamePanel(PenOf(m, frame), list);

  // Its commands are handed the parts they name of these.
  const DirectoryParts parts{m, frame, tree, dir};
  while (!list.ExitRequested) {
    const PcKey k = ReadKeyCode(m);
    const DirectoryCommand* command = FindDirectoryCommand(k);
    if (command == nullptr) continue;
    const DirectoryCommandFn run = command->batch != nullptr ? batches.*(command->batch) : command->run;
    if (run == nullptr) continue;
    if (command->needsList && list.Head == nullptr) continue;
    run(parts, list);
    // Every command has closed what it drew over the panel by now (a box,
    // a dialog, another screen), so the panel is drawn whole again. Cells
    // the screen holds already cost the terminal nothing: a move between
    // two entries of the same panel text sends none of its rows.
    if (!list.ExitRequested) DrawHostNamePanel(PenOf(m, frame), list);
  }
  if (list.QuitRequested) return DirectoryChoice::Quit;
  SetCursor(m.con, true);
  return DirectoryChoice::BackToTree;
}

}  // namespace gp
