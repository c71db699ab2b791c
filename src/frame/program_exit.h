#pragma once
// How the program ends from inside any screen.

namespace gp {

// The exit codes of the failures, each its own so that a script can tell a
// wrong command line from a failure of the machine.
inline constexpr int kUsageExitCode = 2;    // an unknown argument
inline constexpr int kIoErrorExitCode = 3;  // UnrecoverableIoError

// Thrown by the ends that do not return (a fatal condition, the
// unrecoverable I/O error): it unwinds every screen back to the program's
// run (app/shutdown.h), which returns `code`, after the orderly shut-down
// when `shutDown` is set. This is how "never returns" is kept testable.
struct ProgramExit {
  int code = 0;
  bool shutDown = false;
};

}  // namespace gp
