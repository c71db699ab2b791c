#pragma once
// A display without a terminal, for tests: it keeps a copy of what was last
// shown and the bells that were rung.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "term/display.h"
#include "term/screen.h"

namespace gp {

struct BellRecord {
  int hz = 0;
  int ms = 0;
  bool operator==(const BellRecord&) const = default;
};

class HeadlessDisplay : public Display {
 public:
  explicit HeadlessDisplay(int startMode = video::Color80) : startMode_(startMode) {}

  int StartMode() const override { return startMode_; }
  void Show(const Screen& screen) override;
  void Bell(int hz, int ms) override { bells_.push_back({hz, ms}); }
  void Release() override { released_ = true; }

  // What the last Show received; blank cells before the first.
  const Cell& Shown(int col, int row) const;
  int ShownCursorCol() const { return cursorCol_; }
  int ShownCursorRow() const { return cursorRow_; }
  bool ShownCursorVisible() const { return cursorVisible_; }
  int ShowCount() const { return shows_; }
  const std::vector<BellRecord>& Bells() const { return bells_; }
  bool Released() const { return released_; }

  // Called after each show has been kept: a test sees every frame a
  // terminal would have been sent, not just the last.
  std::function<void()> onShow;

 private:
  int startMode_;
  std::array<Cell, Screen::kCols * Screen::kRows> cells_{};
  int cursorCol_ = 1, cursorRow_ = 1;
  bool cursorVisible_ = true;
  int shows_ = 0;
  std::vector<BellRecord> bells_;
  bool released_ = false;
};

}  // namespace gp
