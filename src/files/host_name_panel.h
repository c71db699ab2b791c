#pragma once
// The highlighted file's host name on the directory screen, in the free rows
// of the left panel (12 to 20, columns 2 to 31) below the count boxes.

#include "files/file_list.h"
#include "ui/colors.h"

namespace gp {

inline constexpr int kNamePanelTop = 12;
inline constexpr int kNamePanelBottom = 20;

// Rows kNamePanelTop to lastRow of the panel for the list's Current: where
// its host name is not its DOS name, "Name:" in the heading role and the
// name below in bright text, 30 columns a row, cut with the mark at the end
// of row 20; otherwise (an 8.3 name, an empty list) blank in the normal
// role, as the frame leaves them. A dialog drawn over the lower rows draws
// the rows above it only.
void DrawHostNamePanel(Pen pen, const FileList& list, int lastRow = kNamePanelBottom);

}  // namespace gp
