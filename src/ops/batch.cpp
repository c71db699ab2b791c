#include "ops/batch.h"

#include "files/file_list.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "ops/batch_screen.h"
#include "ops/destination_browser.h"
#include "tree/cursor_path.h"
#include "tree/tree_types.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {

namespace {

// The keyboard as the run loops see it. An ESC seen by any poll stops the
// run at the next file boundary: a later poll that finds no key must not
// make it forgotten. Other keys are read and dropped.
class EscapePoll {
 public:
  explicit EscapePoll(Program& p) : p_(p) {}
  void Poll() {
    if (PollEscape(p_) == static_cast<char>(key::Esc)) escaped_ = true;
  }
  bool Escaped() const { return escaped_; }

 private:
  Program& p_;
  bool escaped_ = false;
};

// The directory of the list. Without a node under the tree cursor (no tree
// is loaded) the batch works in CurrentPath and no count is kept.
struct SourceDirectory {
  explicit SourceDirectory(Program& p) : node(NodeUnderCursor(p)) {
    if (node == nullptr) {
      fallback.Path = p.CurrentPath;
      node = &fallback;
    }
  }
  DirNode fallback;
  DirNode* node;
};

// One file of a copy or archive-clear run; true when the disk changed.
bool RunOne(Program& p, BatchKind kind, DirNode& source, const FileEntry& entry,
            const CopyDestination& destination, BatchStop& stop, CopyLedger& ledger) {
  if (!IsCopy(kind)) return ClearArchiveBit(p, source, entry.Name.View());
  const bool copied = CopyOneFile(p, source, entry.Name.View(), destination, stop, ledger);
  SettleCopiesIfDue(p, ledger);
  return copied;
}

void RunMarkingFiles(Program& p, FileList& list, BatchKind kind, DirNode& source,
                     const CopyDestination& destination, BatchStop& stop, bool pollAfterStep,
                     CopyLedger& ledger) {
  if (list.NoneTagged) {
    if (list.Current != nullptr && RunOne(p, kind, source, *list.Current, destination, stop, ledger))
      list.Current->Done = true;
    return;
  }
  EscapePoll keys(p);
  int stillToDo = list.TaggedCount;
  for (FileEntry* e = list.Head; e != nullptr && stillToDo > 0 && !keys.Escaped();) {
    keys.Poll();
    if (e->Tagged) {
      if (RunOne(p, kind, source, *e, destination, stop, ledger)) {
        e->Done = true;
        SetTag(list, *e, false);
      }
      --stillToDo;
      ShowBatchList(p, list, e);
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
void RunMarking(Program& p, FileList& list, BatchKind kind, DirNode& source,
                const CopyDestination& destination, BatchStop& stop, bool pollAfterStep) {
  CopyLedger ledger;
  RunMarkingFiles(p, list, kind, source, destination, stop, pollAfterStep, ledger);
  if (IsCopy(kind)) SettleCopies(p, ledger);
}

void RunErase(Program& p, FileList& list, DirNode& source) {
  if (list.NoneTagged && !list.GdsMode) {
    FileEntry* e = list.Current;
    if (e != nullptr && EraseOneFile(p, source, e->Name.View())) {
      const std::int64_t size = e->Size;
      UnlinkEntry(list, e);
      --list.FileCount;
      list.TotalSize -= size;
    }
  } else {
    EscapePoll keys(p);
    for (FileEntry* e = list.Head; e != nullptr && !keys.Escaped();) {
      keys.Poll();
      FileEntry* next = e->Next;
      const std::int64_t size = e->Size;
      if (e->Tagged) {
        if (EraseOneFile(p, source, e->Name.View())) {
          UnlinkEntry(list, e);
          --list.TaggedCount;
          --list.FileCount;
          list.TaggedSize -= size;
          list.TotalSize -= size;
          ShowBatchList(p, list, next);
        } else {
          ShowBatchList(p, list, e);
        }
      }
      e = next;
    }
  }
  // The highlighted entry may be gone.
  HomeCursor(list);
}

void Run(Program& p, FileList& list, BatchKind kind, DirNode& source,
         const CopyDestination& destination, BatchStop& stop) {
  ShowBatchPrompt(p, BatchPromptForm::Standby, kind);
  if (kind == BatchKind::Erase)
    RunErase(p, list, source);
  else
    RunMarking(p, list, kind, source, destination, stop, true);
  EndCommand(p);
}

}  // namespace

void RunBatch(Program& p, FileList& list, BatchKind kind, const CopyDestination& destination) {
  SourceDirectory source(p);
  CopyDestination target = destination;
  const bool directoryKey = OffersDirectoryKey(p, kind, target);

  SetCursor(p, false);
  ShowBatchScreen(p, kind, list, source.node->Path, &target);
  BatchStop stop;

  for (;;) {
    const PcKey k = ReadKeyCode(p);
    if (k.code == key::Esc) return;
    if (k.code == key::Return) break;
    if (k.code == 'd' && directoryKey) {
      if (BrowseDestination(p, target)) return;
      ShowBatchScreen(p, kind, list, source.node->Path, &target);
    }
  }
  Run(p, list, kind, *source.node, target, stop);
}

void RunImmediateCopy(Program& p, FileList& list, const CopyDestination& destination) {
  SourceDirectory source(p);
  SetCursor(p, false);
  ShowBatchScreen(p, BatchKind::ImmediateCopy, list, source.node->Path, &destination);
  BatchStop stop;
  RunMarking(p, list, BatchKind::ImmediateCopy, *source.node, destination, stop, false);
  EndCommand(p);
}

}  // namespace gp
