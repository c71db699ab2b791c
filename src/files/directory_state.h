#pragma once
// The directory screen's part of the program-wide state. The screen runs
// nested inside the tree screen and shares the tree's and the frame's
// parts (the tree cursor, the active slot, the current path).

#include <string>
#include <string_view>

#include "dos/dos_types.h"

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

}  // namespace gp
