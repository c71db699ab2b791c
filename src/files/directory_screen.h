#pragma once

namespace gp {

struct Program;

// The directory screen of the directory under the tree cursor; returns to
// the tree screen on ESC, D or F10 (Q ends the program through ShutDown).
// A directory the host refuses to list is not opened: the access-denied
// message is shown over the tree, which the screen then returns to.
void DirectoryScreen(Program& p);

}  // namespace gp
