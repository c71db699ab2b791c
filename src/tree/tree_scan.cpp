#include "tree/tree_scan.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "dos/file_service.h"
#include "dos/tree_walk.h"
#include "frame/errors.h"
#include "frame/frame_state.h"
#include "term/screen.h"
#include "tree/scan_count.h"
#include "tree/tree_state.h"
#include "ui/colors.h"
#include "ui/machine.h"

namespace gp {

namespace {

// The root is searched without hidden and system entries; every other
// directory with all of them (attr::AllEntries).
constexpr std::uint8_t kRootMask = attr::Directory | attr::Archive;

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

// Whether the scan reads the subdirectory `entry` of its listing, whose
// node `child` has its provisional path (no trailing backslash). A link to a
// directory is shown as one, but its entries are read where they lie:
// followed, it would count them twice, and a link to an ancestor would lead
// round and round. The listing already tells a link, so no directory costs
// a look of its own. (The walk reads the same ones: tree_walk.h.)
bool ReadsSubdirectory(const TreeWalkEntry& entry, DirNode* child) {
  if (!entry.link) return true;
  // Its path is whole, as a scanned directory's is.
  child->Path += '\\';
  return false;
}

// Links the subdirectories of one directory, found in `found` order, in
// name order: sorted once rather than each inserted by a walk along the
// list, which for a directory of many thousands would cost their square.
// Of equal names the one found later goes first, as InsertChild puts it.
void LinkChildren(DirNode* parent, std::vector<DirNode*>& found) {
  std::reverse(found.begin(), found.end());
  std::stable_sort(found.begin(), found.end(),
                   [](const DirNode* a, const DirNode* b) { return a->Name < b->Name; });
  DirNode** link = &parent->FirstChild;
  for (DirNode* child : found) {
    *link = child;
    link = &child->NextSibling;
  }
  *link = nullptr;
}

class Scan {
 public:
  Scan(Machine& m, TreeState& tree, TreeSlot& slot, const Pen& pen)
      : m_(m), tree_(tree), slot_(slot), count_(pen, tree.ShowScanProgress, tree.SlotSelector == 1) {}

  // Builds `scanned` from its listing, queueing its subdirectories.
  void List(DirNode* scanned, const std::string& current, const TreeWalkListing& listing) {
    children_.clear();
    scanned->ArchiveCount += static_cast<std::int32_t>(listing.archived);
    for (const TreeWalkEntry& sub : listing.subdirectories) Subdirectory(current, sub);
    scanned->Path = current;
    LinkChildren(scanned, children_);
    count_.AddDirectory();
    count_.AddFiles(listing.files);
    count_.Tick();
  }

  // The next directory to read, breadth-first; null when all are read.
  DirNode* Next() {
    if (queue_.empty()) return nullptr;
    DirNode* next = queue_.front();
    queue_.pop_front();
    return next;
  }

 private:
  void Subdirectory(const std::string& current, const TreeWalkEntry& entry) {
    if (tree_.ShowScanProgress) m_.con.WriteLn(current + entry.name);
    DirNode* child = NewDirNode(slot_.Nodes, entry.name, current);
    child->HostName = HostNameBeside(entry.name, entry.hostName);
    children_.push_back(child);
    if (ReadsSubdirectory(entry, child)) queue_.push_back(child);
  }

  Machine& m_;
  TreeState& tree_;
  TreeSlot& slot_;
  ScanCount count_;
  std::deque<DirNode*> queue_;
  std::vector<DirNode*> children_;
};

void ScanInto(Machine& m, const Pen& pen, TreeState& tree, TreeSlot& slot, char drive) {
  std::string current(1, drive);
  current += ":\\";
  slot.Root = NewDirNode(slot.Nodes, std::string(1, drive) + ":(ROOT)", "");

  const std::unique_ptr<TreeWalk> walk = m.fs.WalkTree(current, kRootMask);
  TreeWalkListing listing;
  if (!walk->Next(listing) || !listing.found) {
    // An empty root ends its search at once; a root that cannot be read
    // leaves nothing to show.
    DosError error = m.fs.IoErrorCode();
    if (error != DosError::FileNotFound && error != DosError::NoMoreFiles && error != DosError::None) {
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

  Scan scan(m, tree, slot, pen);
  DirNode* scanned = slot.Root;
  for (;;) {
    scan.List(scanned, current, listing);
    scanned = scan.Next();
    if (scanned == nullptr || !walk->Next(listing)) break;
    // A directory the host refused to list may hold changed files all the
    // same; one removed since its parent was read holds none.
    if (!listing.found && listing.refused) scanned->Unread = true;
    current = scanned->Path + "\\";
  }

  if (tree.SlotSelector == 1) m.con.Window(1, 1, 80, 25);
}

}  // namespace

void InsertChild(DirNode* parent, DirNode* child) {
  DirNode** link = &parent->FirstChild;
  while (*link != nullptr && (*link)->Name < child->Name) link = &(*link)->NextSibling;
  child->NextSibling = *link;
  *link = child;
}

DirNode* NewDirNode(DirTree& nodes, std::string_view name, std::string_view currentPath) {
  DirNode* node = nodes.NewNode();
  node->Name = std::string(name.substr(0, kMaxNameLength));
  node->Path.reserve(currentPath.size() + name.size() + 1);
  node->Path.append(currentPath).append(name);
  return node;
}

void ScanTree(Machine& m, FrameState& frame, TreeState& tree, TreeSlot& slot, char drive) {
  slot.Root = nullptr;
  slot.Grid.Clear();
  slot.Nodes.Clear();
  try {
    ScanInto(m, PenOf(m, frame), tree, slot, drive);
  } catch (const std::bad_alloc&) {
    // What was read goes, so that the message and the orderly end have the
    // memory they need.
    slot.Root = nullptr;
    slot.Nodes.Clear();
    m.con.Window(1, 1, 80, 25);
    FatalError(m, frame, FatalCause::TreeTooBig);
  }
  tree.ShowScanProgress = false;
}

}  // namespace gp
