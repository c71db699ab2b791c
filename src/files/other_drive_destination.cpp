/*
 * Finds where a copy lands from the inactive slot's saved tree cursor.
 */
#include "files/other_drive_destination.h"

#include "frame/program.h"
#include "tree/cursor_path.h"
#include "tree/drives.h"

namespace gp {

CopyDestination OtherDriveDestination(Program& p, char letter) {
  CopyDestination target;
  target.DriveLetter = letter;
  TreeSlot& other = p.OtherSlot();
  DirNode* node = other.DriveLetter == letter ? NodeAt(other.Grid, other.Saved.Cursor) : nullptr;
  if (node != nullptr) {
    target.Directory = node->Path;
    target.Node = node;
  } else {
    // Also reached when the drive matches but NodeAt finds no node, so Directory is filled on both
    // branches.
    target.Directory = RootOf(letter);
  }
  if (target.Directory.size() > kCopyDirectoryLimit) target.Directory.resize(kCopyDirectoryLimit);
  return target;
}

}  // namespace gp
