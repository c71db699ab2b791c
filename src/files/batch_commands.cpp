#include "files/batch_commands.h"

#include <string>
#include <utility>

#include "files/directory_commands.h"
#include "files/file_list_load.h"
#include "files/file_list_screen.h"
#include "files/other_drive_destination.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "ops/batch.h"
#include "ops/copy_engine.h"
#include "ops/destination_browser.h"
#include "platform/dos_types.h"
#include "platform/file_service.h"
#include "platform/screen.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {

namespace {

namespace code {
inline constexpr int InvalidDrive = 7;
inline constexpr int DriveNotReady = 8;
inline constexpr int NoFileMatched = 9;
}  // namespace code

// The drive checks of the copy prompt. A and B come from the floppy count
// alone, so an empty floppy drive is never touched here; any other letter is
// a drive when its capacity can be asked and is not zero.
bool CopyDriveUsable(Program& p, char letter) {
  if (letter == 'A') return true;
  if (letter == 'B') return p.FloppyCount >= 2;
  if (letter < 'C' || letter > 'Z') return false;
  DiskInfo info;
  const bool asked = p.fs.DiskFree(letter, info);
  return p.fs.IoErrorCode() == 0 && asked && info.totalBytes > 0;
}

// Whether the drive's root can be entered. The drive's own current directory
// stays its root afterwards; the default drive and its directory are given
// back, and failing that the program cannot go on.
bool CopyDriveReady(Program& p, char letter) {
  std::string remembered;
  const bool known = p.fs.GetCurrentDir('\0', remembered);
  if (p.fs.IoErrorCode() != 0 || !known) UnrecoverableIoError(p, "reading the current directory");
  const bool entered = p.fs.ChangeDir(std::string(1, letter) + ":\\");
  const bool ready = p.fs.IoErrorCode() == 0 && entered;
  const bool back = p.fs.ChangeDir(remembered);
  if (p.fs.IoErrorCode() != 0 || !back) UnrecoverableIoError(p, "changing back to " + remembered);
  return ready;
}

// After the prompt was answered with ESC or a refused letter.
void RestoreAfterPrompt(Program& p, const FileList& list) {
  ClearMessageBox(p);
  RedrawListColumns(p);
  DrawFileRows(p, list.Top, list.CurRow);
}

void PrepareBatch(FileList& list) { list.NoneTagged = list.TaggedCount == 0; }

}  // namespace

void CommandCopy(Program& p, FileList& list) {
  PrepareBatch(list);
  ShowPrompt(p, prompt::CopyDrive);
  SetCursor(p, true);
  const char letter = WaitKeyUpper(p);
  SetCursor(p, false);
  p.LastDriveLetter = letter;
  p.con.WriteGlyphs(std::string(1, letter));

  if (letter == static_cast<char>(key::Esc)) {
    RestoreAfterPrompt(p, list);
    return;
  }
  if (!CopyDriveUsable(p, letter)) {
    ShowError(p, code::InvalidDrive);
    RestoreAfterPrompt(p, list);
    return;
  }
  if (!CopyDriveReady(p, letter)) {
    ShowError(p, code::DriveNotReady);
    RestoreAfterPrompt(p, list);
    return;
  }

  if (letter == p.CurrentDrive) {
    CopyDestination destination{letter, {}, nullptr};
    if (!BrowseDestination(p, destination)) RunBatch(p, list, BatchKind::Copy, destination);
  } else {
    const OtherDriveTarget other = OtherDriveDestination(p, letter);
    const CopyDestination destination{other.DriveLetter, other.Directory, other.Node};
    if (p.settings.CopyImmediate && (letter == 'A' || letter == 'B'))
      RunImmediateCopy(p, list, destination);
    else
      RunBatch(p, list, BatchKind::Copy, destination);
  }
  RedrawDirectoryScreen(p, list);
}

void CommandErase(Program& p, FileList& list) {
  PrepareBatch(list);
  RunBatch(p, list, BatchKind::Erase, CopyDestination{});
  RedrawDirectoryScreen(p, list);
}

void CommandClearArchive(Program& p, FileList& list) {
  PrepareBatch(list);
  RunBatch(p, list, BatchKind::ClearArchive, CopyDestination{});
  RedrawDirectoryScreen(p, list);
}

void CommandGlobalDelete(Program& p, FileList& list) {
  list.GdsMode = true;
  list.NoneTagged = false;
  // The list and its cursor are set aside while the matches are the list.
  FileEntry* const current = list.Current;
  FileEntry* const top = list.Top;
  const int curRow = list.CurRow;
  FileChain aside = TakeChain(list);
  AdoptChain(list, BuildGdsList(p));

  if (list.Head == nullptr) {
    DrawMessageBox(p);
    ShowError(p, code::NoFileMatched);
    FreeFileList(list);
    AdoptChain(list, std::move(aside));
    list.Current = current;
    list.Top = top;
    list.CurRow = curRow;
    RestoreAfterPrompt(p, list);
  } else {
    HomeCursor(list);
    RunBatch(p, list, BatchKind::Erase, CopyDestination{});
    FreeFileList(aside);
    ReloadFileList(p, list);
    RedrawDirectoryScreen(p, list);
  }
  list.GdsMode = false;
}

}  // namespace gp
