/*
 * Checks which terminal sizes pass as large enough and which wording the enlarge notice takes for
 * a given width. The width picks the wording: a narrower terminal gets a shorter text, down to an
 * empty one.
 */
#include "term/terminal_size.h"

#include <gtest/gtest.h>

namespace gp {
namespace {

TEST(TerminalSize, FitsOnlyFromEightyByTwentyFive) {
  EXPECT_TRUE(FitsScreen(80, 25));
  EXPECT_TRUE(FitsScreen(200, 60));
  EXPECT_FALSE(FitsScreen(80, 24));
  EXPECT_FALSE(FitsScreen(79, 25));
}

// With a two-digit width the longest wording has 55 characters, so it just fits 55 columns, and at
// 54 the current size is dropped.
TEST(TerminalSize, EnlargeNoticeByWidth) {
  struct Case {
    int cols;
    const char* notice;
  } cases[] = {
      {80, "Please enlarge the terminal to 80 x 25 (it is 80 x 24)."},
      {55, "Please enlarge the terminal to 80 x 25 (it is 55 x 24)."},
      {54, "Please enlarge the terminal to 80 x 25."},
      {120, "Please enlarge the terminal to 80 x 25 (it is 120 x 24)."},
      {40, "Please enlarge the terminal to 80 x 25."},
      {38, "Enlarge the terminal to 80 x 25."},
      {31, "Enlarge to 80 x 25."},
      {18, "Need 80 x 25"},
      {11, "80x25"},
      {5, "80x25"},
      {4, ""},
      {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EnlargeNotice(c.cols, 24), c.notice) << c.cols << " columns";
}

TEST(TerminalSize, EnlargeNoticeFitsAnyWidth) {
  for (int cols = 0; cols <= 200; ++cols)
    EXPECT_LE(static_cast<int>(EnlargeNotice(cols, 24).size()), cols) << cols << " columns";
}

}  // namespace
}  // namespace gp
