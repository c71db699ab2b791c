#include "menu/menu_command.h"

#include "files/directory_key_table.h"
#include "files/file_list_screen.h"
#include "menu/main_menu.h"
#include "ui/primitives.h"

namespace gp {

void CommandMainMenu(DirectoryParts p, FileList& list) {
  MainMenu(p, *p.tree.View.Root);
  // The files shown may all have lost their archive bits.
  if (p.dir.ArchiveCleared) ReloadFileList(p.m, p.frame, p.dir, list);
  RedrawDirectoryScreen(p.pen(), p.frame, p.dir, list);
  SetCursor(p.m.con, false);
  p.dir.ArchiveCleared = false;
}

}  // namespace gp
