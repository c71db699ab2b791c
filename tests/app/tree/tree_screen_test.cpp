/*
 * Drives the tree screen with scripted keys and checks the text, colours and cursor of an
 * 80-column screen. Tests of the running screen make directories on a test drive, then scan drive
 * C, lay out the tree and run the screen loop, in that order, since each step uses the result of
 * the one before. The harness keeps the picture shown at each key read: Seen(n, ...) is the screen
 * after n keys, while Row and Attr look at the present screen. The window has 19 lines, and grid
 * row r stands on screen row r - top + 3.
 */
#include "tree/tree_screen.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/screen_loop.h"
#include "support/ordinary_user.h"
#include "support/test_program.h"
#include "term/scripted_keys.h"
#include "tree/tree_builder.h"
#include "tree/tree_draw.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {
namespace {

using test::TestProgram;

// A UTF-8 text padded with blanks to 80 screen columns.
std::string Padded(std::string text) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the three bytes of ─
  // count as one column.
  int columns = 0;
  for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
  // The text must not be wider than 80 columns: a negative difference would become a huge unsigned
  // count and append would throw.
  text.append(static_cast<std::size_t>(80 - columns), ' ');
  return text;
}

// Takes a string and not a char because a line-drawing glyph is several bytes in UTF-8.
std::string Repeat(const char* glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

// Scans and lays out drive C, as start-up does, then runs the tree screen
// over the keys given.
void RunTree(TestProgram& t, std::string_view startDir, std::initializer_list<ScriptItem> keys) {
  // Start comes first because it yields the Program that the later steps work on.
  Program& p = t.Start(startDir);
  p.tree.ShowScanProgress = false;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  t.keys.Add(keys);
  RunScreens(p, p.tree.Slots[0].Root);
  // A key left over means that the loop ended before the script did.
  EXPECT_EQ(t.keys.Remaining(), 0u);
}

// Gives four grid rows. A first child stays on its parent's row, so the root, A, A1 and A1X share
// row 1; A2, B and C with C1 take one row each.
void MakeExampleTree(TestProgram& t) {
  t.drive.MakeDir("A/A1/A1X");
  t.drive.MakeDir("A/A2");
  t.drive.MakeDir("B");
  t.drive.MakeDir("C/C1");
}

TEST(TreeScreen, DrawsTheExampleTreeRowByRow) {
  TestProgram t;
  MakeExampleTree(t);
  // A file marks only the directory that holds it: A, two levels up, keeps its plain colour in the
  // checks below.
  t.drive.WriteFile("A/A1/A1X/NEW.TXT", "changed");
  RunTree(t, "", {"q"});
  // Each level is 11 columns wide: branch signs stand in columns 12 and 23, names start in columns
  // 14, 25 and 36. Dashes fill what the name leaves. After A there are seven and then ┬; after C
  // there are eight, because its only child needs no branch sign.
  EXPECT_EQ(t.Row(4), Padded("  C:(ROOT) ┬ A " + Repeat("─", 7) + "┬ A1 " + Repeat("─", 7) + " A1X"));
  EXPECT_EQ(t.Row(5), Padded(std::string(11, ' ') + "│" + std::string(10, ' ') + "└ A2"));
  EXPECT_EQ(t.Row(6), Padded(std::string(11, ' ') + "├ B"));
  EXPECT_EQ(t.Row(7), Padded(std::string(11, ' ') + "└ C " + Repeat("─", 8) + " C1"));
  for (int row = 8; row <= 22; ++row) EXPECT_EQ(t.Row(row), std::string(80, ' ')) << row;
  // Names with archive files stand out; the lines are plain text.
  EXPECT_EQ(t.Attr(36, 4), 0x70);  // A1X
  EXPECT_EQ(t.Attr(14, 4), 0x1F);  // A
  EXPECT_EQ(t.Attr(12, 4), 0x17);
  EXPECT_EQ(t.Attr(16, 4), 0x17);
  EXPECT_EQ(t.Row(3), Repeat("─", 80));
  EXPECT_EQ(t.Row(23), Repeat("─", 80));
}

// The vertical lines belong to grid rows, not screen rows: a window scrolled
// into the middle of a long list of children still shows the line of every
// level whose directory has a later sibling further down.
TEST(TreeScreen, VerticalLinesInAScrolledWindow) {
  std::vector<testing::TreeSpec> children;
  for (int i = 1; i <= 22; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "A%02d", i);
    children.push_back({name});
  }
  // X shares the row of A03 and Y takes a row of its own, so from A04 on each name sits one grid
  // row below its number: A04 on 5, A22 on 23, and then B on 24.
  children[2].children = {{"X"}, {"Y"}};
  auto tree = testing::BuildTree({{"A", children}, {"B", {{"B1"}}}});
  TestProgram t;
  Program& p = t.Start();
  p.m.con.TextMode(video::Color80);
  LayoutTree(p.m, p.frame, p.tree, tree.get());
  ASSERT_EQ(p.tree.ActiveSlot().RowCount, 24);

  const std::string level2 = std::string(11, ' ') + "│";
  const std::string level3 = level2 + std::string(10, ' ');
  // The third number is the top offset. With 3 the window holds grid rows 4 to 22, so neither A03
  // nor B is in it. The line in column 12 is there because B follows A, and the one in column 23
  // passes Y because A04 follows A03.
  DrawTree(PenOf(p.m, p.frame), p.tree.ActiveSlot().Grid, TreeCursor{1, 1, 3, 0});
  EXPECT_EQ(t.Row(4), Padded(level3 + "│" + std::string(10, ' ') + "└ Y"));  // grid row 4
  EXPECT_EQ(t.Row(5), Padded(level3 + "├ A04"));
  EXPECT_EQ(t.Row(22), Padded(level3 + "├ A21"));
  EXPECT_EQ(t.Row(23), std::string(80, ' '));  // 19 rows and no more

  // Blanks the window so that nothing left from the first drawing can satisfy the checks on the
  // second.
  ClearRows(PenOf(p.m, p.frame), 4, 22);
  // Offset 5 gives the last full window, grid rows 6 to 24. A22 closes its own level with └, while
  // the line in column 12 goes on to B one row below.
  DrawTree(PenOf(p.m, p.frame), p.tree.ActiveSlot().Grid, TreeCursor{1, 1, 5, 0});
  EXPECT_EQ(t.Row(4), Padded(level3 + "├ A05"));
  EXPECT_EQ(t.Row(21), Padded(level3 + "└ A22"));
  EXPECT_EQ(t.Row(22), Padded(std::string(11, ' ') + "└ B " + Repeat("─", 7) + "─ B1"));
  EXPECT_EQ(t.Attr(12, 21), 0x17);
}

