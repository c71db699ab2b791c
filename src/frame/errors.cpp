/*
 * Turns error codes into messages and shows them in one of two ways. Ordinary errors go through
 * ShowError, which writes into a message box its caller has drawn, waits for a key and returns.
 * The fatal ends either show such a box first or write a line to standard error, and then throw
 * ProgramExit, so control leaves through the stack and not by a direct exit. Text that comes from
 * the host passes through Printable before it is written.
 */
#include "frame/errors.h"

#include <array>
#include <cstdio>
#include <string>

#include "dos/dos_types.h"
#include "dos/file_service.h"
#include "frame/frame_state.h"
#include "frame/program_exit.h"
#include "term/screen.h"
#include "ui/colors.h"
#include "ui/keyboard.h"
#include "ui/machine.h"
#include "ui/primitives.h"

namespace gp {

namespace {

// Leading blanks centre each text in the message box.
constexpr std::array<std::string_view, 39> kErrorTexts = {
    "             Attempt to copy an illegal file",
    "       Attempt to overwrite a read only file",
    "         Attempt to erase a read only file",
    "             Not enough space in drive ",
    "               Cannot create directory",
    "               Cannot remove directory",
    "                Invalid drive letter",
    "                   Drive not ready",
    "                   No file matched",
    "                 Not enough memory",
    "                 Cannot open file",
    "   Maximum tree size has been reached in drive",
    " Not found - ",
    "  This subdirectory contains another subdirectory",
    "       Maximum tree width has been reached",
    "               Cannot rename file",
    "  Max Num of files per directory has been reached",
    " Tree Too Big - Remove subdirectory you don't need",
    "Tree Too Wide - Do not make subdirectory below level 7",
    "              Cannot change attributes",
    "     The file changed while it was being copied",
    "         The destination is write protected",
    "     Access denied - cannot write the copy there",
    "       A directory has the name of the file",
    "   The name is taken by a link out of the drive",
    "           Cannot copy a file onto itself",
    "                Cannot read the file",
    "               Cannot write the copy",
    "    The file is too large for the destination",
    "  The copies could not be written out - not backed up",
    "       The destination directory is not there",
    "        Access denied - cannot read directory",
    "             The disk is write protected",
    "    The file is protected - it cannot be changed",
    "                  The disk is full",
    "          The attributes could not be stored",
    "    The destination did not keep the file's time",
    "   The destination went away - nothing since counts",
    "   The destination is inside the tree to back up",
};

// A message for the user's terminal: no control characters from a host
// reason or path may reach it.
std::string Printable(std::string_view text) {
  // One byte in gives one byte out, so lengths measured before and after agree. Bytes from 0x80 up
  // pass unchanged.
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    out.push_back(c < 0x20 || c == 0x7F ? '?' : ch);
  }
  return out;
}

// The terminal first, so that the line lands on the user's own screen and
// not on the alternate one that is about to vanish.
void WriteAfterTheScreen(Machine& m, const std::string& line) {
  m.con.ReleaseDisplay();
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// Shared end of the fatal messages. ShowError waits for a key, so the user has read the text
// before the exception unwinds the program.
[[noreturn]] void EndWithMessage(Machine& m, const FrameState& frame, ErrorCode code) {
  // A scan may have narrowed the window to its list; the message box belongs
  // to the whole screen.
  m.con.Window(1, 1, 80, 25);
  DrawMessageBox(PenOf(m, frame));
  ShowError(m, frame, code);
  throw ProgramExit{0, true};
}

}  // namespace

// Codes count from 1 and the table from 0, so code 16 reads entry 15. The range check also covers
// None, whose number 0 would otherwise index before the table. A new code needs its text at the
// matching place.
std::string_view ErrorText(ErrorCode code) {
  const int number = ErrorNumber(code);
  if (number < 1 || number > static_cast<int>(kErrorTexts.size())) return {};
  return kErrorTexts[static_cast<std::size_t>(number - 1)];
}

// None and NotSupported share the silent result, so a caller that knows something failed must not
// pass None, or the failure goes unseen; EndCommand substitutes GeneralFailure for that reason.
// Errors without a case of their own fall to the general message.
ErrorCode AttributeFailureMessage(DosError dosError) {
  switch (dosError) {
    case DosError::None:
    case DosError::NotSupported:
      return ErrorCode::None;
    case DosError::WriteProtect:
      return ErrorCode::DiskWriteProtected;
    case DosError::FileProtected:
      return ErrorCode::FileProtected;
    case DosError::DiskFull:
      return ErrorCode::DiskFull;
    case DosError::NotReady:
    case DosError::InvalidDrive:
      return ErrorCode::DriveNotReady;
    default:
      return ErrorCode::AttributesNotChanged;
  }
}

void EndCommand(Machine& m, const FrameState& frame) {
  // The return value decides whether the write-back failed; the error code only selects the
  // message.
  const bool written = m.fs.FinishCommand();
  const DosError failure = m.fs.IoErrorCode();
  if (written) return;
  const ErrorCode message =
      AttributeFailureMessage(failure != DosError::None ? failure : DosError::GeneralFailure);
  if (message != ErrorCode::None) {
    const Pen pen = PenOf(m, frame);
    DrawMessageBox(pen);
    ShowError(m, frame, message);
    ClearMessageBox(pen);
  }
}

// Puts the reason on row 13 and leaves the rest to ShowError. The box must already be drawn, as
// neither function draws one.
void ShowErrorWithReason(Machine& m, const FrameState& frame, ErrorCode code, std::string_view reason) {
  // A host reason reads "<what> <path>: <error>"; the error is what the
  // user needs, the path is known from the screen.
  const std::size_t colon = reason.rfind(": ");
  // The last ": " counts, so "open C:\A: x: Access denied" leaves "Access denied". A reason
  // without one is kept whole.
  if (colon != std::string_view::npos) reason.remove_prefix(colon + 2);
  // Must stay at 58 or below: the centring below subtracts the length from 58 in unsigned
  // arithmetic.
  constexpr std::size_t kRoom = 56;
  std::string text = Printable(reason.substr(0, kRoom));
  // An empty reason, or one that ends in ": ", leaves row 13 as it was.
  if (!text.empty()) {
    const Pen pen = PenOf(m, frame);
    SetColor(pen, ColorRole::BoxText);
    // Centres the text in 58 columns from column 12: 20 characters start at column 31, the full 56
    // at column 13.
    m.con.GotoXY(static_cast<int>(12 + (58 - text.size()) / 2), 13);
    m.con.Write(text);
  }
  ShowError(m, frame, code);
}

// Blocks until a key is pressed and discards which key it was. The pen is left in the normal
// colour, while the hardware cursor stays hidden, so a caller that needs it must show it again.
void ShowError(Machine& m, const FrameState& frame, ErrorCode code) {
  const Pen pen = PenOf(m, frame);
  SetCursor(m.con, false);
  SetColor(pen, ColorRole::BoxEmphasis);
  m.con.GotoXY(15, 15);
  m.con.Write(ErrorText(code));
  // The drive letter continues the text just written, so it has to come before the cursor moves to
  // row 16.
  if (code == ErrorCode::NotEnoughSpace) m.con.WriteGlyphs(std::string(1, frame.LastDriveLetter));
  if (code == ErrorCode::TreeSizeReached) m.con.WriteGlyphs(std::string(1, frame.CurrentDrive));
  // The advice follows the short "Not found - " on the same row and takes over the blinking; the
  // key prompt below then gets the steady emphasis role instead.
  if (code == ErrorCode::NotFound) {
    SetColor(pen, ColorRole::BoxBlink);
    m.con.Write("Make sure you are exactly one level up!");
  }
  m.con.GotoXY(30, 16);
  SetColor(pen, code == ErrorCode::NotFound ? ColorRole::BoxEmphasis : ColorRole::BoxBlink);
  m.con.Write("- ");
  m.con.Write("Press any key to continue");
  Beep(m.con);
  WaitKeyUpper(m);
  SetColor(pen, ColorRole::Normal);
}

void FatalError(Machine& m, const FrameState& frame, FatalCause cause) {
  EndWithMessage(m, frame,
                 cause == FatalCause::TreeTooBig ? ErrorCode::TreeTooBig : ErrorCode::TreeTooWide);
}

void HeapExhausted(Machine& m, const FrameState& frame) {
  EndWithMessage(m, frame, ErrorCode::NotEnoughMemory);
}

// Takes the reason from the file service at the time of the call, so no other file operation
// should come between the failure and this.
void UnrecoverableIoError(Machine& m, std::string_view what) {
  UnrecoverableIoError(m, what, m.fs.FailureReason());
}

void UnrecoverableIoError(Machine& m, std::string_view what, std::string_view reason) {
  std::string line = "GleamyPolish: unrecoverable I/O error: " + Printable(what);
  if (!reason.empty()) line += ": " + Printable(reason);
  // Written before the throw, while the machine is still at hand to release the display.
  WriteAfterTheScreen(m, line);
  throw ProgramExit{kIoErrorExitCode};
}

// Unlike the ends above, this returns: the caller still has to finish the run and set its exit
// code.
void TellSettingsNotSaved(Machine& m, std::string_view why) {
  WriteAfterTheScreen(m, "gp: " + Printable(why));
}

}  // namespace gp
