#pragma once
// The loop that moves between the screens, from the tree screen's entry to
// the user's Q.

#include "files/directory_key_table.h"

namespace gp {

struct Program;
struct DirNode;

// The commands the directory screen is handed: the batches and what is
// built on them (ops/), and the main menu (menu/menu_command.h).
BatchCommands DirectoryBatchCommands();

// Enters the tree screen on `root` and runs the screen the user chose, one
// after the other, until one of them is left to end the program; returns
// then, for the caller's shut-down.
void RunScreens(Program& p, DirNode* root);

}  // namespace gp
