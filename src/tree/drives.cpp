#include "tree/drives.h"

#include <limits>
#include <string>

#include "frame/errors.h"
#include "frame/program.h"
#include "platform/file_service.h"
#include "platform/screen.h"
#include "tree/tree_draw.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "tree/tree_screen.h"
#include "ui/colors.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {

namespace {

std::int64_t Signed(std::uint64_t bytes) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(bytes > kMax ? kMax : bytes);
}

// Reloads the tree screen's copies of the active slot.
void TakeActiveSlot(Program& p) {
  p.View.Root = p.ActiveSlot().Root;
  p.View.RowCount = p.ActiveSlot().RowCount;
}

}  // namespace

std::string RootOf(char letter) { return std::string(1, letter) + ":\\"; }

DriveSpace DiskSpace(Program& p, int driveNumber) {
  DriveSpace space;
  char letter = driveNumber == 0 ? '\0' : static_cast<char>(driveNumber + 64);
  DiskInfo info;
  bool known = p.fs.DiskFree(letter, info);
  p.fs.IoErrorCode();
  if (!known) return space;
  space.FreeBytes = Signed(info.freeBytes);
  space.BytesPerCluster = info.bytesPerCluster;
  space.TotalBytes = Signed(info.totalBytes);
  space.SizeUnknown = info.sizeUnknown;
  return space;
}

bool DriveUsable(Program& p, char letter, int floppyCount) {
  if (letter == 'A') return true;
  if (letter == 'B') return floppyCount >= 2;
  // DOS would read '@' as drive 0, the default drive; only letters name
  // drives here.
  if (letter < 'C' || letter > 'Z') return false;
  return DiskSpace(p, letter - 64).Valid();
}

bool DriveReady(Program& p, char letter) {
  // Decisions go by each call's own result; IoErrorCode is asked after each
  // call only to clear it, so a failure left pending elsewhere cannot pass
  // for one of these.
  std::string remembered;
  if (!p.fs.GetCurrentDir('\0', remembered)) UnrecoverableIoError(p, "reading the current directory");
  p.fs.IoErrorCode();
  bool ready = p.fs.ChangeDir(RootOf(letter));
  p.fs.IoErrorCode();
  if (!p.fs.ChangeDir(remembered)) UnrecoverableIoError(p, "changing back to " + remembered);
  p.fs.IoErrorCode();
  return ready;
}

void ChangeDrive(Program& p, char letter) {
  if (letter == p.CurrentDrive) {
    TreeSlot& slot = p.ActiveSlot();
    FreeTree(slot.Root);
    slot.Root = nullptr;
    p.View.Root = nullptr;
    ScanTree(p, slot.Root, letter);
    LayoutTree(p, slot.Root);
    TakeActiveSlot(p);
    LocateCursor(p, true);
    p.CurrentPath = RootOf(letter);
    return;
  }

  p.CurrentDrive = letter;
  ++p.SlotSelector;
  TreeSlot& target = p.ActiveSlot();
  SaveSlotView(p, p.OtherSlot());
  if (target.DriveLetter == letter) {
    RestoreSlotView(p, target);
  } else {
    FreeTree(target.Root);
    target.Root = nullptr;
    ScanTree(p, target.Root, letter);
    LayoutTree(p, target.Root);
    LocateCursor(p, false);
  }
  TakeActiveSlot(p);
  target.DriveLetter = letter;
}

std::optional<char> AskDriveLetter(Program& p, int promptKind, bool standbyNote) {
  ShowPrompt(p, promptKind);
  // The directory screen keeps the cursor hidden; the answer is typed with
  // it shown.
  SetCursor(p, true);
  char letter = WaitKeyUpper(p);
  p.LastDriveLetter = letter;
  // As a glyph: ESC or a control key must not move the cursor.
  p.con.WriteGlyphs(std::string(1, letter));
  SetCursor(p, false);
  if (letter == key::Esc) {
    ClearMessageBox(p);
    return std::nullopt;
  }
  if (standbyNote) {
    SetColor(p, ColorRole::BoxBlink);
    p.con.GotoXY(31, 16);
    p.con.Write("Standby While Loading");
  }

  int refusal = 0;
  if (!DriveUsable(p, letter, p.FloppyCount)) {
    refusal = errcode::InvalidDriveLetter;
  } else if (!DriveReady(p, letter)) {
    refusal = errcode::DriveNotReady;
  }
  if (refusal != 0) {
    ShowError(p, refusal);
    ClearMessageBox(p);
    return std::nullopt;
  }
  return letter;
}

DriveChangeResult AskAndChangeDrive(Program& p) {
  const std::optional<char> letter = AskDriveLetter(p, prompt::ChangeDrive, true);
  if (!letter) {
    // The key that was read stays in LastDriveLetter.
    return p.LastDriveLetter == static_cast<char>(key::Esc) ? DriveChangeResult::Aborted
                                                             : DriveChangeResult::Refused;
  }
  ChangeDrive(p, *letter);
  return DriveChangeResult::Changed;
}

void TreeChangeDrive(Program& p) {
  const bool changed = AskAndChangeDrive(p) == DriveChangeResult::Changed;
  AimTreeCursor(p);
  // Either way DrawTree ends with the hardware cursor shown.
  if (changed) {
    RedrawTreeScreen(p);
  } else {
    DrawTree(p, p.View.Root, p.View.FirstVisible, p.View.LastVisible, p.Cursor.TopOffset);
  }
  p.con.GotoXY(p.CursorTarget.Column, p.CursorTarget.Row);
}

}  // namespace gp
