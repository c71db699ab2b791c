#include "menu/menu_command.h"

#include "files/directory_key_table.h"
#include "files/file_list_screen.h"
#include "menu/main_menu.h"
#include "ui/primitives.h"

namespace gp {

void CommandMainMenu(DirectoryParts p, FileList& list) {
  // The files shown may all have lost their archive bits.
  if (MainMenu(p.m, p.frame, p.tree, *p.tree.View.Root)) ReloadFileList(p.m, p.frame, p.dir, list);
  RedrawDirectoryScreen(p.pen(), p.frame, p.dir, list);
  SetCursor(p.m.con, false);
}

}  // namespace gp
