#include "files/directory_screen.h"

#include "files/directory_commands.h"
#include "files/file_list.h"
#include "files/file_list_load.h"
#include "files/file_list_screen.h"
#include "frame/errors.h"
#include "frame/program.h"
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
void RefuseUnreadDirectory(Program& p) {
  RedrawTreeScreen(p);
  DrawMessageBox(p);
  ShowError(p, errcode::CannotReadDirectory);
}

}  // namespace

void DirectoryScreen(Program& p) {
  SetCursor(p, false);
  p.ArchiveCleared = false;
  TakeCurrentPathFromCursor(p);

  // The list belongs to this screen; leaving it by any way (Q throws
  // ProgramExit through here) releases the entries with it. A new list
  // starts with its totals and flags cleared.
  FileList list;
  if (!LoadFileList(p, list, p.CurrentPath, p.ArchiveFilesOnly)) {
    RefuseUnreadDirectory(p);
    SetCursor(p, true);
    return;
  }
  HomeCursor(list);
  RedrawDirectoryScreen(p, list);

  while (!list.ExitRequested) {
    const PcKey k = ReadKeyCode(p);
    const DirectoryCommand* command = FindDirectoryCommand(k.code);
    if (command == nullptr || command->run == nullptr) continue;
    if (command->needsList && list.Head == nullptr) continue;
    command->run(p, list);
  }
  SetCursor(p, true);
}

}  // namespace gp
