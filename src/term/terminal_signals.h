#pragma once
// Giving the terminal back when a signal ends the program: the display saves
// the terminal's modes and a reset string here before it takes the terminal,
// and a handler on the terminating and crash signals writes that string,
// restores the modes, goes on to the plain handler the signal had before
// (the copies remove their temporaries there) and ends the process as the
// signal's default would.
//
// A signal handler may only touch what was prepared before, so this state
// lives in fixed storage of its own, one for the one display that may hold
// the terminal at a time. The terminating signals (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT) are blocked while it is prepared and while the terminal is given
// back in order, so that no handler runs while curses takes itself apart.
// They are handled on the display's thread alone, whichever thread the
// kernel gives them to (the others hand them on), and one at a time: no
// other thread draws after the reset string, and a second signal cannot end
// the process while the first is restoring the terminal.

#include <csignal>
#include <string_view>

namespace gp {

// The signal mask in force before the terminating signals were blocked.
struct BlockedSignals {
  sigset_t before;
};

// Blocks the terminating signals on this thread, catches every fatal one
// and saves the modes of the terminal on inFd; the reset string is empty.
// This thread is the display's from now on. Until Arm, a terminating signal
// waits.
BlockedSignals CatchTerminalSignals(int inFd, int outFd);
// Bytes the handler writes to give the terminal back, in order; what does
// not fit the fixed storage is left out.
void AddToResetString(std::string_view bytes);
// From now on a fatal signal restores the terminal; the mask goes back.
void ArmTerminalRestore(const BlockedSignals& blocked);
// Puts back the handlers found before and returns to the mask `blocked`
// kept: a terminating signal that came while it was blocked is delivered
// then, as the program found it handled.
void UncatchTerminalSignals(const BlockedSignals& blocked);

// For an orderly give-back: blocks the terminating signals and takes the
// terminal from the handlers. Where a handler on another thread is already
// restoring it and ending the process, never returns.
BlockedSignals BeginGiveBack();
// The modes saved at the start, put back on the terminal (where there were
// any).
void RestoreTerminalModes();

}  // namespace gp
