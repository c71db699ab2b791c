#pragma once
// The directory the file list shows, as the commands that act on its files
// need it.

#include "tree/tree_types.h"

namespace gp {

struct FrameState;
struct TreeState;

// The node under the tree cursor in the active grid: its Path names the
// directory of the list, and its ArchiveCount follows the changes made to
// the files. Without one (no tree loaded) a stand-in named CurrentPath,
// whose count goes nowhere. Not copied: it may point into itself.
class ListedDirectory {
 public:
  ListedDirectory(const FrameState& frame, TreeState& tree);
  ListedDirectory(const ListedDirectory&) = delete;
  ListedDirectory& operator=(const ListedDirectory&) = delete;

  DirNode& Node() { return *node_; }
  const std::string& Path() const { return node_->Path; }

 private:
  DirNode fallback_;
  DirNode* node_;
};

}  // namespace gp
