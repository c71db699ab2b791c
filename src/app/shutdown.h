#pragma once
// The orderly end of the program, and the run that every end comes back to.

#include <functional>
#include <string>

namespace gp {

struct Machine;
struct FrameState;

// Saves the settings, shows the cursor, selects 80 x 25 black-and-white mode
// and clears the screen. False when the settings could not be saved, with
// why in `unsaved`; the rest is done all the same.
[[nodiscard]] bool ShutDown(Machine& m, const FrameState& frame, std::string& unsaved);

// Runs `body` and gives the exit code: 0 after ShutDown when the body
// returns; the code of the ProgramExit that ended it otherwise, after
// ShutDown when the exit asks for it. The screen is flushed last either way.
// Settings that ShutDown could not save are told on standard error once the
// terminal is given back, and the code is kIoErrorExitCode.
int RunToEnd(Machine& m, const FrameState& frame, const std::function<void()>& body);

}  // namespace gp
