#pragma once
// Item 3 of the main menu: a drive's total, used and available space, in a
// box over the menu.

namespace gp {

struct FrameState;
struct Machine;

// Asks for a drive letter inside the box; reports the drive's space and
// waits for ESC, or shows why the drive cannot be checked. Leaves the box
// on the screen and the cursor hidden; the menu clears rows 9 to 19.
// Checking a drive leaves its current directory at its root.
void SpaceOnDrive(Machine& m, FrameState& frame);

}  // namespace gp
