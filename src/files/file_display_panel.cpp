#include "files/file_display_panel.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "files/file_list_screen.h"
#include "files/host_name_panel.h"
#include "files/left_panel.h"
#include "term/screen.h"
#include "ui/colors.h"
#include "ui/keyboard.h"
#include "ui/machine.h"
#include "ui/primitives.h"

namespace gp {

namespace {

using enum ColorRole;

constexpr int kTitleRow = 14;
constexpr int kKeyColumn = 4;
constexpr int kBoxRow = 17;
constexpr int kLabelRow = 18;
constexpr int kValueRow = 19;
constexpr int kFlagWidth = 4;  // "ARC " ...
// The rows of the host name panel the dialog leaves uncovered, which follow
// the highlight while the dialog is up.
constexpr int kNameRowsAbove = kTitleRow - 1;

// The five DisplayFilter flags in their order on the panel.
constexpr bool DisplayFilterFlags::*kFlags[] = {&DisplayFilterFlags::Arc, &DisplayFilterFlags::Sys,
                                                &DisplayFilterFlags::Hid, &DisplayFilterFlags::ReadOnly,
                                                &DisplayFilterFlags::All};
constexpr std::string_view kLabels[] = {"ARC", "SYS", "HID", "R/O", "ALL"};

// What tells the two stages apart on the screen.
struct Stage {
  std::string_view title;  // row 14
  TextPiece keys15[3];     // row 15 from column 4
  TextPiece keys16[2];     // row 16 from column 4
  int labelColumn;         // of ARC on rows 18 and 19
  int flagCount;           // the flags shown: 5, or 4 without ALL
};

// The blanks behind " - Change setting" cover the "/display" of the first
// stage.
constexpr Stage kFileDisplay{"         FILE DISPLAY          ",
                             {{"F1", MenuKey}, {" - Change setting", MenuText}, {"/display", MenuText}},
                             {{"C", MenuKey}, {" - Change Attribute", MenuText}},
                             6,
                             5};
constexpr Stage kChangeAttribute{
    "       CHANGE ATTRIBUTE        ",
    {{"F1", MenuKey}, {" - Change setting", MenuText}, {"        ", Normal}},
    {{"RETURN", MenuKey}, {" to execute    ", MenuText}},
    9,
    4};

// The keys of CHANGE ATTRIBUTE that move and tag in the list, and Q, which
// act exactly as on the directory screen, through its own table.
constexpr std::uint8_t kListKeys[] = {key::Up,   key::CtrlE, key::Down, key::CtrlX, key::Space,
                                      key::PgUp, key::CtrlR, key::PgDn, key::CtrlC, key::Home,
                                      key::End,  't',        'q'};

void WriteAt(Pen pen, int column, int row, std::string_view text, ColorRole role) {
  SetColor(pen, role);
  pen.con.GotoXY(column, row);
  pen.con.Write(text);
}

// The labels, the selected one (when it is shown in this stage) in its own
// role; FILE DISPLAY's ALL stands apart in the normal role.
void DrawLabels(Pen pen, const Stage& stage, int selection) {
  WriteAt(pen, stage.labelColumn, kLabelRow, "ARC SYS HID R/O", BrightText);
  if (stage.flagCount == 5) WriteAt(pen, stage.labelColumn + 15, kLabelRow, " ALL", Normal);
  if (selection < stage.flagCount) {
    WriteAt(pen, stage.labelColumn + kFlagWidth * selection, kLabelRow,
            kLabels[static_cast<std::size_t>(selection)], BarLabel);
  }
}

void DrawValues(Pen pen, const Stage& stage, const DisplayFilterFlags& flags) {
  for (int i = 0; i < stage.flagCount; ++i) {
    WriteAt(pen, stage.labelColumn + kFlagWidth * i, kValueRow,
            flags.*kFlags[static_cast<std::size_t>(i)] ? "YES" : " NO", Answer);
  }
}

void DrawStage(Pen pen, const Stage& stage, int selection, const DisplayFilterFlags& flags) {
  DrawInputBox(pen, kBoxRow);
  WriteAt(pen, 1, kTitleRow, stage.title, BarText);
  pen.con.GotoXY(kKeyColumn, kTitleRow + 1);
  WritePieces(pen, stage.keys15);
  pen.con.GotoXY(kKeyColumn, kTitleRow + 2);
  WritePieces(pen, stage.keys16);
  DrawLabels(pen, stage, selection);
  DrawValues(pen, stage, flags);
}

// The keys both stages share, after a read in the bright text role: Right
// and Ctrl-D, Left and Ctrl-S move the selection round the stage's flags,
// F1 toggles the selected flag. Gives the code read and whether it was one
// of those.
struct PanelKey {
  std::uint8_t code;
  bool shared;
  PcKey key;  // as read, for the directory screen's own commands
};
PanelKey ReadPanelKey(Machine& m, const FrameState& frame, DirectoryState& dir, const Stage& stage,
                      int& selection) {
  const Pen pen = PenOf(m, frame);
  SetColor(pen, BrightText);
  const PcKey key = ReadKeyCode(m);
  const std::uint8_t code = key.code;
  switch (code) {
    case key::Right:
    case key::CtrlD:
      selection = (selection + 1) % stage.flagCount;
      break;
    case key::Left:
    case key::CtrlS:
      selection = (selection + stage.flagCount - 1) % stage.flagCount;
      break;
    case key::F1: {
      bool& flag = dir.DisplayFilter.*kFlags[static_cast<std::size_t>(selection)];
      flag = !flag;
      DrawValues(pen, stage, dir.DisplayFilter);
      return {code, true, key};
    }
    default:
      return {code, false, key};
  }
  DrawLabels(pen, stage, selection);
  return {code, true, key};
}

// F1 in FILE DISPLAY: the list again by the changed filter, ArchiveFilesOnly
// following ALL.
void ReloadByFilter(Machine& m, const FrameState& frame, DirectoryState& dir, FileList& list) {
  dir.ArchiveFilesOnly = !dir.DisplayFilter.All;
  ResetListFlags(list);  // first: a refused reload leaves the screen
  ReloadFileList(m, frame, dir, list);
  const Pen pen = PenOf(m, frame);
  DrawFileCounts(pen, list);
  DrawArchiveOnlyState(pen, dir.ArchiveFilesOnly);
  DrawRows(pen, list);
  DrawHostNamePanel(pen, list, kNameRowsAbove);
}

// Puts the five DisplayFilter flags back as they were when CHANGE ATTRIBUTE
// opened, on every way out of it.
class FilterRestore {
 public:
  explicit FilterRestore(DisplayFilterFlags& flags) : flags_(flags), saved_(flags) {}
  ~FilterRestore() { flags_ = saved_; }
  FilterRestore(const FilterRestore&) = delete;
  FilterRestore& operator=(const FilterRestore&) = delete;

