// The F5 panel on the directory screen: its two stages as drawn, the
// selection and its highlight, the filter reloads of FILE DISPLAY, and the
// ways out of CHANGE ATTRIBUTE that must leave the filter as it was.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "files/dialog_fixture.h"

namespace gp::test {
namespace {

using enum ColorRole;

const PcKey kF1 = Ext(key::F1), kF5 = Ext(key::F5), kRight = Ext(key::Right), kLeft = Ext(key::Left);
const PcKey kEsc = Plain(key::Esc);

const std::vector<Drawn> kFileDisplayStage =
    InInputBox(17, {
                       {1, 14, "         FILE DISPLAY          ", BarText},
                       {4, 15, "F1", MenuKey},
                       {6, 15, " - Change setting/display", MenuText},
                       {4, 16, "C", MenuKey},
                       {5, 16, " - Change Attribute", MenuText},
                       {1, 18, "║    ", Normal},
                       {6, 18, "ARC", BarLabel},
                       {10, 18, "SYS HID R/O", BrightText},
                       {21, 18, " ALL", Normal},
                       {25, 18, "      ║", Normal},
                       {6, 19, "YES", Answer},
                       {10, 19, " NO", Answer},
                       {14, 19, " NO", Answer},
                       {18, 19, " NO", Answer},
                       {22, 19, " NO", Answer},
                   });

const std::vector<Drawn> kChangeAttributeStage = {
    {1, 14, "       CHANGE ATTRIBUTE        ", BarText},
    {4, 15, "F1", MenuKey},
    {6, 15, " - Change setting", MenuText},
    {23, 15, "        ", Normal},
    {4, 16, "RETURN", MenuKey},
    {10, 16, " to execute    ", MenuText},
    {1, 18, "║       ", Normal},
    {9, 18, "ARC", BarLabel},
    {13, 18, "SYS HID R/O", BrightText},
    {24, 18, "       ║", Normal},
    {9, 19, "YES", Answer},
    {13, 19, " NO", Answer},
    {17, 19, " NO", Answer},
    {21, 19, " NO", Answer},
    {24, 19, "       ║", Normal},
};

class FileDisplayPanelTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped()) return;
    r.File("DATA/NEW.TXT");            // archive set
    r.File("DATA/SAVED.TXT", "0x0");   // backed up
    r.File("DATA/LOCKED.TXT", "0x1");  // read-only, backed up
  }

  // Before each of the first `reads` key reads: which label of row 18 is in
  // the selected role (0 for ARC ... 4 for ALL, -1 for none), with the first
  // label at `column` as the stage then on the screen draws it.
  void WatchSelection(std::size_t reads) {
    for (std::size_t n = 0; n < reads; ++n) {
      r.t.BeforeRead(n, [this, n] {
        const bool second = r.t.Text(1, 31, 14) == "       CHANGE ATTRIBUTE        ";
        const int first = second ? 9 : 6;
        int lit = -1;
        for (int i = 0; i < (second ? 4 : 5); ++i)
          if (r.t.AllAttr(first + 4 * i, first + 4 * i + 2, 18, RoleByte(BarLabel))) lit = i;
        selection_[n] = second ? 10 + lit : lit;
      });
    }
  }

  // Read number -> highlighted label; 10 + label in CHANGE ATTRIBUTE.
  std::map<std::size_t, int> selection_;
};

TEST_F(FileDisplayPanelTest, StagesAreDrawnAsLaidOut) {
  r.Open();
  std::string firstStage, secondStage, backInFirst;
  r.t.BeforeRead(1, [&] { firstStage = r.Mismatches(kFileDisplayStage); });
  r.t.BeforeRead(2, [&] { secondStage = r.Mismatches(kChangeAttributeStage); });
  r.t.BeforeRead(3, [&] { backInFirst = r.Mismatches(kFileDisplayStage); });
  bool cursorAfter = true;
  r.t.BeforeRead(4, [&] { cursorAfter = r.t.con.CursorVisible(); });
  r.Run({kF5, "c", kEsc, kEsc, kEsc});
  EXPECT_EQ(firstStage, "");
  EXPECT_EQ(secondStage, "");
  // Stage 2's longer key line leaves one blank behind "Change Attribute".
  EXPECT_EQ(backInFirst, "");
  // ESC from the panel: the left panel cleared, the legend whole.
  EXPECT_TRUE(r.LeftPanelClear());
  EXPECT_EQ(r.t.Text(22, 41, 25), "F4/A=Archive Only(ON");
  EXPECT_FALSE(cursorAfter);
}

// The selection runs round five flags in FILE DISPLAY and four in CHANGE
// ATTRIBUTE, is carried between them, and a carried ALL lights no label.
TEST_F(FileDisplayPanelTest, SelectionAndItsHighlight) {
  r.Open();
  WatchSelection(17);
  r.Run({kF5, kRight, kRight, kRight, kRight, kRight, kLeft, "c", kF1, kRight, kRight, kRight, kRight,
         Plain(key::CtrlS), kEsc, Plain(key::CtrlD), kEsc, kEsc});
  const std::map<std::size_t, int> expected = {
      {1, 0},   {2, 1},   {3, 2},   {4, 3},   {5, 4},  // FILE DISPLAY: ARC .. ALL
      {6, 0},                                          // round to ARC
      {7, 4},                                          // Left from ARC is ALL
      {8, 9},   {9, 9},                                // ALL carried: none lit, F1 toggles it unseen
      {10, 11}, {11, 12}, {12, 13}, {13, 10},          // (4 + 1) mod 4 is SYS, round to ARC
      {14, 13},                                        // Ctrl-S: left to R/O
      {15, 3},                                         // back with R/O
      {16, 4},                                         // Ctrl-D: right to ALL
  };
  for (const auto& [read, lit] : expected) EXPECT_EQ(selection_[read], lit) << "at read " << read;
  // The borrowed ALL went back as it was.
  EXPECT_FALSE(r.t.P().dir.DisplayFilter.All);
  EXPECT_TRUE(r.t.P().dir.ArchiveFilesOnly);
}

