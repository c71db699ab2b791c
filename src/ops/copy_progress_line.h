#pragma once
// The progress of a long copy on the batch screen: bytes copied of the size
// and the rate, in the free rows left of the file column. A file copied
// within a second shows nothing; a longer one is drawn at most every 100 ms
// and shown at once, since no key wait comes to show it. The rows are
// cleared when the file is done, or when the line is destroyed (a copy that
// stopped half way).

#include <chrono>
#include <cstdint>

#include "ops/copy_engine.h"
#include "term/screen.h"
#include "ui/colors.h"

namespace gp {

class CopyProgressLine {
 public:
  static constexpr std::chrono::milliseconds kQuiet{1000};
  static constexpr std::chrono::milliseconds kEvery{100};
  static constexpr int kColumn = 3;
  static constexpr int kFirstRow = 8;
  static constexpr int kWidth = 24;

  // Timing starts here: make one for each file, just before its copy.
  explicit CopyProgressLine(Pen pen, ShowClock clock = std::chrono::steady_clock::now);
  ~CopyProgressLine();
  CopyProgressLine(const CopyProgressLine&) = delete;
  CopyProgressLine& operator=(const CopyProgressLine&) = delete;

  void Told(std::uint64_t copied, std::uint64_t size);
  // For the copy engine; refers to this line, which must outlive the copy.
  CopyProgress Hook() {
    return [this](std::uint64_t copied, std::uint64_t size) { Told(copied, size); };
  }

 private:
  void Draw(std::uint64_t copied, std::uint64_t size, std::chrono::steady_clock::duration elapsed);
  void Clear();

  Pen pen_;
  ShowClock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawn_{};
  bool shown_ = false;
};

}  // namespace gp
