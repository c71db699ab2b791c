/*
 * Tests a terminal's size against the screen's and words the request to enlarge it, chosen by
 * width alone.
 */
#include "term/terminal_size.h"

#include <array>

#include "term/screen.h"

namespace gp {

bool FitsScreen(int cols, int rows) { return cols >= Screen::kCols && rows >= Screen::kRows; }

std::string EnlargeNotice(int cols, int rows) {
  const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
  // Longest first, since the loop returns the first that fits: 35 columns pass over the
  // 39-character second wording for the 32-character third.
  const std::array<std::string, 6> wordings = {
      "Please enlarge the terminal to 80 x 25 (it is " + size + ").",
      "Please enlarge the terminal to 80 x 25.",
      "Enlarge the terminal to 80 x 25.",
      "Enlarge to 80 x 25.",
      "Need 80 x 25",
      "80x25",
  };
  for (const std::string& text : wordings)
    if (static_cast<int>(text.size()) <= cols) return text;
  return {};
}

}  // namespace gp
