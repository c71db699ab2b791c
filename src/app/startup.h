#pragma once
// The program's run: start-up, the screens, shut-down.

#include <string>
#include <vector>

namespace gp {

struct Program;

// Runs the whole program on `p`: the start-up state, the settings, the
// command line `args` (the arguments after the program name, for which
// ReadCommandLine of app/command_line.h gives Run), the banner, the first
// scan, the screens (app/screen_loop.h) and ShutDown. Returns the exit code
// (0 on every orderly end).
int RunProgram(Program& p, const std::vector<std::string>& args);

}  // namespace gp
