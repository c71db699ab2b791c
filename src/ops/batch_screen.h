#pragma once
// The pieces of the batch screen: the title rows, the prompt line, the file
// column and the frame of double rules. The batches draw with them, and so
// does the attribute screen for its change-attribute batch.

#include <string_view>

#include "ops/batch_kind.h"
#include "ui/colors.h"

namespace gp {

struct FrameState;
struct FileList;
struct FileEntry;
struct CopyDestination;
struct DirNode;

// Forms of the prompt line (row 4).
enum class BatchPromptForm {
  ReviewWithDirectory,  // RETURN, D and ESC: a copy within the current drive
  Review,               // RETURN and ESC
  Standby,              // "Standby while ..." for the kind, once the run starts
};

// First row of the file column and the most names it shows (rows 6 to 23).
inline constexpr int kBatchListRow = 6;
inline constexpr int kBatchListColumn = 28;
inline constexpr int kBatchListRows = 18;

// Clears the screen in the normal role and draws the double rules of rows 3, 5, 24.
void ClearBatchScreen(Pen pen);

// The whole screen: title rows with the path of `directory` (the directory
// of the list) and, for the copy kinds, `destination` (ignored, and may be
// null, for the others), each with its directory's host name after it where
// that is not its DOS name; the label and the file column from the list's
// Head; "ESC to exit"; then the prompt the kind starts with: standby for
// ImmediateCopy, review with D for a copy to CurrentDrive, review otherwise.
void ShowBatchScreen(Pen pen, const FrameState& frame, BatchKind kind, const FileList& list,
                     const DirNode& directory, const CopyDestination* destination);

// Whether the review of this batch lets D choose another destination
// directory: only a copy within the current drive.
bool OffersDirectoryKey(const FrameState& frame, BatchKind kind, const CopyDestination& destination);

// Row 4, cleared first.
void ShowBatchPrompt(Pen pen, BatchPromptForm form, BatchKind kind);

// The file column: with NoneTagged the name of Current alone; otherwise the
// tagged entries from `from` on (untagged ones skipped), at most 18, and the
// rows below the last name cleared down to row 23. A name whose host name
// differs has it beside it, from column 42, cut with the mark at the row's end.
void ShowBatchList(Pen pen, const FileList& list, const FileEntry* from);

}  // namespace gp
