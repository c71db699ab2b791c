#pragma once
// Picking the destination directory of a copy within the current drive on
// the active slot's tree, drawn and moved as on the tree screen but with a
// private cursor and view: the tree screen's TreeCursor and TreeView are
// never changed. Only ArchiveDirsOnly (F1) is shared, and a change made here
// stays in force.

namespace gp {

struct FrameState;
struct Machine;
struct TreeState;
struct CopyDestination;

// Starts on the directory of the list (the tree cursor's cell). RETURN on
// another directory makes it the destination: Directory becomes its Path
// (whole, whatever its length) and Node its node; RETURN on the starting directory does
// nothing, so a file is never copied onto itself. Returns true when the user
// gave up with ESC; `destination` is then unchanged. The caller redraws.
[[nodiscard]] bool BrowseDestination(Machine& m, FrameState& frame, TreeState& tree,
                                     CopyDestination& destination);

}  // namespace gp
