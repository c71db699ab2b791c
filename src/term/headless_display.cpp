/*
 * Copies each shown frame into a flat, row-by-row array that tests read back, until a release
 * freezes the copy.
 */
#include "term/headless_display.h"

namespace gp {

void HeadlessDisplay::Show(const Screen& screen) {
  if (released_) return;
  for (int row = 1; row <= Screen::kRows; ++row)
    for (int col = 1; col <= Screen::kCols; ++col)
      cells_[static_cast<std::size_t>((row - 1) * Screen::kCols + col - 1)] = screen.At(col, row);
  cursorCol_ = screen.CursorCol();
  cursorRow_ = screen.CursorRow();
  cursorVisible_ = screen.CursorVisible();
  ++shows_;
  // Runs last, so that the callback already sees this frame's cells, cursor and count.
  if (onShow) onShow();
}

const Cell& HeadlessDisplay::Shown(int col, int row) const {
  static const Cell kBlank{};
  if (col < 1 || col > Screen::kCols || row < 1 || row > Screen::kRows) return kBlank;
  return cells_[static_cast<std::size_t>((row - 1) * Screen::kCols + col - 1)];
}

}  // namespace gp
