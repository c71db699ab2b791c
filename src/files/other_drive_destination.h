#pragma once
// Where a copy to another drive goes.

#include <string>

namespace gp {

struct Program;
struct DirNode;

// Drive letter, directory (at most 70 characters, ending in a backslash) and
// the directory's node in a loaded tree, or none.
struct OtherDriveTarget {
  char DriveLetter = ' ';
  std::string Directory;
  DirNode* Node = nullptr;
};

// When the slot that is not active holds drive `letter`, the directory at that
// slot's saved cursor; otherwise the drive's root without a node.
OtherDriveTarget OtherDriveDestination(Program& p, char letter);

}  // namespace gp
