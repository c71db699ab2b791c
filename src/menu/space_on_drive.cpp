/*
 * Draws the box with its labels, reads one drive letter and checks it, then either writes three
 * figures beside the labels or blanks their rows and shows an error. Only the figures wait for ESC
 * here; ESC at the prompt returns at once, before the drive is checked.
 */
#include "menu/space_on_drive.h"

#include <cstdint>
#include <optional>
#include <string>

#include "frame/errors.h"
#include "frame/frame_state.h"
#include "menu/menu_box.h"
#include "menu/space_figures.h"
#include "term/screen.h"
#include "tree/drives.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {

namespace {

constexpr int kLabelColumn = 23;
constexpr int kFigureEnd = 54;   // the units digit
constexpr int kUnitColumn = 57;  // where the labels say "Bytes"
constexpr int kRows[] = {13, 15, 17};

void DrawLabels(Pen pen) {
  constexpr const char* kLabels[] = {"Total Space     :", "Total Used      :", "Total Available :"};
  SetColor(pen, ColorRole::BoxEmphasis);
  for (int i = 0; i < 3; ++i) {
    pen.con.GotoXY(kLabelColumn, kRows[i]);
    // Each label is 17 characters, so with 17 blanks after it "Bytes" starts at column 23 + 34 =
    // 57, which is kUnitColumn.
    pen.con.Write(std::string(kLabels[i]) + std::string(17, ' ') + "Bytes");
  }
}

void RefuseDrive(Machine& m, FrameState& frame, ErrorCode code) {
  const Pen pen = PenOf(m, frame);
  SetColor(pen, ColorRole::BoxText);
  // Forty blanks from column 23 reach column 62, past the end of "Bytes" at 61, so no label stays
  // without a figure.
  for (int row : kRows) {
    m.con.GotoXY(kLabelColumn, row);
    m.con.Write(std::string(40, ' '));
  }
  ShowError(m, frame, code);
}

void ShowFigures(Machine& m, FrameState& frame, char letter) {
  const DriveSpace space = DiskSpace(m.fs, letter);
  // A file system that reports no blocks at all (ramfs, some network and
  // user-space mounts) has no fixed size: its free space is unknown, not 0.
  const bool sized = space.Valid() && space.TotalBytes > 0;
  std::optional<std::uint64_t> total, used, free;
  if (sized) {
    total = static_cast<std::uint64_t>(space.TotalBytes);
    free = static_cast<std::uint64_t>(space.FreeBytes);
    // The subtraction is unsigned: without the test, free space above the total would wrap round
    // to a huge used figure.
    used = *total > *free ? *total - *free : 0;
  }
  SetColor(PenOf(m, frame), ColorRole::BoxText);
  // Each figure picks its unit by itself, so the total may read in KiB while the free space still
  // reads in Bytes.
  const SpaceFigure figures[] = {SpaceFigureOf(total, Rounding::Up), SpaceFigureOf(used, Rounding::Up),
                                 SpaceFigureOf(free, Rounding::Down)};
  for (int i = 0; i < 3; ++i) {
    // 54 - 14 + 1 = 41: the figure fills columns 41 to 54, one blank after the label's colon.
    m.con.GotoXY(kFigureEnd - kSpaceFigureWidth + 1, kRows[i]);
    m.con.Write(figures[i].figure);
    // Each figure says its own unit, in the label's colours as "Bytes" had.
    SetColor(PenOf(m, frame), ColorRole::BoxEmphasis);
    m.con.GotoXY(kUnitColumn, kRows[i]);
    m.con.Write(figures[i].unit);
    SetColor(PenOf(m, frame), ColorRole::BoxText);
  }
}

}  // namespace

void SpaceOnDrive(Machine& m, FrameState& frame) {
  const Pen pen = PenOf(m, frame);
  DrawMenuBox(pen, " Space on Disk ");
  DrawLabels(pen);
  SetCursor(m.con, true);
  ShowPrompt(pen, prompt::CheckDrive);
  const char letter = WaitKeyUpper(m);
  m.con.WriteGlyphs(std::string(1, letter));
  SetCursor(m.con, false);
  if (letter == static_cast<char>(key::Esc)) return;
  if (!DriveUsable(m.fs, letter)) {
    RefuseDrive(m, frame, ErrorCode::InvalidDriveLetter);
    return;
  }
  if (!DriveReady(m, letter)) {
    RefuseDrive(m, frame, ErrorCode::DriveNotReady);
    return;
  }
  ShowFigures(m, frame, letter);
  for (;;) {
    const PcKey pressed = ReadKeyCode(m);
    // An extended key whose scan code equals the ESC code does not end the wait.
    if (pressed.code == key::Esc && !pressed.extended) return;
  }
}

}  // namespace gp
