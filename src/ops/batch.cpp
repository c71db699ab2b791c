#include "ops/batch.h"

#include <optional>

#include "dos/quiet_calls.h"
#include "files/file_list.h"
#include "files/listed_directory.h"
#include "frame/errors.h"
#include "frame/frame_state.h"
#include "ops/batch_screen.h"
#include "ops/copy_ahead.h"
#include "ops/copy_outcome.h"
#include "ops/copy_progress_line.h"
#include "ops/destination_browser.h"
#include "tree/tree_state.h"
#include "tree/tree_types.h"
#include "ui/keyboard.h"
#include "ui/machine.h"
#include "ui/primitives.h"

namespace gp {

namespace {

// The keyboard as the run loops see it. An ESC seen by any poll stops the
// run at the next file boundary: a later poll that finds no key must not
// make it forgotten. Other keys are read and dropped.
class EscapePoll {
 public:
  explicit EscapePoll(Machine& m) : keyboard_(m) {}
  void Poll() {
    if (keyboard_.PollEscape() == static_cast<char>(key::Esc)) escaped_ = true;
  }
  bool Escaped() const { return escaped_; }

 private:
  KeyboardText keyboard_;
  bool escaped_ = false;
};

// One file of a copy or archive-clear run; true when the disk changed.
// ahead, where given, copies the files of a copy run ahead; stillToDo
// counts the tagged entries from this one on. The batch screen follows a
// long copy on its free rows.
bool RunOne(Machine& m, const FrameState& frame, BatchKind kind, DirNode& source,
            const FileEntry& entry, const CopyDestination& destination, BatchStop& stop,
            CopyLedger& ledger, CopyAhead* ahead, int stillToDo) {
  if (!IsCopy(kind)) return ClearArchiveBit(m, frame, source, entry.Name.View());
  CopyProgressLine progress(PenOf(m, frame));
  const CopyOutcome outcome =
      ahead != nullptr ? ahead->Take(entry, stillToDo, progress.Hook())
                       : CopyFile(m, source, entry.Name.View(), destination, ledger, progress.Hook());
  const bool copied = TellCopy(m, frame, stop, ledger, outcome);
  SettleCopiesIfDue(m, frame, ledger);
  return copied;
}

// A copied file is done, and loses its tag, only once its source's new
// attributes are stored: when the copies are settled, not when the copy is
// in place.
void TakeStored(FileList& list, CopyLedger& ledger) {
  for (FileEntry* e : ledger.Stored) {
    if (e == nullptr) continue;
    e->Done = true;
    SetTag(list, *e, false);
  }
  ledger.Stored.clear();
}

void RunMarkingFiles(Machine& m, const FrameState& frame, FileList& list, BatchKind kind,
                     DirNode& source, const CopyDestination& destination, BatchStop& stop,
                     bool pollAfterStep, CopyLedger& ledger) {
  const bool copies = IsCopy(kind);
  if (list.NoneTagged) {
    ledger.Entry = list.Current;
    if (list.Current != nullptr &&
        RunOne(m, frame, kind, source, *list.Current, destination, stop, ledger, nullptr, 1) && !copies)
      list.Current->Done = true;
    return;
  }
  EscapePoll keys(m);
  int stillToDo = list.TaggedCount;
  // Copies made ahead and not taken when the run ends are dropped with it.
  std::optional<CopyAhead> ahead;
  if (IsCopy(kind) && m.fs.CopyThreads() > 1 && stillToDo > 1) {
    ahead.emplace(m, frame, source, destination, stop, ledger, m.fs.CopyThreads());
  }
  for (FileEntry* e = list.Head; e != nullptr && stillToDo > 0 && !keys.Escaped();) {
    keys.Poll();
    if (e->Tagged) {
      ledger.Entry = e;
      const bool made = RunOne(m, frame, kind, source, *e, destination, stop, ledger,
                               ahead ? &*ahead : nullptr, stillToDo);
      if (made && !copies) {
        e->Done = true;
        SetTag(list, *e, false);
      }
      TakeStored(list, ledger);
      --stillToDo;
      // A copy waiting to be settled leaves the list as a done one does.
      ShowBatchList(PenOf(m, frame), list, made && e->Tagged ? e->Next : e);
    }
    e = e->Next;
    if (pollAfterStep) keys.Poll();
    if (stop.Raised) stillToDo = 0;
  }
}

// The run of a copy or archive-clear batch. pollAfterStep: the reviewed run
// polls once more after stepping to the next entry; the immediate copy polls
// only before each entry. However the run ends, the copies it made are
// synced before their sources count as backed up.
void RunMarking(Machine& m, const FrameState& frame, FileList& list, BatchKind kind, DirNode& source,
                const CopyDestination& destination, BatchStop& stop, bool pollAfterStep) {
  CopyLedger ledger;
  // Where the user chose, as it is now: copies that would land anywhere
  // else (the medium gone from under its path) do not count.
  if (IsCopy(kind)) (void)quiet::HoldCopyDestination(m.fs, destination.Directory);
  RunMarkingFiles(m, frame, list, kind, source, destination, stop, pollAfterStep, ledger);
  m.con.Flush();  // the last file's state stays in view through the sync
  if (IsCopy(kind)) {
    SettleCopies(m, frame, ledger);
    TakeStored(list, ledger);
  }
}

void RunErase(Machine& m, const FrameState& frame, FileList& list, DirNode& source) {
  const Pen pen = PenOf(m, frame);
  if (list.NoneTagged && !list.GdsMode) {
    FileEntry* e = list.Current;
    if (e != nullptr && EraseOneFile(m, frame, source, e->Name.View())) {
      const std::int64_t size = e->Size;
      UnlinkEntry(list, e);
      --list.FileCount;
      list.TotalSize -= size;
    }
  } else {
    EscapePoll keys(m);
    for (FileEntry* e = list.Head; e != nullptr && !keys.Escaped();) {
      keys.Poll();
      FileEntry* next = e->Next;
      const std::int64_t size = e->Size;
      if (e->Tagged) {
        if (EraseOneFile(m, frame, source, e->Name.View())) {
          UnlinkEntry(list, e);
          --list.TaggedCount;
          --list.FileCount;
          list.TaggedSize -= size;
          list.TotalSize -= size;
          ShowBatchList(pen, list, next);
        } else {
          ShowBatchList(pen, list, e);
        }
      }
      e = next;
    }
  }
  // The highlighted entry may be gone.
  HomeCursor(list);
}

void Run(Machine& m, const FrameState& frame, FileList& list, BatchKind kind, DirNode& source,
         const CopyDestination& destination, BatchStop& stop) {
  ShowBatchPrompt(PenOf(m, frame), BatchPromptForm::Standby, kind);
  m.con.Flush();  // a single file is copied without a poll that would show it
  if (kind == BatchKind::Erase)
    RunErase(m, frame, list, source);
  else
    RunMarking(m, frame, list, kind, source, destination, stop, true);
  EndCommand(m, frame);
}

}  // namespace

void RunBatch(Machine& m, FrameState& frame, TreeState& tree, FileList& list, BatchKind kind,
              const CopyDestination& destination) {
  const Pen pen = PenOf(m, frame);
  ListedDirectory source(frame, tree);
  CopyDestination target = destination;
  const bool directoryKey = OffersDirectoryKey(frame, kind, target);

  SetCursor(m.con, false);
  ShowBatchScreen(pen, frame, kind, list, source.Node(), &target);
  BatchStop stop;

  for (;;) {
    const PcKey k = ReadKeyCode(m);
    if (k.code == key::Esc) return;
    if (k.code == key::Return) break;
    if (k.code == 'd' && directoryKey) {
      if (BrowseDestination(m, frame, tree, target)) return;
      ShowBatchScreen(pen, frame, kind, list, source.Node(), &target);
    }
  }
  Run(m, frame, list, kind, source.Node(), target, stop);
}

void RunImmediateCopy(Machine& m, FrameState& frame, TreeState& tree, FileList& list,
                      const CopyDestination& destination) {
  ListedDirectory source(frame, tree);
  SetCursor(m.con, false);
  ShowBatchScreen(PenOf(m, frame), frame, BatchKind::ImmediateCopy, list, source.Node(), &destination);
  m.con.Flush();
  BatchStop stop;
  RunMarking(m, frame, list, BatchKind::ImmediateCopy, source.Node(), destination, stop, false);
  EndCommand(m, frame);
}

}  // namespace gp
