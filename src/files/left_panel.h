#pragma once
// The free lower part of the directory screen's left panel (rows 14 to 20),
// where its dialogs are drawn.

#include <string_view>

#include "ui/colors.h"

namespace gp {

// The panel of a one-field dialog (F7, F8): the title bar on row 14, the
// input box from row 15, and `prompt` on row 16 from `column` in the
// heading role; the hardware cursor shown for the edit.
void DrawEditPanel(Pen pen, std::string_view title, int column, std::string_view prompt);

// How every dialog of the panel ends: rows 14 to 20 cleared in the normal
// role, the hardware cursor hidden.
void CloseLeftPanel(Pen pen);

}  // namespace gp
