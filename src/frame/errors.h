#pragma once
// Numbered user messages shown in the message box, the fatal ends and the
// unrecoverable I/O error.

#include <string_view>

namespace gp {

struct Program;

// The message of a code 1..19, leading blanks included; empty for others.
std::string_view ErrorText(int code);

// Shows the message on rows 15 and 16 of the message box, beeps and waits
// for a key. Draws no box itself.
void ShowError(Program& p, int code);

// kind 1: code 18 (tree too big); else code 19 (tree too wide). Then ShutDown.
[[noreturn]] void FatalError(Program& p, int kind);

// The heap-exhaustion end: code 10 in a fresh message box, then ShutDown.
// Allocation sites catch std::bad_alloc and call this.
[[noreturn]] void HeapExhausted(Program& p);

// A failure of a call the program cannot go on without (the settings file's
// create, read and close; changing back to a remembered directory): ends at
// once with a one-line message naming the failure and a non-zero exit code,
// without ShutDown and without saving the settings.
[[noreturn]] void UnrecoverableIoError(Program& p, std::string_view what);

}  // namespace gp
