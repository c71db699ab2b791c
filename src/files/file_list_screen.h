#pragma once
// Drawing the directory screen: the frame with the two count boxes and the
// four list columns, the 16 list rows, the counts, the legend and the Archive
// Only word. Stateless: everything is drawn from the FileList and the switches.

#include "files/file_list.h"
#include "files/file_row_cells.h"
#include "ui/colors.h"

namespace gp {

struct DirectoryState;
struct FrameState;

// The tag and done marks stand in the first column of the name cell.
inline constexpr int kMarkColumn = kNameCell.Column;

void DrawFileFrame(Pen pen);
// Rows 5-20 from `top` on, the highlight bar on screen row `row`.
void DrawFileRows(Pen pen, const FileEntry* top, int row);
// The rows from the list's Top with the bar on its CurRow.
void DrawRows(Pen pen, const FileList& list);
void DrawFileCounts(Pen pen, const FileList& list);
// Rows 22-25; leaves the cursor on the mark column of the highlight row.
void DrawFileLegend(Pen pen, const FileList& list);
void DrawArchiveOnlyState(Pen pen, bool on);
// The list separators of rows 12-17, after the message box was cleared.
void RedrawListColumns(Pen pen);
void RedrawDirectoryScreen(Pen pen, const FrameState& frame, const DirectoryState& dir,
                           const FileList& list);

}  // namespace gp
