/*
 * The slot's cursor is looked up only once the letter matches, and a cursor that has no node falls
 * back to the root just as another drive does.
 */
#include "ops/other_drive_destination.h"

#include "tree/cursor_path.h"
#include "tree/drives.h"
#include "tree/tree_state.h"

namespace gp {

CopyDestination OtherDriveDestination(TreeState& tree, char letter) {
  CopyDestination target;
  target.DriveLetter = letter;
  TreeSlot& other = tree.OtherSlot();
  DirNode* node = other.DriveLetter == letter ? NodeAt(other.Grid, other.Saved.Cursor) : nullptr;
  if (node != nullptr) {
    target.Directory = node->Path;
    target.Node = node;
  } else {
    target.Directory = RootOf(letter);
  }
  return target;
}

}  // namespace gp
