/*
 * Drives the two-row progress display of a copy with a hand-set clock and checks the drawn text,
 * the number of shows and the state of the pen afterwards. The first tests feed byte counts
 * straight to the line, moving the clock between calls, so no test waits for real time. The last
 * one lets the copy engine make the calls through the line's hook, with a clock that steps on at
 * each reading.
 */
#include "ops/copy_progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ops/batch_fixture.h"
#include "support/test_program.h"

namespace gp {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kMB = 1000 * 1000;

class CopyProgressLineTest : public ::testing::Test {
 protected:
  CopyProgressLineTest() { t.con.TextMode(video::Color80); }
  // The clock reads the fixture's own time through this, so a line built earlier sees each later
  // change to it.
  ShowClock Clock() {
    return [this] { return now; };
  }
  // The two rows of the line, as drawn.
  std::string Figures() const { return t.Text(3, 26, 8); }
  std::string Rate() const { return t.Text(3, 26, 9); }
  // Fills to the full row width, so a comparison also catches characters left over from a longer
  // text; an empty string stands for a blank row.
  static std::string Padded(std::string s) {
    s.resize(CopyProgressLine::kWidth, ' ');
    return s;
  }

  test::TestProgram t;
  std::chrono::steady_clock::time_point now{1h};
};

TEST_F(CopyProgressLineTest, QuietForASecondThenAtMostEveryTenthAndClearedAtTheEnd) {
  const std::string blank(CopyProgressLine::kWidth, ' ');
  const std::uint64_t size = 2500 * kMB;
  CopyProgressLine line(t.pen(), Clock());
  const int before = t.display.ShowCount();
  // The rate is the average since the line was made, cut to whole units: at 1100 ms, 660 MB over
  // 1.1 s gives 600 MB/s, and at 4000 ms, 1,234.999999 MB over 4 s gives 308. The step at 1099 ms
  // is 99 ms after the last draw, just too soon for another.
  struct Step {
    std::chrono::milliseconds at;
    std::uint64_t copied;
    const char* figures;  // nullptr: the rows as they were
    const char* rate;
    int shows;  // shows since the start
  } steps[] = {
      {0ms, 0, "", "", 0},
      {999ms, 400 * kMB, "", "", 0},
      {1000ms, 500 * kMB, "500 MB of 2,500 MB", "500 MB/s", 1},
      {1050ms, 600 * kMB, "500 MB of 2,500 MB", "500 MB/s", 1},
      {1099ms, 600 * kMB, "500 MB of 2,500 MB", "500 MB/s", 1},
      {1100ms, 660 * kMB, "660 MB of 2,500 MB", "600 MB/s", 2},
      {4000ms, 1234 * kMB + 999'999, "1,234 MB of 2,500 MB", "308 MB/s", 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at.count());
    // Each step's time counts from the line's making, not from the step before.
    now = std::chrono::steady_clock::time_point{1h} + s.at;
    line.Told(s.copied, size);
    EXPECT_EQ(Figures(), Padded(s.figures));
    EXPECT_EQ(Rate(), Padded(s.rate));
    EXPECT_EQ(t.display.ShowCount() - before, s.shows);
  }
  EXPECT_EQ(t.ShownRow(8).substr(2, 20), "1,234 MB of 2,500 MB");  // shown as drawn
  // A full second on, the tenth-of-a-second limit can't be what keeps figures off the rows; the
  // copied count reaching the size clears them.
  now += 1s;
  line.Told(size, size);
  EXPECT_EQ(Figures(), blank);
  EXPECT_EQ(Rate(), blank);
}

TEST_F(CopyProgressLineTest, SmallSizesInKilobytesAndTheScreenLeftAsFound) {
  // A cursor place and colour set beforehand, so that drawing and clearing must both put them
  // back.
  t.con.GotoXY(40, 12);
  SetColor(t.pen(), ColorRole::BoxText);
  const std::uint8_t attr = t.con.TextAttr();
  {
    CopyProgressLine line(t.pen(), Clock());
    // 1,200,000 bytes over these two seconds make the 600 KB/s expected below.
    now += 2s;
    line.Hook()(1'200'000, 5'000'000);
    EXPECT_EQ(Figures(), Padded("1,200 KB of 5,000 KB"));
    EXPECT_EQ(Rate(), Padded("600 KB/s"));
    EXPECT_EQ(t.Attr(3, 8), *RoleAttribute(ColorRole::Normal, true));
    EXPECT_EQ(t.con.WhereX(), 40);
    EXPECT_EQ(t.con.WhereY(), 12);
    EXPECT_EQ(t.con.TextAttr(), attr);
    // Destroyed half way, as by a copy that stopped: the rows are cleared.
  }
  EXPECT_EQ(Figures(), std::string(CopyProgressLine::kWidth, ' '));
  EXPECT_EQ(t.con.WhereX(), 40);
  EXPECT_EQ(t.con.TextAttr(), attr);
}

TEST_F(CopyProgressLineTest, AFileCopiedWithinTheSecondIsNeverDrawn) {
  const int before = t.display.ShowCount();
  {
    CopyProgressLine line(t.pen(), Clock());
    now += 900ms;
    line.Told(100 * kMB, 200 * kMB);
    // The copy is complete at 900 ms, so neither the figures nor the clearing may cause a show.
    line.Told(200 * kMB, 200 * kMB);
  }
  EXPECT_EQ(t.display.ShowCount(), before);
  EXPECT_EQ(Figures(), std::string(CopyProgressLine::kWidth, ' '));
}

// The copy engine drives the line: a file told about block by block, with a
// clock that makes it a long copy, shows its figures while it runs and leaves
// the rows blank when done.
class CopyProgressEngineTest : public test::BatchTest {};

TEST_F(CopyProgressEngineTest, TheEngineDrivesTheLineThroughALongCopy) {
  c.WriteFile("DATA/BIG.DAT", std::string(900 * 1000, 'x'));  // copied in blocks
  std::vector<std::string> shown;
  display.onShow = [&] { shown.push_back(ShownRow(8).substr(2, 22)); };
  auto start = std::chrono::steady_clock::time_point{1h};
  int reads = 0;
  {
    // Time moves 200 ms per reading, whatever the machine's speed. The counter and start lie
    // outside the block because the clock holds them by reference.
    CopyProgressLine line(PenOf(p->m, p->frame), [&] { return start + 200ms * reads++; });
    CopyLedger ledger;
    BatchStop stop;
    ASSERT_TRUE(CopyOneFile(p->m, p->frame, Data(), "BIG.DAT", CopyDestination{'A', "A:\\", nullptr},
                            stop, ledger, line.Hook()));
    SettleCopies(p->m, p->frame, ledger);
  }
  display.onShow = nullptr;
  EXPECT_EQ(a.ReadFile("BIG.DAT").size(), 900u * 1000);
  ASSERT_GE(shown.size(), 10u);
  EXPECT_EQ(shown.front(), "192 KB of 900 KB      ");  // the fifth block, a second in
  // The callback stays set until the line is gone, so a show of the cleared row would be caught
  // here too.
  for (const std::string& row : shown) EXPECT_NE(row.find(" KB of 900 KB"), std::string::npos) << row;
  EXPECT_EQ(Trim(Row(8)), "");
}

}  // namespace
}  // namespace gp
