// Main menu item 5 on a program over temporary drives: the destination
// asked, the review, the run and its summary, and the tree's counts after.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "menu/main_menu.h"
#include "menu/menu_fixture.h"
#include "ops/backup_log.h"
#include "term/scripted_keys.h"
#include "ui/keyboard.h"

namespace gp::test {
namespace {

namespace fs = std::filesystem;

// Drives menu item 5 from scripted keys against real temporary directories: C: holds the tree and
// A: is the usual destination. SetUp writes the files, Start scans them into the program's tree,
// and MainMenu then runs until its last ESC. The tests afterwards compare three things: the screen
// as it stood at a given key read, the files on A:, and the archive counts in the tree. Files a
// test adds to C: must be written before Start, or the scan does not count them.
class WholeTreeItem : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both drives are checked because attributes are kept on either end; a skip here also keeps
    // the test body from running.
    if (!f.t.drive.SupportsXattrs() || !a.SupportsXattrs())
      GTEST_SKIP() << "no user extended attributes";
    TempDrive& c = f.t.drive;
    c.WriteFile("READ.ME", "top");
    c.WriteFile("SRC/MAIN.C", "int main;");
    c.WriteFile("SRC/LIB/Util.c", "util");
    c.WriteFile("Long Name Dir/Notes of May.txt", "notes");
    c.WriteFile("DONE/OLD.TXT", "old");
    // With no archive bit this file is not a changed one, so DONE must add nothing to the review's
    // totals and must not appear on A:.
    f.t.SetDosAttributes("DONE/OLD.TXT", 0);
    // Set after the write, which would move the time again. The 5 nanoseconds show up a copy that
    // keeps whole seconds only.
    c.SetMtime("SRC/MAIN.C", 1'600'000'000, 5);
  }
  void Start() {
    DriveTable table = f.t.drive.Table();
    a.AddTo(table);
    f.Scan(std::move(table));
  }
  // A file that is missing on A: reads as an empty string, so compare with non-empty contents.
  std::string OnA(const std::string& rel) const {
    std::ifstream in(a.HostPath(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Walks the scanned tree, not the disk, for an exact path with its closing backslash. An unknown
  // path gives -1, so a mistyped one cannot pass for a count of 0.
  std::int32_t CountOf(std::string_view path) {
    std::vector<DirNode*> stack{&f.Root()};
    while (!stack.empty()) {
      DirNode* n = stack.back();
      stack.pop_back();
      if (n->Path == path) return n->ArchiveCount;
      for (DirNode* c = n->FirstChild; c != nullptr; c = c->NextSibling) stack.push_back(c);
    }
    return -1;
  }

  MenuFixture f;
  TempDrive a{'A'};
};

TEST_F(WholeTreeItem, TheMenuShowsItemFiveInItsRoles) {
  Start();
  f.t.keys.Add({Plain(key::Esc)});
  MainMenu(f.m(), f.frame(), f.tree(), f.Root());
  EXPECT_EQ(f.t.Seen(0, 19),
            std::string(14, ' ') + "5 = Back Up All Changed Files - Whole Tree" + std::string(24, ' '));
  // Column 15 is the digit 5, after 14 blanks; the other 41 characters of the item fill columns 16
  // to 56.
  EXPECT_EQ(f.t.Attr(15, 19), 0x1E);
  EXPECT_TRUE(f.t.AllAttr(16, 56, 19, 0x1F));
}

TEST_F(WholeTreeItem, CopiesTheTreeUnderItsPathsAndTheCountsFollow) {
  Start();
  // Shows that the zero asserted after the run is a change and not the starting state.
  ASSERT_GT(CountOf("C:\\SRC\\"), 0);
  f.t.keys.Add({"5", "a"});
  f.t.keys.Wait({Plain(key::Return), " ", Plain(key::Esc)});
  MainMenu(f.m(), f.frame(), f.tree(), f.Root());

  // The review, when RETURN was read (the drive letter was read first).
  ASSERT_GE(f.t.Reads(), 4u);
  // Reads are numbered from 0: "5" is 0, "a" is 1, RETURN is 2 and the summary's key is 3.
  EXPECT_EQ(f.t.Seen(2, 1), std::string(27, ' ') + "W H O L E   T R E E" + std::string(34, ' '));
  EXPECT_EQ(f.t.Seen(2, 4).substr(0, 17), "      From : C:\\ ");
  EXPECT_EQ(f.t.Seen(2, 5).substr(0, 17), "        To : A:\\ ");
  // READ.ME, MAIN.C, Util.c and the notes: 3 + 9 + 4 + 5 = 21 bytes, in the root, SRC, SRC\LIB and
  // Long Name Dir.
  EXPECT_EQ(f.t.Seen(2, 7).substr(0, 24), "       Changed files : 4");
  EXPECT_EQ(f.t.Seen(2, 8).substr(0, 25), "               Bytes : 21");
  EXPECT_EQ(f.t.Seen(2, 9).substr(0, 24), "         Directories : 4");
  EXPECT_EQ(f.t.Seen(2, 12).substr(0, 63),
            "                      Press RETURN to start, ESC to quit       ");
  // The summary, when the key after it was read.
  EXPECT_EQ(f.t.Seen(3, 12).substr(0, 33), "  Every changed file is backed up");
  EXPECT_EQ(f.t.Seen(3, 14).substr(0, 40), "              Copied : 4 files (21 bytes");
  EXPECT_EQ(f.t.Seen(3, 15).substr(0, 30), "              Failed : 0 files");
  EXPECT_EQ(f.t.Seen(3, 16).substr(0, 30), "             Skipped : 0 files");

  EXPECT_EQ(OnA("READ.ME"), "top");
  EXPECT_EQ(OnA("SRC/MAIN.C"), "int main;");
  EXPECT_EQ(OnA("SRC/LIB/Util.c"), "util");
  EXPECT_EQ(OnA("Long Name Dir/Notes of May.txt"), "notes");
  // A directory without changed files is not created at the destination.
  EXPECT_FALSE(fs::exists(a.HostPath("DONE")));
  struct stat st {};
  ASSERT_EQ(stat(a.HostPath("SRC/MAIN.C").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'600'000'000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 5);
  // The record names both ends as the host has them, as a run from the
  // command line does.
  const std::string log = OnA(std::string(kBackupLogName));
  EXPECT_NE(log.find(" back-up of " + f.t.drive.Root() + " to " + a.Root() + "\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("copied\tSRC/LIB/Util.c\t4\n"), std::string::npos);
  // The tree's counts follow at once: nothing is highlighted any more.
  EXPECT_EQ(CountOf("C:\\"), 0);
  EXPECT_EQ(CountOf("C:\\SRC\\"), 0);
  EXPECT_EQ(CountOf("C:\\SRC\\LIB\\"), 0);
  EXPECT_EQ(f.t.keys.Remaining(), 0u);
}

TEST_F(WholeTreeItem, ADestinationInsideTheTreeIsRefused) {
  Start();
  // C, then the destination tree: down to another directory, RETURN.
  f.t.keys.Add({"5", "c"});
  f.t.keys.Wait({Ext(key::Down), Plain(key::Return), " ", Plain(key::Esc)});
  MainMenu(f.m(), f.frame(), f.tree(), f.Root());
  ASSERT_GE(f.t.Reads(), 5u);
  EXPECT_NE(f.t.Seen(4, 15).find("The destination is inside the tree to back up"), std::string::npos)
      << f.t.Seen(4, 15);
  EXPECT_GT(CountOf("C:\\SRC\\"), 0);
  // The log of a run is kept in this root too, so an empty root means that no run began.
  EXPECT_TRUE(fs::is_empty(a.Root()));
}

TEST_F(WholeTreeItem, EscInTheReviewCopiesNothing) {
  Start();
  f.t.keys.Add({"5", "a"});
  // The first ESC declines the review, the second leaves the menu.
  f.t.keys.Wait({Plain(key::Esc), Plain(key::Esc)});
  MainMenu(f.m(), f.frame(), f.tree(), f.Root());
  EXPECT_TRUE(fs::is_empty(a.Root()));
  EXPECT_GT(CountOf("C:\\"), 0);
}

TEST_F(WholeTreeItem, EscBetweenFilesStopsWithWhatWasCopiedCounted) {
  for (int i = 0; i < 40; ++i) f.t.drive.WriteFile("MANY/F" + std::to_string(i) + ".TXT", "x");
  Start();
  f.t.keys.Add({"5", "a"});
  // Only RETURN is queued here; the hook below supplies the later keys, so that the ESC arrives
  // during the run.
  f.t.keys.Wait({Plain(key::Return)});
  // An ESC typed while the fifth file is copied; then a key for the
  // summary and ESC for the menu.
  int polls = 0;
  f.t.keys.onPoll = [&] {
    // The counter passes 5 once, so the keys are added a single time however many polls follow.
    if (++polls != 5) return;
    f.t.keys.Add({Plain(key::Esc)});
    f.t.keys.Wait({" ", Plain(key::Esc)});
  };
  MainMenu(f.m(), f.frame(), f.tree(), f.Root());
  // The summary when its key was read, the one before the menu's ESC.
  ASSERT_GE(f.t.Reads(), 5u);
  // Counted from the end: the last read is the menu's ESC and the one before it the summary's key.
  EXPECT_EQ(f.t.Seen(f.t.Reads() - 2, 12).substr(0, 46),
            "  Stopped - the files not reached stay changed");
  std::size_t copied = 0;
  for (int i = 0; i < 40; ++i) copied += fs::exists(a.HostPath("MANY/F" + std::to_string(i) + ".TXT"));
  // The exact number is left open; the run only has to stop part of the way.
  EXPECT_GT(copied, 0u);
  EXPECT_LT(copied, 40u);
  // Each copied file leaves the count and the others stay in it: with 5 copied, 35 remain.
  EXPECT_EQ(CountOf("C:\\MANY\\"), static_cast<std::int32_t>(40 - copied));
}

TEST_F(WholeTreeItem, TheSummaryNamesTheFailuresWithTheirReasons) {
  a.WriteFile("SRC/MAIN.C", "older, read-only");
  chmod(a.HostPath("SRC/MAIN.C").c_str(), 0444);
  Start();
  f.t.keys.Add({"5", "a"});
  f.t.keys.Wait({Plain(key::Return), " ", Plain(key::Esc)});
  MainMenu(f.m(), f.frame(), f.tree(), f.Root());
  ASSERT_GE(f.t.Reads(), 4u);
  EXPECT_EQ(f.t.Seen(3, 12).substr(0, 26), "  Done - some files failed");
  // The 21 bytes less the 9 of MAIN.C, the one file refused.
  EXPECT_EQ(f.t.Seen(3, 14).substr(0, 39), "              Copied : 3 files (12 byte");
  EXPECT_EQ(f.t.Seen(3, 15).substr(0, 29), "              Failed : 1 file");
  EXPECT_EQ(f.t.Seen(3, 18).substr(0, 56), "  SRC/MAIN.C: Attempt to overwrite a read only file     ");
  EXPECT_EQ(OnA("SRC/MAIN.C"), "older, read-only");
  // The refused MAIN.C is still a changed file, so its directory stays counted.
  EXPECT_EQ(CountOf("C:\\SRC\\"), 1);
}

}  // namespace
}  // namespace gp::test
