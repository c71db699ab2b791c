#include "files/directory_screen.h"

#include "frame/program.h"

namespace gp {

// Placeholder until the directory screen lands: returns at once.
void DirectoryScreen(Program&) {}

}  // namespace gp
