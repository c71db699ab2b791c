#pragma once
// Where a copy to another drive goes.

#include "ops/copy_engine.h"

namespace gp {

struct TreeState;

// When the slot that is not active holds drive `letter`, the directory at that
// slot's saved cursor and its node; otherwise the drive's root without a node.
CopyDestination OtherDriveDestination(TreeState& tree, char letter);

}  // namespace gp
