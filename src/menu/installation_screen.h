#pragma once
// Item 4 of the main menu: the three installation switches of the settings
// (colour or monochrome, immediate or confirmed floppy copies, the screen
// the program starts in), chosen with the arrow keys and flipped with the
// Space Bar, in a box over the menu.

namespace gp {

struct FrameState;
struct Machine;

// Runs until ESC, then selects the text mode CrtColor asks for (which
// clears the screen), whether it changed or not, and hides the cursor. The
// switches change in the settings at once; the file gets them at the end of
// the program.
void InstallationScreen(Machine& m, FrameState& frame);

}  // namespace gp
