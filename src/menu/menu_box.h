#pragma once
// The box that the space report and the installation screen draw over the
// main menu: columns 13 to 69, rows 9 to 19, its title in the top edge and a
// rule under row 10.

#include <string_view>

#include "ui/colors.h"

namespace gp {

// The top edge holds 20 double lines, the title, and the lines that fill
// the edge to column 68. The box ends in the box colour.
void DrawMenuBox(Pen pen, std::string_view title);

}  // namespace gp
