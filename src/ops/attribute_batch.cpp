#include "ops/attribute_batch.h"

#include <chrono>
#include <string>
#include <unordered_set>

#include "files/directory_key_table.h"
#include "files/file_display_panel.h"
#include "files/file_list_load.h"
#include "files/listed_directory.h"
#include "frame/errors.h"
#include "ops/batch_screen.h"
#include "ops/copy_engine.h"
#include "term/screen.h"
#include "ui/keyboard.h"
#include "ui/machine.h"
#include "ui/primitives.h"

namespace gp {

namespace {

using enum ColorRole;

// The first four flags of the display filter hold the attributes chosen.
AttributeFlags HeldAttributes(const DisplayFilterFlags& flags) { return flags; }

// Row 2 of the batch screen: the attributes about to be given.
void ShowNewAttributeLine(Pen pen, const AttributeFlags& chosen) {
  auto onOff = [](bool on) { return on ? "On " : "Off"; };
  pen.con.GotoXY(2, 2);
  const TextPiece line[] = {{"New Attribute : ", BarText},     {" ARC=", BarText},
                            {onOff(chosen.Arc), BarLabel},     {"  SYS=", BarText},
                            {onOff(chosen.Sys), BarLabel},     {"  HID=", BarText},
                            {onOff(chosen.Hid), BarLabel},     {"  R/O=", BarText},
                            {onOff(chosen.ReadOnly), BarLabel}};
  WritePieces(pen, line);
}

// RETURN, ESC, or 68: an upper-case D or F10 (read without the lower-casing).
bool Confirmed(Machine& m) {
  for (;;) {
    const std::uint8_t code = ReadRawKey(m).code;
    if (code == key::Return) return true;
    if (code == key::Esc || code == key::F10) return false;
  }
}

// The walk draws its file column after every file, but puts it on the
// terminal at most every 50 ms: a long walk is not held up by the terminal.
// Show puts the present state there at once.
class ListPacer {
 public:
  explicit ListPacer(Screen& con) : con_(con), last_(Clock::now()) {}
  void Drawn() {
    if (Clock::now() - last_ >= kEvery) Show();
  }
  void Show() {
    con_.Flush();
    last_ = Clock::now();
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kEvery{50};
  Screen& con_;
  Clock::time_point last_;
};

}  // namespace

void ApplyNewAttributes(Machine& m, FrameState& frame, TreeState& tree, DirectoryState& dir,
                        FileList& list) {
  const Pen pen = PenOf(m, frame);
  const AttributeFlags chosen = HeldAttributes(dir.DisplayFilter);
  list.NoneTagged = list.TaggedCount == 0;
  ListedDirectory directory(frame, tree);
  ShowBatchScreen(pen, frame, BatchKind::ChangeAttributes, list, directory.Node(), nullptr);
  ShowNewAttributeLine(pen, chosen);
  if (!Confirmed(m)) return;

  ShowBatchPrompt(pen, BatchPromptForm::Standby, BatchKind::ChangeAttributes);
  ListPacer pacer(m.con);
  pacer.Show();
  bool anyFailed = false;
  std::unordered_set<std::string> failedTagged;
  if (list.NoneTagged) {
    if (list.Current != nullptr)
      anyFailed = !SetFileAttributes(m.fs, directory.Node(), list.Current->Name.View(), chosen);
  } else {
    for (FileEntry* e = list.Head; e != nullptr; e = e->Next) {
      if (!e->Tagged) continue;
      if (!SetFileAttributes(m.fs, directory.Node(), e->Name.View(), chosen)) {
        anyFailed = true;
        failedTagged.insert(e->Name.Str());
      }
      ShowBatchList(pen, list, e);
      pacer.Drawn();
    }
  }
  pacer.Show();
  // The batch is one command: attributes a drive keeps in a file of its
  // own are written back now.
  EndCommand(m, frame);
  if (anyFailed) {
    DrawMessageBox(pen);
    ShowError(m, frame, ErrorCode::CannotChangeAttributes);
    ClearMessageBox(pen);
  }

  // Still by the NewAttributes: with Archive Only on, the list shows what
  // they select; the filter put back takes effect at the next reload.
  ResetListFlags(list);
  ReloadFileList(m, frame, dir, list);
  if (failedTagged.empty()) return;
  for (FileEntry* e = list.Head; e != nullptr; e = e->Next)
    if (failedTagged.contains(e->Name.Str())) SetTag(list, *e, true);
}

void CommandFileDisplay(const DirectoryParts& p, FileList& list) {
  RunFileDisplay(p, list, Handed<ApplyNewAttributes>);
}

}  // namespace gp