// DOS ends in column 16; after a blank, five dashes fill columns 18 to 22, and the ─ in column 23
// stands where ┬ would be if DOS had a second child.
TEST(TreeScreen, ShortNamesWithChildrenShowTheRestOfTheLine) {
  TestProgram t;
  t.drive.MakeDir("DOS/UTIL");
  RunTree(t, "", {"q"});
  EXPECT_EQ(t.Text(12, 28, 4), "─ DOS " + Repeat("─", 5) + "─ UTIL");
}

TEST(TreeScreen, TitleLegendAndPathLine) {
  TestProgram t;
  MakeExampleTree(t);
  // Two keys give two pictures: number 0 with the switch on, as it is at the start, and number 1
  // after F1 has turned it off.
  RunTree(t, "", {Ext(key::F1), "q"});
  const TestProgram& seen = t;
  // The blank after (ON) makes both texts exactly 80 columns wide, so one drawn over the other
  // leaves no stray bracket.
  EXPECT_EQ(seen.Seen(0, 1), Padded("Directory Tree" + std::string(15, ' ') +
                                    "F1=Access Directories with Archive Files Only (ON) "));
  EXPECT_EQ(seen.Seen(1, 1), Padded("Directory Tree" + std::string(15, ' ') +
                                    "F1=Access Directories with Archive Files Only (OFF)"));
  EXPECT_EQ(t.Attr(30, 1), 0x1B);
  EXPECT_EQ(t.Attr(32, 1), 0x1E);
  EXPECT_EQ(t.Attr(77, 1), 0x1B);  // OFF
  EXPECT_EQ(seen.Seen(0, 2), Padded("  PATH >> C:\\"));
  // The label fills columns 1 to 10 and the path begins in column 11, so these two probes lie on
  // either side of the colour change.
  EXPECT_EQ(t.Attr(3, 2), 0x74);
  EXPECT_EQ(t.Attr(11, 2), 0x70);
  EXPECT_EQ(seen.Seen(0, 24),
            " Cursor: Arrow keys, PgUp/PgDn   C=Create Directory   H=Help             M=Menu ");
  EXPECT_EQ(seen.Seen(0, 25),
            Padded(" RETURN to select directory      R=Remove Directory   F3=Change Drive    Q=Quit"));
  EXPECT_EQ(t.Attr(2, 24), 0x70);   // "Cursor:"
  EXPECT_EQ(t.Attr(10, 24), 0x74);  // "Arrow keys"
  EXPECT_EQ(t.Attr(34, 24), 0x74);  // "C"
  EXPECT_EQ(t.Attr(35, 24), 0x70);
  // The cursor sits on the blank in front of the root's name.
  EXPECT_EQ(seen.SeenCursor(0).Column, 2);
  EXPECT_EQ(seen.SeenCursor(0).Row, 4);
  EXPECT_EQ(seen.SeenCursor(1).Column, 2);
  EXPECT_EQ(seen.SeenCursor(1).Row, 4);
}

