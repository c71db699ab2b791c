#pragma once
// The host name of the directory under the tree cursor, in the rule of
// row 3 of the tree screen.

#include "tree/tree_types.h"
#include "ui/colors.h"

namespace gp {

// The right half of the rule (columns 41 to 80): where the node has a host
// name of its own (HostName), the name right-aligned in bright text with a
// blank on each side, cut with the mark before it would reach the middle of
// the row; the rest, and all of it for an 8.3 name or no node, the rule as
// the screen's frame draws it.
void DrawTreeHostName(Pen pen, const DirNode* node);

}  // namespace gp
