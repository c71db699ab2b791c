#include "tree/drives.h"

#include <limits>
#include <string>

#include "dos/file_service.h"
#include "dos/quiet_calls.h"
#include "frame/errors.h"
#include "frame/frame_state.h"
#include "term/screen.h"
#include "tree/tree_draw.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "tree/tree_screen.h"
#include "tree/tree_state.h"
#include "ui/colors.h"
#include "ui/keyboard.h"
#include "ui/machine.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {

namespace {

std::int64_t Signed(std::uint64_t bytes) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(bytes > kMax ? kMax : bytes);
}

// Reloads the tree screen's copies of the active slot.
void TakeActiveSlot(TreeState& tree) {
  tree.View.Root = tree.ActiveSlot().Root;
  tree.View.RowCount = tree.ActiveSlot().RowCount;
}

}  // namespace

std::string RootOf(char letter) { return std::string(1, letter) + ":\\"; }

DriveSpace DiskSpace(FileService& fs, char letter) {
  DriveSpace space;
  if (letter != '\0' && (letter < 'A' || letter > 'Z')) return space;
  DiskInfo info;
  bool known = quiet::DiskFree(fs, letter, info);  // a drive without figures shows zeros
  if (!known) return space;
  space.FreeBytes = Signed(info.freeBytes);
  space.BytesPerCluster = info.bytesPerCluster;
  space.TotalBytes = Signed(info.totalBytes);
  space.SizeUnknown = info.sizeUnknown;
  return space;
}

bool DriveUsable(FileService& fs, char letter) {
  if (letter == 'A') return true;
  if (letter == 'B') return fs.FloppyCount() >= 2;
  // DOS would read '@' as drive 0, the default drive; only letters name
  // drives here.
  if (letter < 'C' || letter > 'Z') return false;
  return DiskSpace(fs, letter).Valid();
}

bool DriveReady(Machine& m, char letter) {
  // Decisions go by each call's own result, and none leaves a failure
  // pending to pass for a later call's.
  std::string remembered;
  if (!quiet::GetCurrentDir(m.fs, '\0', remembered))
    UnrecoverableIoError(m, "reading the current directory");
  bool ready = quiet::ChangeDir(m.fs, RootOf(letter));
  if (!quiet::ChangeDir(m.fs, remembered)) UnrecoverableIoError(m, "changing back to " + remembered);
  return ready;
}

void ChangeDrive(Machine& m, FrameState& frame, TreeState& tree, char letter) {
  if (letter == frame.CurrentDrive) {
    TreeSlot& slot = tree.ActiveSlot();
    tree.View.Root = nullptr;
    ScanTree(m, frame, tree, slot, letter);
    LayoutTree(m, frame, tree, slot.Root);
    TakeActiveSlot(tree);
    LocateCursor(m.fs, frame, tree, true);
    frame.CurrentPath = RootOf(letter);
    return;
  }

  frame.CurrentDrive = letter;
  ++tree.SlotSelector;
  TreeSlot& target = tree.ActiveSlot();
  SaveSlotView(tree, tree.OtherSlot());
  if (target.DriveLetter == letter) {
    RestoreSlotView(tree, target);
  } else {
    ScanTree(m, frame, tree, target, letter);
    LayoutTree(m, frame, tree, target.Root);
    LocateCursor(m.fs, frame, tree, false);
  }
  TakeActiveSlot(tree);
  target.DriveLetter = letter;
}

std::optional<char> AskDriveLetter(Machine& m, FrameState& frame, PromptKind promptKind,
                                   bool standbyNote) {
  const Pen pen = PenOf(m, frame);
  ShowPrompt(pen, promptKind);
  // The directory screen keeps the cursor hidden; the answer is typed with
  // it shown.
  SetCursor(m.con, true);
  char letter = WaitKeyUpper(m);
  frame.LastDriveLetter = letter;
  // As a glyph: ESC or a control key must not move the cursor.
  m.con.WriteGlyphs(std::string(1, letter));
  SetCursor(m.con, false);
  if (letter == key::Esc) {
    ClearMessageBox(pen);
    return std::nullopt;
  }
  if (standbyNote) {
    SetColor(pen, ColorRole::BoxBlink);
    m.con.GotoXY(31, 16);
    m.con.Write("Standby While Loading");
  }

  ErrorCode refusal = ErrorCode::None;
  if (!DriveUsable(m.fs, letter)) {
    refusal = ErrorCode::InvalidDriveLetter;
  } else if (!DriveReady(m, letter)) {
    refusal = ErrorCode::DriveNotReady;
  }
  if (refusal != ErrorCode::None) {
    ShowError(m, frame, refusal);
    ClearMessageBox(pen);
    return std::nullopt;
  }
  return letter;
}

DriveChangeResult AskAndChangeDrive(Machine& m, FrameState& frame, TreeState& tree) {
  const std::optional<char> letter = AskDriveLetter(m, frame, prompt::ChangeDrive, true);
  if (!letter) {
    // The key that was read stays in LastDriveLetter.
    return frame.LastDriveLetter == static_cast<char>(key::Esc) ? DriveChangeResult::Aborted
                                                                : DriveChangeResult::Refused;
  }
  ChangeDrive(m, frame, tree, *letter);
  return DriveChangeResult::Changed;
}

void TreeChangeDrive(Machine& m, FrameState& frame, TreeState& tree) {
  const bool changed = AskAndChangeDrive(m, frame, tree) == DriveChangeResult::Changed;
  AimTreeCursor(tree);
  // Either way DrawTree ends with the hardware cursor shown.
  if (changed) {
    RedrawTreeScreen(m, frame, tree);
  } else {
    DrawTree(PenOf(m, frame), tree.ActiveSlot().Grid, tree.Cursor);
  }
  m.con.GotoXY(tree.CursorTarget.Column, tree.CursorTarget.Row);
}

}  // namespace gp
