/*
 * Runs the whole program through RunProgram with scripted keys on a temporary drive, then checks
 * what the run left: the screen as each key was awaited, the tree in memory, and the settings file
 * in the drive's root. Files have to be on the drive before RunGp, because the scan happens inside
 * the run. The q that closes each script ends the run. The banner test calls Banner directly and
 * reads the live screen.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "frame/banner.h"
#include "frame/settings_file.h"
#include "support/test_program.h"
#include "term/screen.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::TestProgram;

constexpr std::size_t kStartInTreeByte = 107;

// May be called twice on one TestProgram: the key script is replaced while the drive's files stay,
// so a later run meets what an earlier one saved.
int RunGp(TestProgram& t, const std::vector<std::string>& args, std::initializer_list<ScriptItem> keys,
          std::string_view startDir = {}) {
  Program& p = t.Start(startDir);
  t.keys = ScriptedKeys(keys);
  return RunProgram(p, args);
}

void ExpectScreenGivenBack(TestProgram& t) {
  EXPECT_EQ(t.con.Mode(), video::Bw80);
  EXPECT_TRUE(t.con.CursorVisible());
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.Row(row), std::string(80, ' ')) << row;
}

TEST(Startup, AFirstRunShowsTheTreeAndLeavesTheSettingsFile) {
  TestProgram t;
  t.drive.MakeDir("DOS");
  t.drive.WriteFile("DOS/NEW.COM", "x");
  EXPECT_EQ(RunGp(t, {}, {"q"}), 0);
  EXPECT_EQ(t.keys.Remaining(), 0u);
  // The tree, with the settings file created (empty) before the scan.
  EXPECT_EQ(t.Seen(0, 1, 16, 4), "  C:(ROOT) ─ DOS");
  // The count is per directory: NEW.COM belongs to DOS, and the new gpprms.dat adds nothing to the
  // root's own count.
  EXPECT_EQ(t.P().tree.Slots[0].Root->ArchiveCount, 0);
  std::string saved = t.drive.ReadFile("gpprms.dat");
  // Fatal on a mismatch, since the checks below index up to byte 107, the last of the record.
  ASSERT_EQ(saved.size(), 108u);
  EXPECT_EQ(saved[105], 1);  // colour, from the start mode
  EXPECT_EQ(saved[kStartInTreeByte], 1);
  ExpectScreenGivenBack(t);
}

TEST(Startup, TheDirectorySwitchHoldsForLaterRuns) {
  for (const char* sw : {"/D", "/d"}) {
    SCOPED_TRACE(sw);
    TestProgram t;
    EXPECT_EQ(RunGp(t, {sw}, {"q"}), 0);
    EXPECT_EQ(t.drive.ReadFile("gpprms.dat")[kStartInTreeByte], 0);
    EXPECT_EQ(RunGp(t, {}, {"q"}), 0);
    // A plain run on a fresh drive gives true here, so false has come from the file.
    EXPECT_FALSE(t.P().frame.settings.StartInTree);
    EXPECT_EQ(t.drive.ReadFile("gpprms.dat")[kStartInTreeByte], 0);
  }
}

TEST(Startup, ASecondArgumentShowsTheUsageAndGoesOn) {
  TestProgram t;
  EXPECT_EQ(RunGp(t, {"/D", "extra"}, {"q"}), 0);
  EXPECT_EQ(t.Reads(), 1u);
  EXPECT_EQ(t.drive.ReadFile("gpprms.dat")[kStartInTreeByte], 0);
}

TEST(Startup, StartsOnTheWorkingDirectory) {
  TestProgram t;
  t.drive.MakeDir("SRC/LIB");
  t.drive.MakeDir("DOS");
  EXPECT_EQ(RunGp(t, {}, {Ext(key::F1), Ext(key::Up), "q"}, "SRC/LIB"), 0);
  EXPECT_EQ(t.Seen(0, 1, 21, 2), "  PATH >> C:\\SRC\\LIB\\");
  EXPECT_EQ(t.Seen(2, 1, 17, 2), "  PATH >> C:\\SRC\\");
  // The settings file lives in the start drive's root all the same.
  EXPECT_EQ(t.drive.ReadFile("gpprms.dat").size(), 108u);
}

TEST(Startup, ASettingsFileLeftEmptyStartsNormally) {
  TestProgram t;
  t.drive.WriteFile("gpprms.dat", "");
  EXPECT_EQ(RunGp(t, {}, {"q"}), 0);
  EXPECT_EQ(t.drive.ReadFile("gpprms.dat").size(), 108u);
}

TEST(Startup, AReadOnlySettingsFileIsUsedAndKept) {
  TestProgram t;
  Settings s;
  s.StartInTree = true;
  s.CrtColor = false;
  auto record = EncodeSettings(s);
  std::string original(record.begin(), record.end());
  t.drive.WriteFile("gpprms.dat", original);
  ASSERT_EQ(chmod(t.drive.HostPath("gpprms.dat").c_str(), 0444), 0);
  // /D asks for a change that must not reach the file. CrtColor false proves the file was read, as
  // a first run in this start mode saves colour.
  EXPECT_EQ(RunGp(t, {"/D"}, {"q"}), 0);
  EXPECT_FALSE(t.P().frame.settings.CrtColor);
  EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), original);
  ExpectScreenGivenBack(t);
}

// Deeper than the seven levels the DOS program had room for: the tree
// loads, and the tree screen comes up.
TEST(Startup, ATreeDeeperThanTheWindowLoads) {
  TestProgram t;
  t.drive.MakeDir("L2/L3/L4/L5/L6/L7/L8/L9/L10");
  EXPECT_EQ(RunGp(t, {}, {"q"}), 0);
  ASSERT_EQ(t.Reads(), 1u);
  EXPECT_EQ(t.Seen(0, 15).find("Tree Too Wide"), std::string::npos);
  // Row 1, level 10: the root is level 1, and a chain without branches stays on one row.
  ASSERT_NE(t.P().tree.ActiveSlot().Grid.At(1, 10), nullptr);
  EXPECT_EQ(t.P().tree.ActiveSlot().Grid.At(1, 10)->Name, "L10");
  EXPECT_NE(t.Seen(0, 4).find("─ L7 "), std::string::npos) << t.Seen(0, 4);
}

TEST(Startup, SevenLevelsLoad) {
  TestProgram t;
  t.drive.MakeDir("L2/L3/L4/L5/L6/L7");
  EXPECT_EQ(RunGp(t, {}, {"q"}), 0);
  EXPECT_EQ(t.P().tree.ActiveSlot().Grid.At(1, 7)->Name, "L7");
  EXPECT_NE(t.Seen(0, 4).find("─ L7 "), std::string::npos) << t.Seen(0, 4);
}

TEST(Startup, AMonochromeTerminalStartsInBlackAndWhite) {
  TestProgram t(video::Mono);
  Program& p = t.Start();
  t.keys = ScriptedKeys({"q"});
  EXPECT_EQ(RunProgram(p, {}), 0);
  EXPECT_EQ(p.frame.StartMode, StartDisplay::Monochrome);
  EXPECT_EQ(t.drive.ReadFile("gpprms.dat")[105], 0);
}

TEST(Banner, TwoRowsAndTheLoadingFrame) {
  TestProgram t;
  Program& p = t.Start();
  Banner(PenOf(p.m, p.frame));
  EXPECT_EQ(t.Row(1).substr(0, 36), "   GleamyPolish Disk Back-up Program");
  EXPECT_EQ(t.Row(1).substr(36), std::string(44, ' '));
  // Three blanks and a 12-letter name fill columns 1 to 15, so column 4 is the name's first letter
  // and column 17 the D of Disk.
  EXPECT_EQ(t.Attr(4, 1), 0x74);
  EXPECT_EQ(t.Attr(17, 1), 0x70);
  EXPECT_EQ(t.Attr(80, 1), 0x70);
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(t.Attr(col, 2), 0x70) << col;
  std::string rule;
  for (int i = 0; i < 80; ++i) rule += "─";
  EXPECT_EQ(t.Row(3), rule);
  EXPECT_EQ(t.Row(24), rule);
  EXPECT_EQ(t.Row(25), std::string(80, ' '));
}

}  // namespace
}  // namespace gp
