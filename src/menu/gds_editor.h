#pragma once
// Item 1 of the main menu: the seven clutter-file patterns that F6 / X
// purges by, edited in place in the settings as fixed 15-character fields. Nothing is saved here; the
// settings reach the file at the end of the program.

namespace gp {

struct FrameState;
struct Machine;

// Draws the editor, shows the cursor and edits until ESC or F10; leaves the
// cursor hidden. The caller redraws its own screen.
void EditGlobalDeleteSpec(Machine& m, FrameState& frame);

}  // namespace gp
