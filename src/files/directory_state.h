#pragma once
// The directory screen's part of the program-wide state, and the parts the
// screen works on: it runs nested inside the tree screen and shares its
// state (the tree cursor, the active slot, the current path).

#include <string>
#include <string_view>

#include "dos/dos_types.h"
#include "frame/frame_state.h"
#include "tree/tree_state.h"
#include "ui/colors.h"
#include "ui/machine.h"

namespace gp {

// The display filter: which files the directory screen loads, those with
// any of the chosen attributes, or every file with All. The attribute change
// holds its choice in the four attribute flags while it runs.
struct DisplayFilterFlags : AttributeFlags {
  bool All = false;
};

// The file pattern of a fresh start, and what a blank one becomes: "*.*" in
// a blank-padded 15-character field.
inline constexpr std::string_view kDefaultSearchSpec = "*.*            ";

struct DirectoryState {
  bool ArchiveFilesOnly = true;
  DisplayFilterFlags DisplayFilter{{.Arc = true}};  // ARC only
  std::string SearchSpec{kDefaultSearchSpec};
};

struct DirectoryParts {
  Machine& m;
  FrameState& frame;
  TreeState& tree;
  DirectoryState& dir;

  Pen pen() const { return PenOf(m, frame); }
};

}  // namespace gp
