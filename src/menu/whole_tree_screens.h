#pragma once
// The screen of main menu item 5, the back-up of the whole tree: the
// review before it starts, the progress while it runs and the summary at
// its end, all on one layout:
//
//   row 1       the title bar
//   rows 4, 5   From : the tree's root, To : the destination directory
//   rows 7-10   changed files, bytes, directories (and those unread)
//   row 12      the prompt, "Standby while Copying ...", or how it ended
//   rows 14-19  the file being copied and the running figures
//   rows 14-23  at the end: copied, failed, skipped, and the failures
//   row 25      the keys

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "ops/whole_tree_run.h"
#include "ops/whole_tree_walk.h"
#include "ui/colors.h"

namespace gp {

// The review: what would be copied, and "Press RETURN to start, ESC to quit".
void ShowWholeTreeReview(Pen pen, std::string_view source, std::string_view destination,
                         const ChangedTree& tree);

// The prompt row becomes the standby line; the figures rows are cleared.
void ShowWholeTreeStandby(Pen pen);

// The file under way and the figures; fileBytes: its bytes copied so far.
void ShowWholeTreeProgress(Pen pen, std::string_view path, const WholeTreeCounts& counts,
                           std::uint64_t fileBytes, std::chrono::steady_clock::duration elapsed);

// How it ended, the counts and as many failures as there is room for;
// "Press any key to continue" on row 25.
void ShowWholeTreeSummary(Pen pen, const WholeTreeResult& result);

// UTF-8 text as the screen's code page has it: what it cannot show, control
// characters and bytes of no valid sequence as "?", as every host name is
// shown (HostTextCells).
std::string ScreenText(std::string_view utf8);

}  // namespace gp
