#pragma once
// The running count of a long scan: the directories and files read so far,
// shown once the scan has taken half a second and then at most ten times a
// second, so that a large drive's scan never looks like a frozen screen.

#include <chrono>
#include <cstdint>
#include <string>

#include "ui/colors.h"

namespace gp {

// "1,234 directories and 56,789 files read".
std::string ScanCountText(std::int64_t directories, std::int64_t files);

class ScanCount {
 public:
  // startUp: the first scan, under the banner, where row 4 is free;
  // otherwise a rescan under the message box of a change of drive, whose
  // row 15 is free. windowed: the scan's output goes to the window of rows 5
  // to 23 from column 4, which is given back after each show.
  ScanCount(Pen pen, bool startUp, bool windowed);

  void AddDirectory() { ++directories_; }
  void AddFiles(std::int64_t n) { files_ += n; }
  // Shows the count when it is due and flushes the screen.
  void Tick();

  static constexpr std::chrono::milliseconds kFirstAfter{500};
  static constexpr std::chrono::milliseconds kEvery{100};

 private:
  void Show();

  Pen pen_;
  bool startUp_;
  bool windowed_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point shown_{};
  bool everShown_ = false;
  std::int64_t directories_ = 0;
  std::int64_t files_ = 0;
};

}  // namespace gp
