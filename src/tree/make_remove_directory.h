#pragma once
// Creating and removing a subdirectory of the directory under the tree
// cursor: the disk is changed first, then one node of the tree is inserted or
// removed in place. The user works one level up: the child's name is typed,
// the cursor stays on the parent.

#include <string>
#include <string_view>

namespace gp {

struct FrameState;
struct Machine;
struct TreeState;
struct DirNode;

// The child's name from the 15-character edit field: its first 8
// characters, cut before the first blank, letters upper-cased. A trailing
// dot is dropped, as DOS reads "NAME." as NAME. Empty when the field is
// blank.
std::string DirectoryNameFromField(std::string_view field);

// Makes parent's subdirectory of the typed name and links its node among
// the parent's children by name; a child that needs a row of its own adds
// one to the view's RowCount. Any level, any number of siblings, any path
// length. Refused with a message, nothing changed on disk or in the tree:
// code 12 when there is no memory for its node, code 5 when the name is not
// a valid DOS name or the disk refuses. Returns whether the disk and the
// tree were changed.
[[nodiscard]] bool CreateDirectory(Machine& m, FrameState& frame, TreeState& tree, DirNode* parent,
                                   std::string_view field);

// Removes parent's subdirectory of the typed name and its node (lowering
// the view's RowCount when the parent had more than one child). A directory
// that still holds files is removed only after the Y/N question on rows 24
// and 25, its files erased first, read-only ones included. Refused with a
// message: code 13 for a name that is not a valid DOS name or not a
// directory, code 14 for one that holds a subdirectory (in the tree or on
// disk), code 6 when it still cannot be removed after its files were erased
// or is refused for anything but holding files (the directory and its node
// are kept). The default drive and its current
// directory are left as they were found. Returns whether the disk was
// changed.
[[nodiscard]] bool RemoveDirectory(Machine& m, FrameState& frame, TreeState& tree, DirNode* parent,
                                   std::string_view field);

// Keys c and r of the tree screen: the prompt, the name field, the
// operation, and the tree laid out and drawn again.
void TreeCreateDirectory(Machine& m, FrameState& frame, TreeState& tree);
void TreeRemoveDirectory(Machine& m, FrameState& frame, TreeState& tree);

}  // namespace gp
