#pragma once

namespace gp {

struct Program;

// Saves the settings, shows the cursor, selects 80 x 25 black-and-white mode,
// clears the screen and ends the program with exit code 0 (by throwing
// ProgramExit, which RunProgram turns into the exit code).
[[noreturn]] void ShutDown(Program& p);

}  // namespace gp
