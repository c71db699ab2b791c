#include "term/terminal_signals.h"

#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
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
  // The thread that takes, draws on and gives back the terminal: the one
  // thread that may restore it on a terminating signal, for no other can
  // stop it from writing more after the reset.
  pthread_t displayThread{};
};
RestoreState g_restore;

// Who owns the terminal, switched by compare-and-swap because a handler may
// run on any thread (the file service has helper threads) while the
// display's thread takes the terminal or gives it back.
enum HoldState : int {
  kNotHeld,     // no display: a signal just ends the process
  kTaking,      // curses is taking the terminal: a terminating signal waits
  kHeld,        // a signal restores the terminal, then ends the process
  kGivingBack,  // the display is ending curses: a terminating signal waits
  kDying,       // a handler is restoring the terminal on its way out
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");
std::atomic<int> g_hold{kNotHeld};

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

void WriteResetAndModes() {
  std::size_t done = 0;
  while (done < g_restore.resetLength) {
    ssize_t n = write(g_restore.outFd, g_restore.reset + done, g_restore.resetLength - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (g_restore.haveModes) tcsetattr(g_restore.inFd, TCSANOW, &g_restore.modes);
}

void RestoreFromSignal(int sig) {
  const int savedErrno = errno;
  // A terminating signal that reached another thread goes to the display's
  // own, which takes it at once while it holds the terminal, and otherwise
  // as soon as it has taken or given back the terminal and unblocks it.
  if (IsTerminating(sig) && g_hold.load() != kNotHeld &&
      pthread_equal(pthread_self(), g_restore.displayThread) == 0) {
    pthread_kill(g_restore.displayThread, sig);
    errno = savedErrno;
    return;
  }
  // Here a terminating signal meets a held terminal (the display's thread
  // blocks them while it takes and gives back); a crash may meet any state,
  // and the terminal comes back as far as it was set up.
  int state = g_hold.load();
  bool restore = false;
  while (state != kNotHeld && state != kDying && !restore)
    restore = g_hold.compare_exchange_weak(state, kDying);
  if (restore) WriteResetAndModes();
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
  g_restore.displayThread = pthread_self();
  const BlockedSignals blocked = BlockTerminating();
  // Before the handler is in: a signal on another thread must find the
  // display's thread to hand it to.
  g_hold.store(kTaking);
  struct sigaction sa {};
  sa.sa_handler = RestoreFromSignal;
  // One at a time: a second terminating signal waits until the first has
  // restored the terminal and ended the process.
  sa.sa_mask = TerminatingSet();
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
  int state = kTaking;
  if (!g_hold.compare_exchange_strong(state, kHeld)) {
    // A crash handler on another thread is restoring the terminal.
    for (;;) pause();
  }
  pthread_sigmask(SIG_SETMASK, &blocked.before, nullptr);
}

void UncatchTerminalSignals(const BlockedSignals& blocked) {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &g_previous[i], nullptr);
  // A terminating signal handed to this thread meanwhile is pending here,
  // and is taken by the handler found before as the mask goes back.
  g_hold.store(kNotHeld);
  pthread_sigmask(SIG_SETMASK, &blocked.before, nullptr);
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
