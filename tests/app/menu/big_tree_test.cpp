// A drive past every limit the DOS program had: 250 directories side by
// side and a chain of 13 levels whose DOS path is longer than 80. The
// changed files at the far ends are found, listed, backed up and cleared
// like any others.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "app/screen_loop.h"
#include "menu/main_menu.h"
#include "menu/menu_fixture.h"
#include "term/scripted_keys.h"
#include "ui/keyboard.h"

namespace gp::test {
namespace {

const PcKey kDown = Ext(key::Down), kEnd = Ext(key::End), kReturn = Plain(key::Return),
            kEsc = Plain(key::Esc);

class BigTree : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!f.t.drive.SupportsXattrs() || !a.SupportsXattrs())
      GTEST_SKIP() << "no user extended attributes";
    TempDrive& c = f.t.drive;
    for (int i = 0; i < 250; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "D%03d", i);
      c.MakeDir(name);
    }
    c.WriteFile("D249/WIDE.TXT", "wide");
    for (int level = 1; level <= 13; ++level) {
      char name[16];
      std::snprintf(name, sizeof name, "DEEPER%02d", level);
      deepHost_ += name;
      deepHost_ += '/';
      deepDos_ += name;
      deepDos_ += '\\';
    }
    c.WriteFile(deepHost_ + "DEEP.TXT", "deep");
  }
  void Start() {
    DriveTable table = f.t.drive.Table();
    a.AddTo(table);
    f.Scan(std::move(table));
  }
  DirNode* Find(const std::string& path) {
    const TreeGrid& grid = f.t.p->tree.ActiveSlot().Grid;
    for (int i = 0; i < grid.Cells(); ++i)
      if (grid.Node(i)->Path == path) return grid.Node(i);
    return nullptr;
  }
  std::string OnA(const std::string& rel) const {
    std::ifstream in(a.HostPath(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  MenuFixture f;
  TempDrive a{'A'};
  std::string deepHost_;
  std::string deepDos_ = "C:\\";
};

TEST_F(BigTree, TheFarEndsAreHighlightedReachedAndListed) {
  Start();
  ASSERT_GT(deepDos_.size(), 80u);
  ASSERT_EQ(f.t.p->tree.ActiveSlot().RowCount, 251);
  EXPECT_EQ(Find("C:\\D249\\")->ArchiveCount, 1);
  EXPECT_EQ(Find(deepDos_)->ArchiveCount, 1);
  // Down to the first changed directory, End to the last, RETURN lists it.
  f.t.keys.Add({kDown, kEnd, kReturn, kEsc, "q"});
  RunScreens(*f.t.p, &f.Root());
  ASSERT_GE(f.t.Reads(), 4u);
  EXPECT_EQ(f.t.Seen(1, 2), "  PATH >> C:\\D249\\" + std::string(62, ' '));
  // D249, on grid row 250, at the window's foot once it has scrolled.
  EXPECT_EQ(f.t.Seen(1, 22).substr(11, 8), "├ D249");
  EXPECT_EQ(f.t.Seen(2, 2), "  PATH >> «" + deepDos_.substr(deepDos_.size() - 69));
  EXPECT_NE(f.t.Seen(3, 5).find("DEEP    .TXT"), std::string::npos) << f.t.Seen(3, 5);
}

TEST_F(BigTree, TheWholeTreeBackUpAndTheClearEverywhereReachTheFarEnds) {
  Start();
  f.t.keys.Add({"5", "a"});
  f.t.keys.Wait({kReturn, " ", kEsc});
  MainMenu(f.m(), f.frame(), f.tree(), f.Root());
  EXPECT_EQ(OnA("D249/WIDE.TXT"), "wide");
  EXPECT_EQ(OnA(deepHost_ + "DEEP.TXT"), "deep");
  EXPECT_EQ(Find(deepDos_)->ArchiveCount, 0);

  f.t.drive.WriteFile("D249/WIDE.TXT", "wider");
  f.t.drive.WriteFile(deepHost_ + "DEEP.TXT", "deeper");
  Start();
  EXPECT_EQ(Find(deepDos_)->ArchiveCount, 1);
  f.t.ForgetSeen();
  f.t.keys.Add({"2", "y", kEsc});
  MainMenu(f.m(), f.frame(), f.tree(), f.Root());
  EXPECT_EQ(f.t.Seen(2, 25).substr(0, 57), "  Clear Archive Bit from    2 File(s) in   2 Directories.");
  Start();
  EXPECT_EQ(Find("C:\\D249\\")->ArchiveCount, 0);
  EXPECT_EQ(Find(deepDos_)->ArchiveCount, 0);
}

// A tree of a hundred thousand directories loads, and every one is laid
// out.
TEST(BigTreeLoad, AHundredThousandDirectories) {
  TestProgram t;
  for (int top = 0; top < 10; ++top) {
    for (int mid = 0; mid < 100; ++mid) {
      char dir[32];
      std::snprintf(dir, sizeof dir, "T%d/M%02d", top, mid);
      const std::string host = t.drive.HostPath(dir);
      std::filesystem::create_directories(host);
      for (int leaf = 0; leaf < 100; ++leaf) {
        std::filesystem::create_directory(host + "/L" + std::to_string(leaf));
      }
    }
  }
  Program& p = t.Start();
  p.tree.ShowScanProgress = false;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  const TreeSlot& slot = p.tree.ActiveSlot();
  EXPECT_EQ(slot.Grid.Cells(), 1 + 10 + 1000 + 100000);
  EXPECT_EQ(slot.RowCount, 100000);
  EXPECT_EQ(slot.Grid.At(100000, 4)->Path, "C:\\T9\\M99\\L99\\");
}

}  // namespace
}  // namespace gp::test
