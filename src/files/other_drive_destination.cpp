#include "files/other_drive_destination.h"

#include "frame/program.h"

namespace gp {

CopyDestination OtherDriveDestination(Program& p, char letter) {
  CopyDestination target;
  target.DriveLetter = letter;
  TreeSlot& other = p.OtherSlot();
  const TreeCursor& c = other.Saved.Cursor;
  DirNode* node = nullptr;
  if (other.DriveLetter == letter && c.Row >= 1 && c.Row <= kGridRows && c.Column >= 1 &&
      c.Column <= kGridColumns)
    node = other.Grid[c.Row - 1][c.Column - 1].Node;
  if (node != nullptr) {
    target.Directory = node->Path;
    target.Node = node;
  } else {
    target.Directory = std::string(1, letter) + ":\\";
  }
  if (target.Directory.size() > kCopyDirectoryLimit) target.Directory.resize(kCopyDirectoryLimit);
  return target;
}

}  // namespace gp