TEST(TreeScreen, ShortLegendForTheDestinationBrowser) {
  TestProgram t;
  Program& p = t.Start();
  // Writing the legend moves the console cursor. CursorTarget is the place where it has to stand
  // afterwards, which WhereX and WhereY check below.
  p.tree.CursorTarget = ScreenPos{13, 6};
  DrawTreeLegend(PenOf(p.m, p.frame), p.tree, false);
  EXPECT_EQ(t.Row(24), Padded(std::string(18, ' ') + " Cursor: Arrow keys, PgUp/PgDn   "));
  EXPECT_EQ(t.Row(25), Padded(std::string(18, ' ') + " RETURN to select directory      ESC to abort"));
  EXPECT_EQ(t.con.WhereX(), 13);
  EXPECT_EQ(t.con.WhereY(), 6);
  // The words "Directory Tree" are left out here, yet the F1 text keeps its place from column 30
  // on.
  DrawTreeTitle(PenOf(p.m, p.frame), p.tree, true, false);
  EXPECT_EQ(t.Row(1),
            Padded(std::string(29, ' ') + "F1=Access Directories with Archive Files Only (ON) "));
}

TEST(TreeScreen, ArchiveOnlyMovesAmongChangedDirectories) {
  TestProgram t;
  MakeExampleTree(t);
  // A1X, B and C1 get files; A, A1 and C hold none themselves, so the cursor passes over them
  // while the switch is on.
  for (const char* f : {"A/A1/A1X/F.TXT", "B/F.TXT", "C/C1/F.TXT"}) t.drive.WriteFile(f, "x");
  // Eight keys give eight reads, one for each entry of steps: entry i is the picture after i keys.
  // Left goes back through the same sequence as Up, not up to the parent.
  RunTree(t, "",
          {Ext(key::Down), Ext(key::Down), Ext(key::Down), Ext(key::Down), Ext(key::F1), Ext(key::Up),
           Ext(key::Left), "q"});
  const TestProgram& seen = t;
  struct Step {
    const char* path;
    int column, row;
  } steps[] = {
      {"C:\\", 2, 4},               // start
      {"C:\\A\\A1\\A1X\\", 35, 4},  // Down
      {"C:\\B\\", 13, 6},           // Down
      {"C:\\C\\C1\\", 24, 7},       // Down
      {"C:\\C\\C1\\", 24, 7},       // Down: nothing further
      {"C:\\C\\C1\\", 24, 7},       // F1 off
      {"C:\\C\\", 13, 7},           // Up: C counts now
      {"C:\\B\\", 13, 6},           // Left
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen.Seen(i, 2), Padded(std::string("  PATH >> ") + steps[i].path));
    EXPECT_EQ(seen.SeenCursor(i).Column, steps[i].column);
    EXPECT_EQ(seen.SeenCursor(i).Row, steps[i].row);
  }
  EXPECT_EQ(t.P().frame.CurrentPath, "C:\\B\\");
}

