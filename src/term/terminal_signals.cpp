#include "term/terminal_signals.h"

#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

#include "dos/signal_chain.h"

namespace gp {

namespace {

struct RestoreState {
  char reset[512] = {};
  std::size_t resetLength = 0;
  termios modes{};
  bool haveModes = false;
  int outFd = STDOUT_FILENO;
  int inFd = STDIN_FILENO;
};
RestoreState g_restore;

// Who owns the terminal, switched by compare-and-swap because a handler may
// run on any thread (the file service has helper threads) while the main
// thread is giving the terminal back.
enum HoldState : int {
  kNotHeld,     // no display, or not yet ready: a signal just ends the process
  kHeld,        // a signal restores the terminal, then ends the process
  kGivingBack,  // the display is ending curses: a terminating signal waits
  kDying,       // a handler is restoring the terminal on its way out
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");
std::atomic<int> g_hold{kNotHeld};
// A terminating signal that reached a thread other than the one giving the
// terminal back; delivered again once the give-back is done.
std::atomic<int> g_held_back{0};

constexpr std::array<int, 9> kFatalSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                              SIGBUS,  SIGFPE, SIGILL, SIGABRT};
// The first four end the program from outside; the others are crashes.
constexpr std::size_t kTerminating = 4;
std::array<struct sigaction, kFatalSignals.size()> g_previous{};

bool IsTerminating(int sig) {
  for (std::size_t i = 0; i < kTerminating; ++i)
    if (kFatalSignals[i] == sig) return true;
  return false;
}

sigset_t TerminatingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (std::size_t i = 0; i < kTerminating; ++i) sigaddset(&set, kFatalSignals[i]);
  return set;
}

BlockedSignals BlockTerminating() {
  BlockedSignals blocked{};
  const sigset_t terminating = TerminatingSet();
  pthread_sigmask(SIG_BLOCK, &terminating, &blocked.before);
  return blocked;
}

void RestoreFromSignal(int sig) {
  int state = kHeld;
  bool restore = g_hold.compare_exchange_strong(state, kDying);
  if (!restore && state == kGivingBack) {
    // The main thread blocks these while it ends curses, so this is another
    // thread: leave the terminal to the give-back, which raises the signal
    // again when it is done.
    if (IsTerminating(sig)) {
      g_held_back.store(sig);
      return;
    }
    // A crash inside curses while it ends: the modes at least come back.
    restore = true;
  }
  if (restore) {
    std::size_t done = 0;
    while (done < g_restore.resetLength) {
      ssize_t n = write(g_restore.outFd, g_restore.reset + done, g_restore.resetLength - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (g_restore.haveModes) tcsetattr(g_restore.inFd, TCSANOW, &g_restore.modes);
  }
  // What handled the signal before the display does its part (the copies
  // remove their temporaries); then the process dies of it.
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] == sig) PassOnAndEnd(sig, g_previous[i]);
  }
}

}  // namespace

// Taken before curses starts: curses puts handlers of its own on SIGINT and
// SIGTERM only where it finds the default, and those end the process with
// exit code 1 (and touch screens that may be half freed).
BlockedSignals CatchTerminalSignals(int inFd, int outFd) {
  g_restore = RestoreState{};
  g_restore.inFd = inFd;
  g_restore.outFd = outFd;
  g_restore.haveModes = tcgetattr(inFd, &g_restore.modes) == 0;
  const BlockedSignals blocked = BlockTerminating();
  struct sigaction sa {};
  sa.sa_handler = RestoreFromSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &sa, &g_previous[i]);
  return blocked;
}

void AddToResetString(std::string_view bytes) {
  if (g_restore.resetLength + bytes.size() >= sizeof g_restore.reset) return;
  std::memcpy(g_restore.reset + g_restore.resetLength, bytes.data(), bytes.size());
  g_restore.resetLength += bytes.size();
}

void ArmTerminalRestore(const BlockedSignals& blocked) {
  g_hold.store(kHeld);
  pthread_sigmask(SIG_SETMASK, &blocked.before, nullptr);
}

void UncatchTerminalSignals(const BlockedSignals& blocked) {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &g_previous[i], nullptr);
  g_hold.store(kNotHeld);
  int late = g_held_back.exchange(0);
  pthread_sigmask(SIG_SETMASK, &blocked.before, nullptr);
  if (late != 0) raise(late);
}

BlockedSignals BeginGiveBack() {
  const BlockedSignals blocked = BlockTerminating();
  int state = kHeld;
  if (!g_hold.compare_exchange_strong(state, kGivingBack)) {
    // A handler on another thread has the terminal and is ending the
    // process: curses must not write in between.
    for (;;) pause();
  }
  return blocked;
}

void RestoreTerminalModes() {
  if (g_restore.haveModes) tcsetattr(g_restore.inFd, TCSANOW, &g_restore.modes);
}

}  // namespace gp
