#pragma once

#include "ui/colors.h"

namespace gp {

// The start-up screen: rules on rows 3 and 24, the two banner rows on top,
// row 25 left empty for the scan's progress line.
void Banner(Pen pen);

}  // namespace gp
