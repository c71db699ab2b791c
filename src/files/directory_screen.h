#pragma once

namespace gp {

struct Program;

// The directory screen of the directory under the tree cursor; returns to
// the tree screen on ESC, D or F10 (Q ends the program through ShutDown).
void DirectoryScreen(Program& p);

}  // namespace gp
