#pragma once
// The orderly end of the program, and the run that every end comes back to.

#include <functional>

namespace gp {

struct Machine;
struct FrameState;

// Saves the settings, shows the cursor, selects 80 x 25 black-and-white mode
// and clears the screen.
void ShutDown(Machine& m, const FrameState& frame);

// Runs `body` and gives the exit code: 0 after ShutDown when the body
// returns; the code of the ProgramExit that ended it otherwise, after
// ShutDown when the exit asks for it. The screen is flushed last either way.
int RunToEnd(Machine& m, const FrameState& frame, const std::function<void()>& body);

}  // namespace gp
