#pragma once
// Numbered user messages shown in the message box, the fatal ends and the
// unrecoverable I/O error.

#include <string_view>

#include "dos/dos_types.h"

namespace gp {

struct FrameState;
struct Machine;

// The numbered messages, by what they say; the number is the message's
// own (ErrorNumber), as the table of texts is kept by it.
enum class ErrorCode : int {
  None = 0,  // no message: nothing to be shown
  IllegalFile = 1,
  OverwriteReadOnly = 2,
  EraseReadOnly = 3,
  NotEnoughSpace = 4,  // followed by LastDriveLetter
  CannotCreateDirectory = 5,
  CannotRemoveDirectory = 6,
  InvalidDriveLetter = 7,
  DriveNotReady = 8,
  NoFileMatched = 9,
  NotEnoughMemory = 10,
  CannotOpenFile = 11,
  TreeSizeReached = 12,  // followed by CurrentDrive
  NotFound = 13,
  HoldsSubdirectory = 14,
  TreeWidthReached = 15,
  CannotRenameFile = 16,
  DirectoryFull = 17,
  TreeTooBig = 18,
  TreeTooWide = 19,
  // New attributes that did not all take, shown once after the walk.
  CannotChangeAttributes = 20,
  // The copy's own failures, each naming what happened to the file.
  SourceChanged = 21,
  WriteProtected = 22,
  CannotWriteThere = 23,
  DirectoryInTheWay = 24,
  LinkInTheWay = 25,
  CopyOntoItself = 26,
  CannotReadFile = 27,
  CannotWriteCopy = 28,
  FileTooLarge = 29,
  CopiesNotWritten = 30,
  DestinationGone = 31,
  // Opening a directory whose entries the host refuses to list.
  CannotReadDirectory = 32,
  // What keeps attributes from being stored, and a copy whose time was lost.
  DiskWriteProtected = 33,
  FileProtected = 34,
  DiskFull = 35,
  AttributesNotChanged = 36,
  TimeNotKept = 37,
  // The destination went away under a batch: its copies since do not count.
  DestinationWentAway = 38,
  // A back-up of a whole tree into a directory of that same tree.
  DestinationInsideTree = 39,
};

constexpr int ErrorNumber(ErrorCode code) { return static_cast<int>(code); }

// The message of a code, leading blanks included; empty for an unknown one.
std::string_view ErrorText(ErrorCode code);

// The message for a failure to store attributes (a change of them, a file
// marked backed up, the write-back at the end of a command), by the DOS
// error it failed with: a write-protected disk, a protected file, a full
// disk and a missing drive each have their own, never "Not enough space".
// None for "not supported", which is no failure of the user's to be shown.
ErrorCode AttributeFailureMessage(DosError dosError);

// The end of a command that may have changed attributes or names: the file
// service writes back what it keeps for the drives, and a failure is shown
// in a message box of its own.
void EndCommand(Machine& m, const FrameState& frame);

// Shows the message on rows 15 and 16 of the message box, beeps and waits
// for a key. Draws no box itself.
void ShowError(Machine& m, const FrameState& frame, ErrorCode code);
// The same with the host's reason for the failure on the box's top row,
// where it is given: the error of the call that failed.
void ShowErrorWithReason(Machine& m, const FrameState& frame, ErrorCode code, std::string_view reason);

// The two ends below draw a fresh message box on the full screen, whatever
// window was in force, show their code and end the program through
// ShutDown (a ProgramExit that asks for it).

// What a tree may not outgrow: its rows (code 18) and its depth (code 19).
enum class FatalCause { TreeTooBig, TreeTooWide };
[[noreturn]] void FatalError(Machine& m, const FrameState& frame, FatalCause cause);

// The heap-exhaustion end: code 10.
// Allocation sites catch std::bad_alloc and call this.
[[noreturn]] void HeapExhausted(Machine& m, const FrameState& frame);

// A failure of a call the program cannot go on without (the settings file's
// look, open, create, read and close, or an entry of its name that is no
// file; changing back to a remembered directory): ends at
// once with a one-line message naming the failure and a non-zero exit code,
// without ShutDown and without saving the settings.
[[noreturn]] void UnrecoverableIoError(Machine& m, std::string_view what);
// The same with the host's reason given: empty where `what` says it all.
[[noreturn]] void UnrecoverableIoError(Machine& m, std::string_view what, std::string_view reason);

// Settings the end could not save (SaveSettings said why): the terminal is
// given back and one line on standard error, "gp: " and why, tells it. The
// run then ends with kIoErrorExitCode.
void TellSettingsNotSaved(Machine& m, std::string_view why);

}  // namespace gp
