#pragma once
// What a terminal too small for the 80 x 25 screen shows instead of it. Pure.

#include <string>

namespace gp {

// True when a terminal of cols x rows cells holds the whole screen.
bool FitsScreen(int cols, int rows);

// The one-line request to enlarge a terminal of cols x rows: the longest of a
// few wordings, from the full sentence down to "80x25", that fits in `cols`
// columns; empty when not even that fits. Never a word cut short.
std::string EnlargeNotice(int cols, int rows);

}  // namespace gp
