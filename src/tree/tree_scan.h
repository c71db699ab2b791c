#pragma once
// Scanning a drive, breadth-first, into a tree of DirNodes with archive
// counts.

#include <array>
#include <string>
#include <string_view>

#include "tree/tree_types.h"

namespace gp {

struct FrameState;
struct Machine;
struct TreeState;
class Screen;

inline constexpr int kMaxNameLength = 8;
inline constexpr int kMaxPathLength = 80;

// The directories waiting to be scanned: a ring of 200 slots, empty when head
// equals tail, so at most 199 wait at once. The nodes are not owned.
class ScanQueue {
 public:
  static constexpr int kSlots = 200;
  struct Item {
    DirNode* Node = nullptr;
    std::string Path;  // without trailing backslash
  };

  void Clear() { head_ = tail_ = 0; }
  bool Empty() const { return head_ == tail_; }
  // A full ring writes "queue overflow" as a line at the cursor and drops
  // the item; returns whether it was kept.
  [[nodiscard]] bool Enqueue(Screen& con, DirNode* node, std::string path);
  // An empty ring writes "queue underflow" as a line and returns false.
  [[nodiscard]] bool Dequeue(Screen& con, Item& out);

 private:
  std::array<Item, kSlots> slots_{};
  int head_ = 0;
  int tail_ = 0;
};

// A node named after `name` (cut to 8 characters) whose Path is currentPath
// followed by name (cut to 80): provisional until its directory is scanned.
// An exhausted heap ends the program through HeapExhausted.
DirNode* NewDirNode(Machine& m, const FrameState& frame, std::string_view name,
                    std::string_view currentPath);

// Links `child` into parent's children, ascending by Name; equal names go
// in front of the one already there.
void InsertChild(DirNode* parent, DirNode* child);

// Scans drive `drive` into a new tree. The root is stored into `root` before
// the scan starts, so the caller owns whatever was built even when the scan
// ends the program (TreeTooBig past 200 rows, heap exhaustion).
void ScanTree(Machine& m, FrameState& frame, TreeState& tree, DirNode*& root, char drive);

}  // namespace gp
