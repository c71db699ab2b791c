#pragma once
// The movement commands of the tree screen and their window rules. The
// destination browser applies the same table to its private cursor.

#include <optional>

#include "term/key_source.h"
#include "tree/tree_types.h"
#include "ui/colors.h"

namespace gp {

struct TreeState;

enum class TreeMove { Next, Previous, PageDown, PageUp, First, Last };

// The movement a key gives on both screens: the arrows, PgUp/PgDn,
// Home/End and their WordStar controls. Matched by code whatever the
// extended flag, so a screen's own keys must use other codes.
std::optional<TreeMove> MovementFor(PcKey key);

// Moves `cursor` by one movement command (honouring ArchiveDirsOnly) in
// `grid`, whose used rows view.RowCount gives, and keeps the window in
// step: when TopOffset or the levels hidden to the left change, rows 4 to
// 22 are cleared and the window is drawn again. view.ScreenColumn and
// ScreenRow follow the cursor; the previous position is left to the caller.
// Returns whether the cursor moved.
bool MoveTreeCursor(Pen pen, const TreeState& tree, TreeMove move, const TreeGrid& grid,
                    TreeCursor& cursor, TreeView& view);

}  // namespace gp
