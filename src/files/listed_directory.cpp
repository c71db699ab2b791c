#include "files/listed_directory.h"

#include "frame/frame_state.h"
#include "tree/cursor_path.h"

namespace gp {

ListedDirectory::ListedDirectory(const FrameState& frame, TreeState& tree)
    : node_(NodeUnderCursor(tree)) {
  // Pointing at the object's own member keeps Node() and Path() valid without a tree.
  if (node_ == nullptr) {
    fallback_.Path = frame.CurrentPath;
    node_ = &fallback_;
  }
}

}  // namespace gp
