// What of a batch reaches the display, and when: the cell screen changes for
// every file, the display gets a show only when one is due, the last state
// always, and the standby line before any file is copied.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "ops/batch.h"
#include "ops/batch_fixture.h"
#include "ops/batch_screen.h"

namespace gp {
namespace {

using namespace std::chrono_literals;
using test::BatchTest;
using test::Numbered;

class BatchShowsTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    if (IsSkipped()) return;
    screen.SetShowClock([this] { return now; });
  }
  CopyDestination ToA() { return CopyDestination{'A', "A:\\", nullptr}; }
  // Every row of the display as the cell screen holds it.
  void ExpectShownIsCurrent() {
    for (int row = 1; row <= Screen::kRows; ++row) EXPECT_EQ(ShownRow(row), Row(row)) << "row " << row;
  }
  std::chrono::steady_clock::time_point now{1h};
};

TEST_F(BatchShowsTest, ManyFilesGiveFewShowsAndTheLastStateIsShown) {
  constexpr int kFiles = 300;
  Files(kFiles);
  struct Case {
    const char* what;
    std::chrono::milliseconds perPoll;  // time passing between two polls
    BatchKind kind;
  } cases[] = {
      {"copy, polls close together", 0ms, BatchKind::Copy},
      {"copy, polls a little less than a pace apart", Screen::kShowEvery / 3, BatchKind::Copy},
      {"clear archive, polls close together", 0ms, BatchKind::ClearArchive},
      {"copy, every poll due", Screen::kShowEvery, BatchKind::Copy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load();
    TagAll();
    int polls = 0;
    keys.onPoll = [&] {
      ++polls;
      now += c.perPoll;
    };
    keys.Wait({Plain(key::Return)});
    const int before = display.ShowCount();
    RunBatch(p->m, p->frame, p->tree, list, c.kind, ToA());
    const int shows = display.ShowCount() - before;

    EXPECT_EQ(list.TaggedCount, 0);
    EXPECT_EQ(polls, 2 * kFiles);
    const auto pollTime = c.perPoll * polls;
    // The review, the standby line and the end of the run, and one show for
    // each pace that passed.
    const int paced = static_cast<int>(pollTime / Screen::kShowEvery);
    EXPECT_LE(shows, 3 + paced + 1);
    if (c.perPoll == 0ms) {
      EXPECT_LE(shows, 3);
    }
    if (c.perPoll == Screen::kShowEvery) {
      EXPECT_GE(shows, polls);
    }
    ExpectShownIsCurrent();
    keys.onPoll = nullptr;
    Files(kFiles);  // the archive bits back for the next case
  }
}

TEST_F(BatchShowsTest, TheStandbyLineIsShownBeforeTheFirstCopy) {
  Files(3);
  struct Case {
    const char* what;
    bool immediate;
    bool tagged;
  } cases[] = {
      {"one untagged file", false, false},
      {"tagged files", false, true},
      {"an immediate copy of one file", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(a.HostPath("F01.TXT"));
    Load();
    if (c.tagged) TagAll();
    list.NoneTagged = !c.tagged;
    bool standbyBeforeCopy = false;
    display.onShow = [&] {
      if (ShownRow(4).find("Standby while Copying ...") != std::string::npos && !a.Exists("F01.TXT"))
        standbyBeforeCopy = true;
    };
    if (c.immediate) {
      RunImmediateCopy(p->m, p->frame, p->tree, list, ToA());
    } else {
      keys.Wait({Plain(key::Return)});
      RunBatch(p->m, p->frame, p->tree, list, BatchKind::Copy, ToA());
    }
    display.onShow = nullptr;
    EXPECT_TRUE(a.Exists("F01.TXT"));
    EXPECT_TRUE(standbyBeforeCopy);
    ExpectShownIsCurrent();
  }
}

}  // namespace
}  // namespace gp