// A directory the user may not read shows as changed and is a stop of the
// archive-only cursor: it may hold files a back-up must copy.
TEST(TreeScreen, ADirectoryThatMayNotBeReadIsHighlightedAndVisited) {
  TestProgram t;
  t.drive.MakeDir("EMPTY");
  t.drive.WriteFile("LOCKED/NEW.TXT", "x");
  t.drive.MakeDir("ZED");
  // The file has to be there before the mode is taken away, since an ordinary user could not
  // create it afterwards.
  ASSERT_EQ(chmod(t.drive.HostPath("LOCKED").c_str(), 0), 0);
  // The superuser can read a directory whatever its mode, so the body runs as an ordinary user.
  // Failed checks are gathered as text and handed back: an empty text means that all of them held,
  // and no value means that the run was not possible and the test is skipped.
  std::optional<std::string> report =
      test::AsOrdinaryUser(t.drive.Root(), t.drive.HostPath("LOCKED"), [&] {
        test::Findings f;
        Program& p = t.Start();
        p.tree.ShowScanProgress = false;
        ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
        LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
        t.keys.Add({Ext(key::Down), Ext(key::Down), "q"});
        RunScreens(p, p.tree.Slots[0].Root);
        f.Check(t.keys.Remaining() == 0, "every key was read");
        // Grid rows 1 to 3 are screen rows 4 to 6, the names from column 14.
        f.Check(t.Text(14, 19, 5) == "LOCKED", "LOCKED is on row 5");
        f.Check(t.Attr(14, 5) == 0x70, "LOCKED is highlighted");
        f.Check(t.Attr(14, 4) == 0x1F && t.Attr(14, 6) == 0x1F, "EMPTY and ZED are not");
        const TestProgram& seen = t;
        f.Check(seen.SeenCursor(1).Column == 13 && seen.SeenCursor(1).Row == 5, "Down stops on LOCKED");
        f.Check(seen.Seen(1, 2) == Padded("  PATH >> C:\\LOCKED\\"), "the path line names it");
        f.Check(seen.SeenCursor(2).Row == 5, "no other directory is visited");
        return f.Text();
      });
  if (!report) GTEST_SKIP() << "no user here who may not read a directory of mode 000";
  EXPECT_EQ(*report, "");
}

TEST(TreeScreen, WithNothingChangedNoKeyMoves) {
  TestProgram t;
  MakeExampleTree(t);
  // The switch is on from the start and no directory holds a file, so there is no stop to go to.
  // End and PgDn stay on the root too instead of taking the nearest name.
  RunTree(t, "", {Ext(key::Down), Ext(key::Right), Ext(key::End), Ext(key::PgDn), "q"});
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(t.SeenCursor(i).Column, 2);
    EXPECT_EQ(t.SeenCursor(i).Row, 4);
  }
}

// Root with D01 ... Dn: grid row r holds Dr.
void MakeFlatTree(TestProgram& t, int n) {
  char name[16];
  for (int i = 1; i <= n; ++i) {
    // Two digits keep the order by name equal to the order by number, up to 99.
    std::snprintf(name, sizeof name, "D%02d", i);
    t.drive.MakeDir(name);
  }
}

TEST(TreeScreen, ScrollingAndPagingInAFortyRowTree) {
  TestProgram t;
  MakeFlatTree(t, 40);
  // F1 comes first because no directory here holds a file, and with the switch on no Down would
  // move. It also shifts the count: read 20 is the picture after F1 and 19 Downs.
  std::vector<PcKey> keys = {Ext(key::F1)};
  for (int i = 0; i < 20; ++i) keys.push_back(Ext(key::Down));
  for (std::uint8_t k : {key::PgDn, key::End, key::Home, key::PgDn, key::PgUp}) keys.push_back(Ext(k));
  keys.push_back(Plain('q'));
  Program& p = t.Start();
  p.tree.ShowScanProgress = false;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  // The root shares row 1 with D01, so 40 directories need 40 rows and not 41.
  EXPECT_EQ(p.tree.ActiveSlot().RowCount, 40);
  t.keys = ScriptedKeys(keys);
  RunScreens(p, p.tree.Slots[0].Root);

  const TestProgram& seen = t;
  // A page is 18 rows, one less than the window. From D20 at offset 1, PgDn goes to D38 at offset
  // 19, and 38 - 19 + 3 is row 22 again. The last PgUp goes from grid row 19 to row 1 and stops on
  // D01, not on the root that shares that row.
  struct Step {
    std::size_t read;
    const char* top;   // the name on screen row 4
    const char* path;  // the directory under the cursor
    int row;           // its screen row
  } steps[] = {
      {20, "D01", "C:\\D19\\", 22},  // 19 Downs: the last row of the window
      {21, "D02", "C:\\D20\\", 22},  // one more scrolls by one row
      {22, "D20", "C:\\D38\\", 22},  // PgDn: 18 rows down, still on row 22
      {23, "D22", "C:\\D40\\", 22},  // End
      {24, "D01", "C:\\", 4},        // Home
      {25, "D01", "C:\\D19\\", 22},  // PgDn from the root stops 18 rows down
      {26, "D01", "C:\\D01\\", 4},   // PgUp
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.read);
    EXPECT_EQ(seen.Seen(s.read, 14, 16, 4), s.top);
    EXPECT_EQ(seen.Seen(s.read, 2), Padded(std::string("  PATH >> ") + s.path));
    EXPECT_EQ(seen.SeenCursor(s.read).Row, s.row);
  }
  // D20 is the bottom line before PgDn and the top line after it, so successive pages overlap by
  // one row.
  EXPECT_EQ(seen.Seen(21, 14, 16, 22), "D20");
}

