#pragma once
// Scanning a drive, breadth-first, into a tree of DirNodes with archive
// counts.

#include <string>
#include <string_view>

#include "tree/tree_types.h"

namespace gp {

struct FrameState;
struct Machine;
struct TreeState;

inline constexpr int kMaxNameLength = 8;

// A node of `nodes` named after `name` (cut to 8 characters) whose Path is
// currentPath followed by name: provisional until its directory is scanned,
// which adds the backslash. Throws std::bad_alloc when memory runs out.
DirNode* NewDirNode(DirTree& nodes, std::string_view name, std::string_view currentPath);

// Links `child` into parent's children, ascending by Name; equal names go
// in front of the one already there.
void InsertChild(DirNode* parent, DirNode* child);

// Scans drive `drive` into `slot`, whose earlier tree is released first:
// every directory, at any depth and however many share a parent, with its
// archive count. The slot's Root is set before the scan starts. A scan that
// takes long shows a running count (scan_count.h). A scan that runs out of
// memory releases what it read and ends the program through FatalError (TreeTooBig).
void ScanTree(Machine& m, FrameState& frame, TreeState& tree, TreeSlot& slot, char drive);

}  // namespace gp
