/*
 * Alternates between the tree screen and what the user chooses from it: each pass shows the tree,
 * then the main menu or the directory screen, then readies the tree again. The loop returns only
 * on a Quit choice, from the tree or the directory screen.
 */
#include "app/screen_loop.h"

#include "app/program.h"
#include "files/directory_screen.h"
#include "menu/main_menu.h"
#include "menu/menu_command.h"
#include "ops/attribute_batch.h"
#include "ops/batch_commands.h"
#include "ops/text_viewer.h"
#include "tree/tree_screen.h"

namespace gp {

BatchCommands DirectoryBatchCommands() {
  return BatchCommands{Handed<CommandCopy>,         Handed<CommandErase>, Handed<CommandClearArchive>,
                       Handed<CommandGlobalDelete>, CommandFileDisplay,   Handed<CommandView>,
                       Handed<CommandMainMenu>};
}

void RunScreens(Program& p, DirNode* root) {
  const BatchCommands batches = DirectoryBatchCommands();
  // Archive Only is on whenever the program comes to the tree screen first.
  p.dir.ArchiveFilesOnly = true;
  EnterTreeScreen(p.m, p.frame, p.tree, root);
  for (;;) {
    const TreeChoice choice = TreeScreen(p.m, p.frame, p.tree);
    if (choice == TreeChoice::Quit) return;
    if (choice == TreeChoice::MainMenu) {
      // The root is read from the tree state on each pass, not from the parameter, which only
      // serves the first entry.
      MainMenu(p.m, p.frame, p.tree, *p.tree.View.Root);
    } else if (DirectoryScreen(p.m, p.frame, p.tree, p.dir, batches) == DirectoryChoice::Quit) {
      return;
    }
    ReturnToTreeScreen(p.m, p.frame, p.tree);
  }
}

}  // namespace gp