TEST(TreeScreen, PageDownToANearChangedDirectoryKeepsTheWindow) {
  TestProgram t;
  MakeFlatTree(t, 30);
  t.drive.WriteFile("D03/F.TXT", "x");
  // D03 is the only stop, so PgDn cannot go its full 18 rows. Grid row 3 is already in the window,
  // which therefore does not scroll.
  RunTree(t, "", {Ext(key::PgDn), "q"});
  EXPECT_EQ(t.Seen(1, 2), Padded("  PATH >> C:\\D03\\"));
  EXPECT_EQ(t.SeenCursor(1).Row, 6);
  EXPECT_EQ(t.P().tree.Cursor.TopOffset, 0);
}

TEST(TreeScreen, StartsOnTheStartDirectory) {
  // For D15 the offset is 4, and 15 - 4 + 3 gives row 14. The tree has only 20 rows, so the window
  // then ends in blank lines: the starting offset is not held to 1, where the last full window
  // would begin.
  struct Case {
    const char* startDir;
    const char* path;
    int column, row, top;
  } cases[] = {
      {"", "C:\\", 2, 4, 0},
      {"D15", "C:\\D15\\", 13, 14, 4},  // row 15 shows as the window's 11th line
      {"D07", "C:\\D07\\", 13, 10, 0},
      {"HID/SUB", "C:\\", 2, 4, 0},  // below a hidden root directory: not in the tree
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startDir);
    TestProgram t;
    MakeFlatTree(t, 20);
    t.drive.MakeDir("HID/SUB");
    // With HID hidden, the start directory has no node in the tree, and the cursor falls back to
    // the root.
    t.SetDosAttributes("HID", 0x12);
    RunTree(t, c.startDir, {"q"});
    EXPECT_EQ(t.Seen(0, 2), Padded(std::string("  PATH >> ") + c.path));
    EXPECT_EQ(t.SeenCursor(0).Column, c.column);
    EXPECT_EQ(t.SeenCursor(0).Row, c.row);
    EXPECT_EQ(t.P().tree.Cursor.TopOffset, c.top);
  }
}

TEST(TreeScreen, EscapeEndsAtOnce) {
  TestProgram t;
  MakeExampleTree(t);
  RunTree(t, "", {Plain(key::Esc)});
  // A single read shows that no further key, such as a confirmation, is asked for.
  EXPECT_EQ(t.Reads(), 1u);
}

