// The tree screen on trees deeper than its window of seven levels: the
// window shifts right to follow the cursor, marks the rows whose directories
// start on hidden levels, and shows the end of a path too long for its line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "app/screen_loop.h"
#include "support/test_program.h"
#include "term/scripted_keys.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::TestProgram;

const PcKey kUp = Ext(key::Up), kHome = Ext(key::Home), kEnd = Ext(key::End), kF1 = Ext(key::F1);

// C:\DEEPER01\DEEPER02\...\DEEPER13, a DOS path of 120 characters, with a
// side branch S at level 3 and a changed file in DEEPER13, the only one.
void MakeChain(TestProgram& t) {
  std::string path;
  for (int level = 1; level <= 13; ++level) {
    char name[16];
    std::snprintf(name, sizeof name, "DEEPER%02d", level);
    if (!path.empty()) path += '/';
    path += name;
  }
  t.drive.MakeDir(path);
  t.drive.MakeDir("DEEPER01/DEEPER02/S");
  t.drive.WriteFile(path + "/CHANGED.TXT", "x");
}

void RunTree(TestProgram& t, std::initializer_list<ScriptItem> keys) {
  Program& p = t.Start();
  p.tree.ShowScanProgress = false;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  t.keys.Add(keys);
  RunScreens(p, p.tree.Slots[0].Root);
  EXPECT_EQ(t.keys.Remaining(), 0u);
}

// The name each visible level of a screen row shows (columns 3 to 10 of
// each 11), blank where the level is empty.
std::vector<std::string> Levels(const std::string& row) {
  std::vector<std::string> names;
  for (std::size_t level = 0; level < 7; ++level) {
    std::string name = row.substr(11 * level + 2, 8);
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

TEST(DeepTreeScreen, TheWindowFollowsTheCursorRightAndBack) {
  TestProgram t;
  MakeChain(t);
  // Seen 0: the start; 1: End, to the one changed directory, DEEPER13 on
  // level 14; 2: F1, all directories; 3: Up, to DEEPER12; 4: Home.
  RunTree(t, {kEnd, kF1, kUp, kHome, "q"});
  ASSERT_EQ(t.Reads(), 5u);

  const std::vector<std::string> start{"C:(ROOT)", "DEEPER01", "DEEPER02", "DEEPER03",
                                       "DEEPER04", "DEEPER05", "DEEPER06"};
  EXPECT_EQ(Levels(t.SeenBytes(0, 4)), start);
  EXPECT_EQ(t.SeenBytes(0, 4)[0], ' ');
  EXPECT_EQ(t.Seen(0, 5), std::string(33, ' ') + "└ S" + std::string(44, ' '));

  // Levels 8 to 14: DEEPER13 last, its parent beside it, and the mark in
  // column 1 of each row whose directories start on a hidden level.
  const std::vector<std::string> shifted{"DEEPER07", "DEEPER08", "DEEPER09", "DEEPER10",
                                         "DEEPER11", "DEEPER12", "DEEPER13"};
  EXPECT_EQ(Levels(t.SeenBytes(1, 4)), shifted);
  EXPECT_EQ(t.Seen(1, 4).substr(0, 3), "« ");
  EXPECT_EQ(t.Seen(1, 5), "«" + std::string(79, ' '));
  // The path of 120 characters by its end, after the mark.
  std::string path = "C:\\";
  for (const std::string& name : start) {
    if (name != "C:(ROOT)") path += name + "\\";
  }
  for (const std::string& name : shifted) path += name + "\\";
  EXPECT_EQ(t.Seen(1, 2), "  PATH >> «" + path.substr(path.size() - 69));

  // One level up stays in the window; Home shifts it back.
  EXPECT_EQ(Levels(t.SeenBytes(3, 4)), shifted);
  const std::string up = path.substr(0, path.size() - 9);
  EXPECT_EQ(t.Seen(3, 2), "  PATH >> «" + up.substr(up.size() - 69));
  EXPECT_EQ(t.SeenBytes(4, 4), t.SeenBytes(0, 4));
  EXPECT_EQ(t.Seen(4, 5), t.Seen(0, 5));
  EXPECT_EQ(t.Seen(4, 2), "  PATH >> C:\\" + std::string(67, ' '));
}

}  // namespace
}  // namespace gp
