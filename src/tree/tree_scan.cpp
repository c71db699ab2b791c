#include "tree/tree_scan.h"

#include <new>

#include "frame/errors.h"
#include "frame/program.h"
#include "platform/file_service.h"
#include "platform/screen.h"
#include "ui/colors.h"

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

void ShowProgressLine(Program& p) {
  p.con.GotoXY(1, 25);
  SetColor(p, ColorRole::LegendText);
  p.con.Write(std::string(31, ' '));
  p.con.Write("Standby While");
  SetColor(p, ColorRole::LegendBlink);
  p.con.Write(" Loading");
  SetColor(p, ColorRole::LegendText);
  p.con.ClrEol();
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

DirNode* NewDirNode(Program& p, std::string_view name, std::string_view currentPath) {
  try {
    auto* node = new DirNode;
    node->Name = Cut(std::string(name), kMaxNameLength);
    node->Path = Cut(std::string(currentPath) + std::string(name), kMaxPathLength);
    return node;
  } catch (const std::bad_alloc&) {
    HeapExhausted(p);
  }
}

void ScanTree(Program& p, DirNode*& root, char drive) {
  ScanQueue queue;
  std::string path(1, drive);
  path += ":\\";
  root = NewDirNode(p, std::string(1, drive) + ":(ROOT)", "");
  DirNode* scanned = root;
  std::string current = path;
  int rows = 1;

  FindState search;
  DirEntry entry;
  bool found = p.fs.FindFirst(current + "*.*", kRootMask, search, entry);
  if (!found) {
    // An empty root ends its search at once; a root that cannot be read
    // leaves nothing to show.
    int error = p.fs.IoErrorCode();
    if (error != doserr::FileNotFound && error != doserr::NoMoreFiles && error != doserr::None) {
      UnrecoverableIoError(p, "reading " + current);
    }
  }

  if (p.ShowScanProgress) ShowProgressLine(p);
  SetColor(p, ColorRole::Normal);
  if (p.SlotSelector == 1) {
    p.con.Window(4, 5, 80, 23);
    p.con.GotoXY(1, 1);
  }
  SetColor(p, ColorRole::SecondaryText);

  for (;;) {
    bool firstChild = true;
    while (found) {
      if (entry.attr & attr::Archive) ++scanned->ArchiveCount;
      if ((entry.attr & attr::Directory) && entry.name != "." && entry.name != "..") {
        if (p.ShowScanProgress) p.con.WriteLn(current + entry.name);
        DirNode* child = NewDirNode(p, entry.name, current);
        queue.Enqueue(p.con, child, Cut(current + entry.name, kMaxPathLength));
        if (firstChild) {
          scanned->FirstChild = child;
          firstChild = false;
        } else {
          ++rows;
          InsertChild(scanned, child);
          if (rows > kMaxRows) FatalError(p, 1);
        }
      }
      found = p.fs.FindNext(search, entry);
    }
    p.fs.IoErrorCode();  // the end of a search
    scanned->Path = current;

    if (queue.Empty()) break;
    ScanQueue::Item item;
    if (!queue.Dequeue(p.con, item)) break;
    scanned = item.Node;
    search = FindState{};
    found = p.fs.FindFirst(item.Path + "\\*.*", attr::AllEntries, search, entry);
    // Even an empty subdirectory lists "." and "..", so a search that finds
    // nothing failed. A directory the host refused to list may hold changed
    // files all the same; one removed since its parent was read holds none.
    if (!found && p.fs.IoErrorCode() == doserr::AccessDenied) scanned->Unread = true;
    current = item.Path + "\\";
  }

  if (p.SlotSelector == 1) p.con.Window(1, 1, 80, 25);
  p.ShowScanProgress = false;
}

}  // namespace gp