TEST_F(FileDisplayPanelTest, FileDisplayReloadsAtEveryChange) {
  Program& p = r.Open();
  std::string afterArc, afterAll;
  r.t.BeforeRead(2, [&] { afterArc = r.Name(5); });
  r.t.BeforeRead(4, [&] {
    afterAll = r.Name(5) + "|" + r.Name(6) + "|" + r.Name(7) + "|" + r.t.Text(40, 42, 25);
  });
  // ARC off: nothing is selected; ALL on: everything, Archive Only OFF.
  r.Run({kF5, kF1, kLeft, kF1, Ext(key::F10), kEsc});
  EXPECT_EQ(afterArc, "            ");
  EXPECT_EQ(afterAll, "NEW     .TXT|SAVED   .TXT|LOCKED  .TXT|OFF");
  EXPECT_FALSE(p.dir.DisplayFilter.Arc);
  EXPECT_TRUE(p.dir.DisplayFilter.All);
  EXPECT_FALSE(p.dir.ArchiveFilesOnly);
  EXPECT_EQ(r.t.Text(2, 5, 5), "   3");
  // F10 leaves without the legend redrawn, the panel cleared all the same.
  EXPECT_TRUE(r.LeftPanelClear());

  // R/O alone lists LOCKED.TXT only; the filter lasts into the next visit.
  r.Run({kF5, kLeft, kF1, kLeft, kF1, kEsc, kEsc});
  EXPECT_FALSE(p.dir.DisplayFilter.All);
  EXPECT_TRUE(p.dir.DisplayFilter.ReadOnly);
  EXPECT_EQ(r.Name(5), "LOCKED  .TXT");
  EXPECT_EQ(r.t.Text(2, 5, 5), "   1");
  r.Run({kEsc});
  EXPECT_EQ(r.Name(5), "LOCKED  .TXT");
}

// Neither ESC in CHANGE ATTRIBUTE nor a change declined at its prompt
// changes a file or the filter, however the values were toggled; RETURN
// always ends the stage. The prompt reads RETURN, ESC and 68 without the
// lower-casing: an upper-case D or F10 declines, a lower-case d does not.
TEST_F(FileDisplayPanelTest, LeavingWithoutApplyingChangesNothing) {
  Program& p = r.Open();
  const DisplayFilterFlags before = p.dir.DisplayFilter;
  const int count = r.Listed().ArchiveCount;
  for (const PcKey decline : {kEsc, Plain('D'), Ext(key::F10)}) {
    r.t.ForgetSeen();
    r.Run({kF5, "c", kF1, kRight, kRight, kRight, kF1, Plain(key::Return), "d", decline, kEsc, kEsc});
    EXPECT_EQ(r.t.Seen(8, 1, 52, 2), " New Attribute :  ARC=Off  SYS=Off  HID=Off  R/O=On ");
    EXPECT_EQ(r.t.Seen(10, 1, 31, 14), "         FILE DISPLAY          ");
    EXPECT_EQ(p.dir.DisplayFilter.Arc, before.Arc);
    EXPECT_EQ(p.dir.DisplayFilter.ReadOnly, before.ReadOnly);
    EXPECT_EQ(r.Attr("C:\\DATA\\NEW.TXT"), attr::Archive);
    EXPECT_EQ(r.Listed().ArchiveCount, count);
  }
  // ESC in the stage itself, after toggling.
  r.Run({kF5, "c", kF1, kRight, kF1, kEsc, kEsc, kEsc});
  EXPECT_TRUE(p.dir.DisplayFilter.Arc);
  EXPECT_FALSE(p.dir.DisplayFilter.Sys);
  EXPECT_EQ(r.Attr("C:\\DATA\\NEW.TXT"), attr::Archive);
}

// In CHANGE ATTRIBUTE the list keys act as on the directory screen, with
// its redraws; Q ends the program from there.
TEST_F(FileDisplayPanelTest, ListKeysAndQuitAsOnTheDirectoryScreen) {
  r.File("DATA/MORE.TXT");
  r.Open();
  r.Run({kF5, "c", " ", " ", Ext(key::Up), kEsc, kEsc, kEsc});
  EXPECT_TRUE(r.Tagged(5));
  EXPECT_TRUE(r.Tagged(6));
  EXPECT_TRUE(r.Bar(5));
  EXPECT_EQ(r.t.Text(2, 5, 9), "   2");
  r.Run({kF5, "c", "t", kEsc, kEsc, kEsc});
  EXPECT_TRUE(r.Tagged(5));
  EXPECT_EQ(r.t.Text(2, 5, 9), "   2");

  EXPECT_EQ(r.Run({kF5, "c", kF1, "q"}), DirectoryChoice::Quit);
  EXPECT_TRUE(r.t.P().dir.DisplayFilter.Arc);
}

TEST_F(FileDisplayPanelTest, ReturnOnAnEmptyListOnlyLeavesTheStage) {
  Program& p = r.Open();
  r.Run({kF5, kF1, "c", kRight, kRight, kF1, Plain(key::Return), kEsc, kEsc});
  EXPECT_EQ(r.t.Seen(7, 1, 31, 14), "         FILE DISPLAY          ");
  EXPECT_EQ(r.Attr("C:\\DATA\\NEW.TXT"), attr::Archive);
  EXPECT_FALSE(p.dir.DisplayFilter.Hid);
}

}  // namespace
}  // namespace gp::test
