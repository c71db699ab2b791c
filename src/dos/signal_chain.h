#pragma once
// The end of a handler of a terminating signal that does its own part and
// leaves the rest to whoever handled the signal before it.

#include <pthread.h>

#include <csignal>

namespace gp {

// Runs the plain handler `before` held (a handler of another part of the
// program, taken over when this one was put in), then ends the process by
// `sig` as if nothing had caught it. A handler of the three-argument kind
// is not run: there is no information to give it. Async-signal-safe.
inline void PassOnAndEnd(int sig, const struct sigaction& before) {
  if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL &&
      before.sa_handler != SIG_IGN) {
    before.sa_handler(sig);
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  // Blocked while its handler runs, and so are the other terminating signals
  // that may be pending by now: unblocked alone, this one ends the process
  // here, by itself and not by one that came after it.
  raise(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

}  // namespace gp
