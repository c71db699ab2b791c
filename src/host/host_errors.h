#pragma once
// The DOS error numbers the host layer reports for the reasons a host call
// fails with. One table, so that every call names a failure the same way and
// the messages shown for it name what happened.
//
// Failures travel as values: a function that makes a system call takes errno
// right after it and hands it back as a SysError; nothing below the file
// service leaves a reason in errno for its caller to find. The parts of the
// host file service hand back a HostStatus, which the service keeps pending.

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "dos/dos_types.h"

namespace gp {

// Why a host system call failed: the errno value it left; 0 where nothing
// failed. ENOENT is also how a look-up says the entry is not there.
struct [[nodiscard]] SysError {
  int code = 0;
  bool Ok() const { return code == 0; }
  bool Missing() const { return code == ENOENT; }
};

// errno as the system call just made left it; to be asked at once, by the
// function that made the call. A failing call that left no errno reads as
// EIO, so that a failure is never taken for success.
SysError LastError();

// How one call of the host file service came out: done, or the DOS error
// number it failed with and the host's words for it.
struct [[nodiscard]] HostStatus {
  DosError dosError = DosError::None;
  std::string reason;
  bool Ok() const { return dosError == DosError::None; }
  static HostStatus Failed(DosError dosError, std::string reason) {
    return HostStatus{dosError, std::move(reason)};
  }
};

// "what where: the host's words for why".
std::string DescribeFailure(std::string_view what, std::string_view where, SysError why);

// The DOS error for errno `e` of a failed host call on an existing drive
// (EPERM: a protected file such as an immutable one; ENOTSUP: something the
// file system cannot do, which the callers work around rather than show);
// notFound is what a missing entry means to the caller (FileNotFound for a
// file, PathNotFound for a directory on the way).
DosError DosErrorOf(int e, DosError notFound);
DosError DosErrorOf(int e);

// The same for a failed write or close of an open file: a failure without a
// reason of its own is a write fault.
DosError WriteErrorOf(int e);

// A failed host call as the service reports it: the DOS error DosErrorOf
// (or WriteErrorOf) names, and the words "what where: why".
HostStatus CallFailed(std::string_view what, std::string_view where, SysError why,
                      DosError notFound = DosError::FileNotFound);
HostStatus WriteFailed(std::string_view what, std::string_view where, SysError why);

}  // namespace gp
