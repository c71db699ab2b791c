/*
 * Pins the exact text of the progress figures for a whole-tree run, from fixed counts and elapsed
 * times, so no clock or drive is involved.
 */
#include "ops/whole_tree_figures.h"

#include <gtest/gtest.h>

namespace gp {
namespace {

using namespace std::chrono_literals;

// Rounding can change the unit: 999,499 stays 999 KB, but 999,500 would round to a four-figure
// 1000 KB and so becomes 1.00 MB.
TEST(WholeTreeFigures, BytesKeepThreeFigures) {
  const struct {
    std::uint64_t bytes;
    const char* shown;
  } cases[] = {
      {0, "0 B"},
      {999, "999 B"},
      {1000, "1.00 KB"},
      {4096, "4.10 KB"},
      {12'345'678, "12.3 MB"},
      {999'499, "999 KB"},
      {999'500, "1.00 MB"},
      {1'020'000'000, "1.02 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(ByteAmount(c.bytes), c.shown) << c.bytes;
}

TEST(WholeTreeFigures, TheRunningFiguresCountTheFileUnderWay) {
  WholeTreeCounts counts;
  counts.Files = 10'000;
  counts.Bytes = 40'000'000;
  counts.Done = 1'234;
  counts.DoneBytes = 9'000'000;
  EXPECT_EQ(FilesFigure(counts), "1,234 of 10,000 files");
  EXPECT_EQ(BytesFigure(counts, 1'000'000), "10.0 MB of 40.0 MB");
  EXPECT_EQ(RateFigure(counts, 1'000'000, 2s), "5.00 MB/s");
  EXPECT_EQ(TimeLeftFigure(counts, 1'000'000, 2s), "0:06 left");
  // 9 MB in 9,000 s is 1,000 bytes a second; the remaining 31 MB take 31,000 s, hence 8:36:40.
  EXPECT_EQ(TimeLeftFigure(counts, 0, 9'000s), "8:36:40 left");
  // Too early to tell.
  EXPECT_EQ(RateFigure(counts, 0, 100ms), "");
  EXPECT_EQ(TimeLeftFigure(WholeTreeCounts{}, 0, 5s), "");
}

}  // namespace
}  // namespace gp
