#pragma once
// The loop that moves between the screens, from the tree screen's entry to
// the user's Q.

#include "files/directory_commands.h"

namespace gp {

struct Program;
struct DirNode;

// The commands built on the batches (ops/) that the directory screen is handed.
BatchCommands DirectoryBatchCommands();

// Enters the tree screen on `root` and runs the screen the user chose, one
// after the other, until one of them is left to end the program; returns
// then, for the caller's shut-down.
void RunScreens(Program& p, DirNode* root);

}  // namespace gp
