#pragma once
// The copy temporaries this process has under a name at this moment, in a
// table a signal handler can read, so that a run ended by SIGTERM, SIGHUP,
// SIGINT or SIGQUIT removes them on its way out instead of leaving them for
// the next run to clear. (SIGKILL leaves them; the next copy into their
// directory removes them, their writer being gone.)
//
// The table is the one piece of process-wide state of the copies: a
// handler has nothing else to go by. It is fixed storage of lock-free
// atomics, written by any thread that makes or removes a temporary and read
// by the handler on whatever thread the signal reaches (the copy threads
// take signals as the batch's thread does). A temporary is entered before
// its entry is made and left out only once it is renamed into place or
// removed, so that at every moment its name is in the table or it is no
// longer there; removing a name that is not there is harmless. The handler
// waits for the entries other threads are making as it runs, and no new
// temporary is begun once it is at work.

#include <sys/types.h>

namespace gp {

// One temporary's place in the table, for as long as the object holds it.
class LiveCopy {
 public:
  LiveCopy() = default;
  ~LiveCopy() { Leave(); }
  LiveCopy(LiveCopy&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  LiveCopy& operator=(LiveCopy&& other) noexcept;
  LiveCopy(const LiveCopy&) = delete;
  LiveCopy& operator=(const LiveCopy&) = delete;

  // Enters `name` (NUL-terminated, shorter than kCopyTempNameMax) of the
  // directory open as dirFd, which must stay open until Leave. Call before
  // the entry is made; where a handler is removing the table's names
  // already, this never returns (the process is ending). A full table
  // enters nothing: that one temporary is left to the next run, as a
  // killed run's.
  void Enter(int dirFd, const char* name);
  // The entry is made: a handler that waits for it may remove it. (Leave
  // where it could not be made.)
  void Made();
  // The temporary is gone or in place under its final name.
  void Leave();

 private:
  int slot_ = -1;
};

// Removes every temporary in the table. Async-signal-safe.
void RemoveLiveCopies();

// Has SIGTERM, SIGHUP, SIGINT and SIGQUIT remove the table's temporaries,
// then reach the handler they had before, and end the process as by
// default. A signal found ignored stays ignored. Once per process, before
// threads that make copies start; where the terminal display is opened
// later, its handler passes these signals on to this one.
void RemoveLiveCopiesOnSignals();

}  // namespace gp
