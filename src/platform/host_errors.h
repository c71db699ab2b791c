#pragma once
// The DOS error numbers the host layer reports for the reasons a host call
// fails with. One table, so that every call names a failure the same way and
// the messages shown for it name what happened.

namespace gp {

// The DOS error for errno `e` of a failed host call on an existing drive;
// notFound is what a missing entry means to the caller (FileNotFound for a
// file, PathNotFound for a directory on the way).
int DosErrorOf(int e, int notFound);
int DosErrorOf(int e);

// The same for a failed write or close of an open file: a failure without a
// reason of its own is a write fault.
int WriteErrorOf(int e);

}  // namespace gp
