#include "menu/menu_command.h"

#include "files/directory_key_table.h"
#include "files/file_list_screen.h"
#include "menu/main_menu.h"
#include "ui/primitives.h"

namespace gp {

void CommandMainMenu(Machine& m, FrameState& frame, TreeState& tree, DirectoryState& dir,
                     FileList& list) {
  // The files shown may all have lost their archive bits.
  if (MainMenu(m, frame, tree, *tree.View.Root)) ReloadFileList(m, frame, dir, list);
  RedrawDirectoryScreen(PenOf(m, frame), frame, dir, list);
  SetCursor(m.con, false);
}

}  // namespace gp
