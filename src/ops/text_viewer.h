#pragma once
// The text viewer: a file shown page by page, read-only, in a 21-row window
// between the path line and a key legend. The file is read once from its
// start, byte by byte, and drawn as it is read; RETURN at its end shows it
// again from the top. A file that proves not to be text (a run of more than
// 248 bytes without a line feed) is refused there.
//
// Everything goes into the cell screen, never a file byte to the terminal:
// control bytes are glyphs, except carriage return, backspace and the bell
// (at most one bell a page), and a line feed, which also returns to the
// first column (host text ends its lines with a line feed alone). A tab
// goes on to the next multiple of 8. A valid UTF-8 sequence is one cell, its
// code page 437 glyph or "?"; any other byte above 127 loses its eighth bit.
// A line is cut after 80 cells.

#include <string_view>

#include "files/directory_state.h"
#include "files/file_list.h"
#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/machine.h"

namespace gp {

struct FrameState;
struct Machine;

// Views `name` in `directory` (a path ending in a backslash) until the user
// leaves; the path line shows `hostName`, the file's host name where it is
// not `name`, after the path. A directory that lost its closing
// backslash is not opened, as a file that cannot be. The
// window is the whole screen again on every way out.
void ViewTextFile(Machine& m, const FrameState& frame, std::string_view directory,
                  std::string_view name, std::string_view hostName = {});

// V on the directory screen: the highlighted file in the viewer, then the
// directory screen again.
void CommandView(Machine& m, const FrameState& frame, TreeState& tree, const DirectoryState& dir,
                 FileList& list);

}  // namespace gp
