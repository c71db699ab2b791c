#pragma once
// Drawing the tree window, the F1 title and the legend; shared by the tree
// screen and the destination browser.

#include "tree/tree_types.h"
#include "ui/colors.h"

namespace gp {

struct TreeState;

// Draws grid rows first..last of the tree on screen rows (row + 3 - topOffset),
// at most 19 of them, using the live ColumnLastRow for the vertical lines.
// Draws over what is there; callers clear the window first. Leaves the
// hardware cursor shown.
void DrawTree(Pen pen, const TreeState& tree, DirNode* root, int first, int last, int topOffset);

// Row 1: "Directory Tree" (full form only) and the F1 switch text from
// column 30; the hardware cursor goes back to tree.CursorTarget.
void DrawTreeTitle(Pen pen, const TreeState& tree, bool archiveOnly, bool fullForm);

// Rows 24 and 25: from column 1 with the tree commands (full form) or from
// column 19 ending in "ESC to abort" (short form, the destination browser).
// The hardware cursor goes back to tree.CursorTarget.
void DrawTreeLegend(Pen pen, const TreeState& tree, bool fullForm);

}  // namespace gp
