#pragma once
// Numbered user messages shown in the message box, the fatal ends and the
// unrecoverable I/O error.

#include <string_view>

namespace gp {

struct FrameState;
struct Machine;

// The numbered messages, by what they say.
namespace errcode {
inline constexpr int IllegalFile = 1;
inline constexpr int OverwriteReadOnly = 2;
inline constexpr int EraseReadOnly = 3;
inline constexpr int NotEnoughSpace = 4;  // followed by LastDriveLetter
inline constexpr int CannotCreateDirectory = 5;
inline constexpr int CannotRemoveDirectory = 6;
inline constexpr int InvalidDriveLetter = 7;
inline constexpr int DriveNotReady = 8;
inline constexpr int NoFileMatched = 9;
inline constexpr int NotEnoughMemory = 10;
inline constexpr int CannotOpenFile = 11;
inline constexpr int TreeSizeReached = 12;  // followed by CurrentDrive
inline constexpr int NotFound = 13;
inline constexpr int HoldsSubdirectory = 14;
inline constexpr int TreeWidthReached = 15;
inline constexpr int CannotRenameFile = 16;
inline constexpr int DirectoryFull = 17;
inline constexpr int TreeTooBig = 18;
inline constexpr int TreeTooWide = 19;
// New attributes that did not all take, shown once after the walk.
inline constexpr int CannotChangeAttributes = 20;
// The copy's own failures, each naming what happened to the file.
inline constexpr int SourceChanged = 21;
inline constexpr int WriteProtected = 22;
inline constexpr int CannotWriteThere = 23;
inline constexpr int DirectoryInTheWay = 24;
inline constexpr int LinkInTheWay = 25;
inline constexpr int CopyOntoItself = 26;
inline constexpr int CannotReadFile = 27;
inline constexpr int CannotWriteCopy = 28;
inline constexpr int FileTooLarge = 29;
inline constexpr int CopiesNotWritten = 30;
inline constexpr int DestinationGone = 31;
// Opening a directory whose entries the host refuses to list.
inline constexpr int CannotReadDirectory = 32;
// What keeps attributes from being stored, and a copy whose time was lost.
inline constexpr int DiskWriteProtected = 33;
inline constexpr int FileProtected = 34;
inline constexpr int DiskFull = 35;
inline constexpr int AttributesNotChanged = 36;
inline constexpr int TimeNotKept = 37;
// The destination went away under a batch: its copies since do not count.
inline constexpr int DestinationWentAway = 38;
// A back-up of a whole tree into a directory of that same tree.
inline constexpr int DestinationInsideTree = 39;
}  // namespace errcode

// The message of a code, leading blanks included; empty for an unknown one.
std::string_view ErrorText(int code);

// The message for a failure to store attributes (a change of them, a file
// marked backed up, the write-back at the end of a command), by the DOS
// error it failed with: a write-protected disk, a protected file, a full
// disk and a missing drive each have their own, never "Not enough space".
// 0 for "not supported", which is no failure of the user's to be shown.
int AttributeFailureMessage(int dosError);

// The end of a command that may have changed attributes or names: the file
// service writes back what it keeps for the drives, and a failure is shown
// in a message box of its own.
void EndCommand(Machine& m, const FrameState& frame);

// Shows the message on rows 15 and 16 of the message box, beeps and waits
// for a key. Draws no box itself.
void ShowError(Machine& m, const FrameState& frame, int code);
// The same with the host's reason for the failure on the box's top row,
// where it is given: the error of the call that failed.
void ShowErrorWithReason(Machine& m, const FrameState& frame, int code, std::string_view reason);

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