 private:
  DisplayFilterFlags& flags_;
  DisplayFilterFlags saved_;
};

// CHANGE ATTRIBUTE, from its drawing to its leaving. The selection is
// carried in and out; one of ALL (4) highlights no label, and F1 then
// toggles the borrowed ALL flag, which is put back on leaving.
void ChangeAttributeStage(const DirectoryParts& p, FileList& list, int& selection,
                          ApplyAttributesFn apply) {
  const Pen pen = PenOf(p.m, p.frame);
  FilterRestore restore(p.dir.DisplayFilter);
  DrawStage(pen, kChangeAttribute, selection, p.dir.DisplayFilter);
  for (;;) {
    const PanelKey k = ReadPanelKey(p.m, p.frame, p.dir, kChangeAttribute, selection);
    if (k.shared) continue;
    switch (k.code) {
      case key::Return:
        // Applied or declined at its own prompt, RETURN ends the stage.
        if (list.Head == nullptr) return;
        if (apply != nullptr) apply(p, list);
        RedrawDirectoryScreen(pen, p.frame, p.dir, list);
        return;
      case key::Esc:
      case key::F10:
        return;
      default:
        if (std::find(std::begin(kListKeys), std::end(kListKeys), k.code) == std::end(kListKeys)) break;
        if (const DirectoryCommand* command = FindDirectoryCommand(k.key);
            command != nullptr && command->run != nullptr &&
            (!command->needsList || list.Head != nullptr)) {
          command->run(p, list);
          DrawHostNamePanel(pen, list, kNameRowsAbove);
        }
        if (list.ExitRequested) return;
        break;
    }
  }
}

}  // namespace

int FileDisplayPanel(const DirectoryParts& p, FileList& list, ApplyAttributesFn apply) {
  const Pen pen = PenOf(p.m, p.frame);
  int selection = 0;
  DrawStage(pen, kFileDisplay, selection, p.dir.DisplayFilter);
  for (;;) {
    const PanelKey k = ReadPanelKey(p.m, p.frame, p.dir, kFileDisplay, selection);
    if (k.shared) {
      if (k.code == key::F1) ReloadByFilter(p.m, p.frame, p.dir, list);
      if (list.ExitRequested) return 'q';
      continue;
    }
    switch (k.code) {
      case 'c':
        ChangeAttributeStage(p, list, selection, apply);
        if (list.ExitRequested) return 'q';
        DrawStage(pen, kFileDisplay, selection, p.dir.DisplayFilter);
        break;
      case key::Esc:
      case key::F10:
        return k.code;
      default:
        break;
    }
  }
}

void RunFileDisplay(const DirectoryParts& p, FileList& list, ApplyAttributesFn apply) {
  const Pen pen = PenOf(p.m, p.frame);
  if (FileDisplayPanel(p, list, apply) == key::Esc) {
    DrawFileLegend(pen, list);
    DrawArchiveOnlyState(pen, p.dir.ArchiveFilesOnly);
  }
  CloseLeftPanel(pen);
}

}  // namespace gp
