#include "tree/tree_scan.h"

#include <new>
#include <string>
#include <utility>

#include "dos/dos_names.h"
#include "dos/file_service.h"
#include "dos/quiet_calls.h"
#include "frame/errors.h"
#include "frame/frame_state.h"
#include "term/screen.h"
#include "tree/tree_state.h"
#include "ui/colors.h"
#include "ui/machine.h"

namespace gp {

namespace {

// The root is searched without hidden and system entries; every other
// directory with all of them (attr::AllEntries).
constexpr std::uint8_t kRootMask = attr::Directory | attr::Archive;
constexpr int kMaxRows = 200;

std::string Cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

void ShowProgressLine(Pen pen) {
  pen.con.GotoXY(1, 25);
  SetColor(pen, ColorRole::LegendText);
  pen.con.Write(std::string(31, ' '));
  pen.con.Write("Standby While");
  SetColor(pen, ColorRole::LegendBlink);
  pen.con.Write(" Loading");
  SetColor(pen, ColorRole::LegendText);
  pen.con.ClrEol();
}

// Whether the scan reads the subdirectory at `path` (no trailing backslash).
// A longer path than a queued one holds would be cut, and a cut path names
// another directory: the parent itself once the name is gone, which the scan
// would then read again without end. A link to a directory is shown as one,
// but its entries are read where they lie: followed, it would count them
// twice, and a link to an ancestor would lead round and round.
bool ReadsSubdirectory(FileService& fs, DirNode* child, const std::string& path) {
  if (path.size() > static_cast<std::size_t>(kMaxPathLength)) {
    // What it holds is unknown, changed files included.
    child->Unread = true;
    return false;
  }
  EntryKind kind = EntryKind::None;
  // One that cannot be looked at is searched all the same; that search
  // tells what became of it.
  const bool known = quiet::GetEntryKind(fs, path, kind);
  if (!known || kind != EntryKind::Link) return true;
  // Its path is whole, as a scanned directory's is.
  child->Path = path + "\\";
  return false;
}

}  // namespace

void InsertChild(DirNode* parent, DirNode* child) {
  DirNode** link = &parent->FirstChild;
  while (*link != nullptr && (*link)->Name < child->Name) link = &(*link)->NextSibling;
  child->NextSibling = *link;
  *link = child;
}

bool ScanQueue::Enqueue(Screen& con, DirNode* node, std::string path) {
  int next = (tail_ + 1) % kSlots;
  if (next == head_) {
    con.WriteLn("queue overflow");
    return false;
  }
  tail_ = next;
  slots_[tail_] = Item{node, std::move(path)};
  return true;
}

bool ScanQueue::Dequeue(Screen& con, Item& out) {
  if (head_ == tail_) {
    con.WriteLn("queue underflow");
    return false;
  }
  head_ = (head_ + 1) % kSlots;
  out = std::move(slots_[head_]);
  return true;
}

DirNode* NewDirNode(Machine& m, const FrameState& frame, std::string_view name,
                    std::string_view currentPath) {
  try {
    auto* node = new DirNode;
    node->Name = Cut(std::string(name), kMaxNameLength);
    node->Path = Cut(std::string(currentPath) + std::string(name), kMaxPathLength);
    return node;
  } catch (const std::bad_alloc&) {
    HeapExhausted(m, frame);
  }
}

void ScanTree(Machine& m, FrameState& frame, TreeState& tree, DirNode*& root, char drive) {
  const Pen pen = PenOf(m, frame);
  ScanQueue queue;
  std::string path(1, drive);
  path += ":\\";
  root = NewDirNode(m, frame, std::string(1, drive) + ":(ROOT)", "");
  DirNode* scanned = root;
  std::string current = path;
  int rows = 1;

  FindState search;
  DirEntry entry;
  bool found = m.fs.FindFirstMarks(current + "*.*", kRootMask, search, entry);
  if (!found) {
    // An empty root ends its search at once; a root that cannot be read
    // leaves nothing to show.
    int error = m.fs.IoErrorCode();
    if (error != doserr::FileNotFound && error != doserr::NoMoreFiles && error != doserr::None) {
      UnrecoverableIoError(m, "reading " + current);
    }
  }

  if (tree.ShowScanProgress) ShowProgressLine(pen);
  SetColor(pen, ColorRole::Normal);
  if (tree.SlotSelector == 1) {
    m.con.Window(4, 5, 80, 23);
    m.con.GotoXY(1, 1);
  }
  SetColor(pen, ColorRole::SecondaryText);

  for (;;) {
    bool firstChild = true;
    while (found) {
      // A link shows its target's mark, which the target's own directory
      // counts.
      if ((entry.attr & attr::Archive) && !entry.link) ++scanned->ArchiveCount;
      if ((entry.attr & attr::Directory) && entry.name != "." && entry.name != "..") {
        if (tree.ShowScanProgress) m.con.WriteLn(current + entry.name);
        DirNode* child = NewDirNode(m, frame, entry.name, current);
        child->HostName = HostNameBeside(entry.name, entry.hostName);
        std::string childPath = current + entry.name;
        // A full ring has said so on the screen; the directory stays in the
        // tree, unscanned.
        if (ReadsSubdirectory(m.fs, child, childPath))
          (void)queue.Enqueue(m.con, child, std::move(childPath));
        if (firstChild) {
          scanned->FirstChild = child;
          firstChild = false;
        } else {
          ++rows;
          InsertChild(scanned, child);
          if (rows > kMaxRows) FatalError(m, frame, FatalCause::TreeTooBig);
        }
      }
      // The end of the search; a directory that stops listing part way
      // keeps what it listed.
      found = quiet::FindNext(m.fs, search, entry);
    }
    scanned->Path = current;

    if (queue.Empty()) break;
    ScanQueue::Item item;
    if (!queue.Dequeue(m.con, item)) break;
    scanned = item.Node;
    search = FindState{};
    found = m.fs.FindFirstMarks(item.Path + "\\*.*", attr::AllEntries, search, entry);
    // Even an empty subdirectory lists "." and "..", so a search that finds
    // nothing failed. A directory the host refused to list may hold changed
    // files all the same; one removed since its parent was read holds none.
    if (!found && m.fs.IoErrorCode() == doserr::AccessDenied) scanned->Unread = true;
    current = item.Path + "\\";
  }

  if (tree.SlotSelector == 1) m.con.Window(1, 1, 80, 25);
  tree.ShowScanProgress = false;
}

}  // namespace gp
