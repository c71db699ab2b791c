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

DirectoryChoice DirectoryScreen(DirectoryParts p, const BatchCommands& batches) {
  SetCursor(p.m.con, false);
  p.dir.ArchiveCleared = false;
  TakeCurrentPathFromCursor(p.frame, p.tree);

  // The list belongs to this screen; leaving it by any way (a ProgramExit
  // thrown through here included) releases the entries with it. A new list
  // starts with its totals and flags cleared.
  FileList list;
  if (!LoadFileList(p.m, p.frame, p.dir, list, p.frame.CurrentPath, p.dir.ArchiveFilesOnly)) {
    RefuseUnreadDirectory(p.m, p.frame, p.tree);
    SetCursor(p.m.con, true);
    return DirectoryChoice::BackToTree;
  }
  HomeCursor(list);
  RedrawDirectoryScreen(p.pen(), p.frame, p.dir, list);
  DrawHostNamePanel(p.pen(), list);

  while (!list.ExitRequested) {
    const PcKey k = ReadKeyCode(p.m);
    const DirectoryCommand* command = FindDirectoryCommand(k);
    if (command == nullptr) continue;
    const DirectoryCommandFn run = command->batch != nullptr ? batches.*(command->batch) : command->run;
    if (run == nullptr) continue;
    if (command->needsList && list.Head == nullptr) continue;
    run(p, list);
    // Every command has closed what it drew over the panel by now (a box,
    // a dialog, another screen), so the panel is drawn whole again. Cells
    // the screen holds already cost the terminal nothing: a move between
    // two entries of the same panel text sends none of its rows.
    if (!list.ExitRequested) DrawHostNamePanel(p.pen(), list);
  }
  if (list.QuitRequested) return DirectoryChoice::Quit;
  SetCursor(p.m.con, true);
  return DirectoryChoice::BackToTree;
}

}  // namespace gp
