#pragma once
// Drawing the tree window, the F1 title and the legend; shared by the tree
// screen and the destination browser.

#include "tree/tree_types.h"
#include "ui/colors.h"

namespace gp {

struct TreeState;

// Draws the window of `grid` that `cursor` looks at: grid rows TopOffset + 1
// to TopOffset + 19 on screen rows 4 to 22, levels Shift + 1 to Shift + 7 from
// screen column 1. Only those rows are looked at, whatever the tree's size.
// A row with directories on hidden levels to the left shows the mark in
// column 1. Draws over what is there; callers clear the window first.
// Leaves the hardware cursor shown.
void DrawTree(Pen pen, const TreeGrid& grid, const TreeCursor& cursor);

// Row 1: "Directory Tree" (full form only) and the F1 switch text from
// column 30; the hardware cursor goes back to tree.CursorTarget.
void DrawTreeTitle(Pen pen, const TreeState& tree, bool archiveOnly, bool fullForm);

// Rows 24 and 25: from column 1 with the tree commands (full form) or from
// column 19 ending in "ESC to abort" (short form, the destination browser).
// The hardware cursor goes back to tree.CursorTarget.
void DrawTreeLegend(Pen pen, const TreeState& tree, bool fullForm);

}  // namespace gp
