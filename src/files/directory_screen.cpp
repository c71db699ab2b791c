#include "files/directory_screen.h"

#include "files/directory_commands.h"
#include "files/file_list.h"
#include "files/file_list_screen.h"
#include "frame/program.h"
#include "tree/cursor_path.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {

void DirectoryScreen(Program& p) {
  SetCursor(p, false);
  p.ArchiveCleared = false;
  TakeCurrentPathFromCursor(p);

  // The list belongs to this screen; leaving it by any way (Q throws
  // ProgramExit through here) releases the entries with it. A new list
  // starts with its totals and flags cleared.
  FileList list;
  ReloadFileList(p, list);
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