TEST(TreeScreen, KeyTable) {
  // The extended flag is part of the key: code 61 is F3 when extended and = when plain, and 59 is
  // F1 or a semicolon. Letters are listed in lower case, the form in which ReadKeyCode returns
  // plain ones.
  struct Case {
    PcKey key;
    TreeCommand command;
  } cases[] = {
      {Ext(key::Right), TreeCommand::Next},
      {Ext(key::Down), TreeCommand::Next},
      {Plain(key::CtrlD), TreeCommand::Next},
      {Plain(key::CtrlX), TreeCommand::Next},
      {Ext(key::Left), TreeCommand::Previous},
      {Ext(key::Up), TreeCommand::Previous},
      {Plain(key::CtrlS), TreeCommand::Previous},
      {Plain(key::CtrlE), TreeCommand::Previous},
      {Ext(key::PgDn), TreeCommand::PageDown},
      {Plain(key::CtrlC), TreeCommand::PageDown},
      {Ext(key::PgUp), TreeCommand::PageUp},
      {Plain(key::CtrlR), TreeCommand::PageUp},
      {Ext(key::Home), TreeCommand::First},
      {Ext(key::End), TreeCommand::Last},
      {Plain('c'), TreeCommand::CreateDirectory},
      {Ext('c'), TreeCommand::None},
      {Plain('r'), TreeCommand::RemoveDirectory},
      {Ext(key::F3), TreeCommand::ChangeDrive},
      {Plain('='), TreeCommand::None},
      {Ext(key::F1), TreeCommand::ToggleArchiveOnly},
      {Plain(';'), TreeCommand::None},
      {Plain('m'), TreeCommand::MainMenu},
      {Plain(key::Return), TreeCommand::OpenDirectory},
      {Plain('h'), TreeCommand::Help},
      {Plain(key::Esc), TreeCommand::Quit},
      {Plain('q'), TreeCommand::Quit},
      {Ext(key::F10), TreeCommand::Quit},
      {Ext(113), TreeCommand::Quit},  // Alt-F10 has the code of q
      {Plain('k'), TreeCommand::None},
      {Plain('p'), TreeCommand::None},
      {Plain('x'), TreeCommand::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TreeCommandFor(c.key), c.command)
        << "code " << int(c.key.code) << (c.key.extended ? " extended" : " plain");
  }
}

TEST(TreeScreen, StartInDirectoryOpensItBeforeDrawingTheTree) {
  TestProgram t;
  MakeExampleTree(t);
  Program& p = t.Start("B");
  // Has to be set before RunScreens, which then opens the start directory ahead of the tree.
  p.frame.settings.StartInTree = false;
  p.tree.ShowScanProgress = false;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  t.keys.Add({Plain(key::Esc), "q"});
  RunScreens(p, p.tree.Slots[0].Root);
  // The first key goes to the directory screen of the start directory; the
  // tree is drawn only when it returns, and it is not opened again.
  ASSERT_EQ(t.Reads(), 2u);
  // The directory screen has its path line on row 1 and the tree screen on row 2, which tells the
  // two pictures apart.
  EXPECT_EQ(t.Seen(0, 1, 15, 1), "  PATH >> C:\\B\\");
  EXPECT_EQ(t.Seen(0, 1, 14, 4).find("C:(ROOT)"), std::string::npos);
  EXPECT_EQ(t.Seen(1, 1, 14, 1), "Directory Tree");
  EXPECT_EQ(t.Seen(1, 2), Padded("  PATH >> C:\\B\\"));
  EXPECT_FALSE(p.tree.OpenDirectoryFirst);
}

// Host directory names with blanks, control bytes, a line feed, UTF-8 and
// more than eight characters appear by their DOS names, one per row, and
// nothing of the host name reaches the screen.
TEST(TreeScreen, HostNamesOfAnyBytesShowTheirDosNames) {
  TestProgram t;
  // ESC [2J clears a terminal and a line feed breaks a row, so a host name let through would spoil
  // the whole picture and not just its own line.
  const std::vector<std::string> hostNames = {
      "My Documents",  "ctl\x01\x1b[2J", "new\nline", "caf\xc3\xa9", "a directory name of some length",
      "archive.tar.gz"};
  for (const std::string& name : hostNames) t.drive.MakeDir(name);
  RunTree(t, "", {"q"});

  const DirNode* root = t.P().tree.Slots[0].Root;
  std::vector<std::string> names;
  for (const DirNode* c = root->FirstChild; c != nullptr; c = c->NextSibling) names.push_back(c->Name);
  // Stops here unless each host name has a node, because the loop below finds the last branch by
  // this count.
  ASSERT_EQ(names.size(), hostNames.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_LE(names[i].size(), 8u);
    // Bytes of a UTF-8 sequence fail whether char is signed or not: they are either negative or at
    // least 0x80.
    for (char ch : names[i]) EXPECT_TRUE(ch > ' ' && ch < 0x7F) << int(ch);
    // The first child shares the root's row, the last one closes the line, and those between
    // branch off it.
    const char* branch = i == 0                  ? "  C:(ROOT) ┬ "
                         : i + 1 == names.size() ? "           └ "
                                                 : "           ├ ";
    EXPECT_EQ(t.Row(4 + static_cast<int>(i)), Padded(branch + names[i]));
  }
  // A blank row right after the last name shows that no name took up a second row.
  EXPECT_EQ(t.Row(4 + static_cast<int>(names.size())), std::string(80, ' '));
}

}  // namespace
}  // namespace gp
