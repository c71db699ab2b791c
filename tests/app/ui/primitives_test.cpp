/*
 * Checks the drawing helpers cell by cell on a screen filled with dots in attribute 0x02. A dot
 * that is still there proves that a helper stayed inside its area, and the attribute shows whether
 * it used its own colour or the one selected before the call.
 */
#include "ui/primitives.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_program.h"
#include "ui/colors.h"

namespace gp {
namespace {

std::string Rep(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct PrimitivesTest : ::testing::Test {
  test::TestProgram h;
  // Also called in the middle of a test to get a fresh background.
  void SetUp() override {
    h.con.TextMode(video::Color80);
    // A full screen of dots, so that untouched cells show.
    h.con.SetTextAttr(0x02);
    for (int row = 1; row <= 24; ++row) {
      h.con.GotoXY(1, row);
      h.con.Write(std::string(80, '.'));
    }
    h.con.GotoXY(1, 25);
    // One column short: a character in column 80 of the last row would move the cursor on and
    // scroll the screen.
    h.con.Write(std::string(79, '.'));
  }
};

TEST_F(PrimitivesTest, WriteRepeatAndRules) {
  h.con.GotoXY(5, 5);
  WriteRepeat(h.p->m.con, 'x', 3);
  // Counts of zero and below write nothing, so the dot in column 8 stays.
  WriteRepeat(h.p->m.con, 'y', 0);
  WriteRepeat(h.p->m.con, 'y', -4);
  EXPECT_EQ(h.Text(4, 9, 5), ".xxx..");
  SetColor(h.pen(), ColorRole::Heading);
  DrawRule(h.p->m.con, 0xC4, 7);
  EXPECT_EQ(h.Row(7), Rep("─", 80));
  EXPECT_TRUE(h.AllAttr(1, 80, 7, 0x1B));
  // After 80 glyphs the cursor has wrapped to the next row, but nothing is written there.
  EXPECT_EQ(h.con.WhereY(), 8);
  EXPECT_EQ(h.Row(8).substr(0, 1), ".");
}

TEST_F(PrimitivesTest, ClearingRowsAndAreas) {
  // Selects another colour first, to show that ClearRows does not use the current one.
  SetColor(h.pen(), ColorRole::Highlight);
  ClearRows(h.pen(), 4, 5);
  EXPECT_EQ(h.Row(4), std::string(80, ' '));
  EXPECT_TRUE(h.AllAttr(1, 80, 5, 0x17));  // the normal role, whatever was selected
  EXPECT_EQ(h.Row(6), std::string(80, '.'));
  // An empty range, with the first row below the last, clears nothing.
  ClearRows(h.pen(), 7, 6);
  EXPECT_EQ(h.Row(6), std::string(80, '.'));

  SetColor(h.pen(), ColorRole::Highlight);
  // The panel is columns 1 to 32 of rows 14 to 20; the checks probe column 33 and the rows just
  // above and below it.
  ClearLeftPanel(h.p->m.con);
  EXPECT_EQ(h.Text(1, 33, 14), std::string(32, ' ') + ".");
  EXPECT_TRUE(h.AllAttr(1, 32, 20, 0x4F));  // in the current colour
  EXPECT_EQ(h.Text(1, 1, 21), ".");
  EXPECT_EQ(h.Text(1, 1, 13), ".");

  SetColor(h.pen(), ColorRole::LegendText);
  // Covers rows 3 to 25 to the very last cell without scrolling, since row 2 keeps its dots.
  ClearWorkArea(h.p->m.con);
  EXPECT_EQ(h.Row(2), std::string(80, '.'));
  for (int row = 3; row <= 25; ++row) EXPECT_TRUE(h.AllAttr(1, 80, row, 0x70)) << row;
  EXPECT_EQ(h.Row(25), std::string(80, ' '));
}

TEST_F(PrimitivesTest, TitleBarFillsRowOneWithoutScrolling) {
  ShowTitleBar(h.pen(), "M  A  I  N     M  E  N  U");
  // The title has 25 characters, so 55 blanks remain: 27 go to the left and the odd one to the
  // right.
  EXPECT_EQ(h.Row(1), std::string(27, ' ') + "M  A  I  N     M  E  N  U" + std::string(28, ' '));
  EXPECT_TRUE(h.AllAttr(1, 80, 1, 0x70));
  EXPECT_EQ(h.Row(2), Rep("─", 80));
  EXPECT_EQ(h.Row(24), Rep("─", 80));
  EXPECT_TRUE(h.AllAttr(1, 80, 24, 0x17));
  EXPECT_EQ(h.Row(3), std::string(80, ' '));
  EXPECT_EQ(h.con.WhereX(), 1);
  EXPECT_EQ(h.con.WhereY(), 2);
  // Clears the whole screen, title included, before it draws its rules on the two rows given.
  ClearScreenWithRules(h.pen(), 3, 23);
  EXPECT_EQ(h.Row(1), std::string(80, ' '));
  EXPECT_EQ(h.Row(3), Rep("─", 80));
  EXPECT_EQ(h.Row(23), Rep("─", 80));
}

TEST_F(PrimitivesTest, LegendsOfRow25) {
  ShowEscToExit(h.pen(), 25);
  EXPECT_EQ(h.Row(25), std::string(35, ' ') + "ESC to exit" + std::string(34, ' '));
  // The blanks before ESC have the key colour as well; the text colour starts in column 39, right
  // after the word.
  EXPECT_TRUE(h.AllAttr(1, 38, 25, 0x74));
  EXPECT_TRUE(h.AllAttr(39, 80, 25, 0x70));
  ShowPagerKeys(h.pen());
  EXPECT_EQ(h.Row(25),
            std::string(19, ' ') + "Home,  PgUp,  PgDn,  End  -  ESC to Exit." + std::string(20, ' '));
  EXPECT_TRUE(h.AllAttr(1, 80, 25, 0x74));
  ShowReturnToMenu(h.pen());
  EXPECT_EQ(h.Row(25),
            std::string(22, ' ') + "Press any key to Return to Main Menu" + std::string(22, ' '));
  // The same call now gives the monochrome attribute, as the setting is read while drawing.
  h.p->frame.settings.CrtColor = false;
  ShowReturnToMenu(h.pen());
  EXPECT_TRUE(h.AllAttr(1, 80, 25, 0x70));
}

// A path longer than the row shows its end, where the directory's own name
// is, after the mark.
TEST_F(PrimitivesTest, PathLineShowsTheEndOfALongPathOrIsPaddedTo70) {
  // The path has 3 + 77 + 6 = 86 characters and the row has 70 columns for it. The mark takes one,
  // so the last 69 are shown and the first 17 are cut.
  std::string longPath = "C:\\" + std::string(77, 'A') + "\\LAST\\";
  ShowPathLine(h.pen(), longPath, 1, 1);
  EXPECT_EQ(h.Row(1), "  PATH >> «" + longPath.substr(longPath.size() - 69));
  EXPECT_TRUE(h.AllAttr(1, 10, 1, 0x74));
  EXPECT_TRUE(h.AllAttr(11, 80, 1, 0x70));
  // A full row must not spill over, so the row below still has its dots.
  EXPECT_EQ(h.Row(2), std::string(80, '.'));
  EXPECT_EQ(h.con.TextAttr(), 0x17);
  // The third argument picks the label, 1 for PATH and 2 for TO, and the fourth is the row. An
  // empty path still paints all 70 columns, which wipes out a longer one shown before.
  ShowPathLine(h.pen(), "", 2, 2);
  EXPECT_EQ(h.Row(2), "    TO >> " + std::string(70, ' '));
  EXPECT_TRUE(h.AllAttr(11, 80, 2, 0x70));
  ShowPathLine(h.pen(), "C:\\SRC\\", 1, 2);
  EXPECT_EQ(h.Row(2), "  PATH >> C:\\SRC\\" + std::string(63, ' '));
}

TEST_F(PrimitivesTest, MessageBoxOutlineAndClear) {
  // The box is fixed at columns 11 to 70 of rows 12 to 17, with a rule on row 14 that parts the
  // first text line from the two below.
  DrawMessageBox(h.pen());
  EXPECT_EQ(h.Row(11), std::string(80, '.'));
  EXPECT_EQ(h.Row(12), Rep(".", 10) + "╔" + Rep("═", 58) + "╗" + Rep(".", 10));
  EXPECT_EQ(h.Row(13), Rep(".", 10) + "║" + std::string(58, ' ') + "║" + Rep(".", 10));
  EXPECT_EQ(h.Row(14), Rep(".", 10) + "║" + Rep("─", 58) + "║" + Rep(".", 10));
  EXPECT_EQ(h.Row(15), h.Row(13));
  EXPECT_EQ(h.Row(16), h.Row(13));
  EXPECT_EQ(h.Row(17), Rep(".", 10) + "╚" + Rep("═", 58) + "╝" + Rep(".", 10));
  EXPECT_EQ(h.Row(18), std::string(80, '.'));
  for (int row = 12; row <= 17; ++row) EXPECT_TRUE(h.AllAttr(11, 70, row, 0x6F)) << row;
  // Clears the border too and returns the area to the normal colour; the dots on both sides have
  // to survive.
  ClearMessageBox(h.pen());
  for (int row = 12; row <= 17; ++row) {
    EXPECT_EQ(h.Row(row), Rep(".", 10) + std::string(60, ' ') + Rep(".", 10)) << row;
    EXPECT_TRUE(h.AllAttr(11, 70, row, 0x17));
  }
}

TEST_F(PrimitivesTest, InputBoxOutline) {
  // The argument is the top row. The box is four rows high and 31 columns wide from the left edge,
  // so 17 gives rows 17 to 20.
  DrawInputBox(h.pen(), 17);
  EXPECT_EQ(h.Row(16), std::string(80, '.'));
  EXPECT_EQ(h.Row(17), "╔" + Rep("═", 29) + "╗" + Rep(".", 49));
  EXPECT_EQ(h.Row(18), "║" + std::string(29, ' ') + "║" + Rep(".", 49));
  EXPECT_EQ(h.Row(19), h.Row(18));
  EXPECT_EQ(h.Row(20), "╚" + Rep("═", 29) + "╝" + Rep(".", 49));
  EXPECT_EQ(h.Row(21), std::string(80, '.'));
  EXPECT_TRUE(h.AllAttr(1, 31, 20, 0x17));
}

TEST_F(PrimitivesTest, WriteGroupedPlacesTheUnitsDigit) {
  // The column given is that of the last digit, and the number grows to the left. The five
  // characters of 1,000 ending in column 54 start in column 50, after 49 dots. The largest value
  // does not fit in 32 bits.
  struct Case {
    std::int64_t value;
    int col, row;
    std::string text;  // columns 1..col+1
  } cases[] = {
      {0, 29, 5, Rep(".", 28) + "0."},
      {999, 29, 5, Rep(".", 26) + "999."},
      {1000, 54, 13, Rep(".", 49) + "1,000."},
      {2147483647, 20, 9, Rep(".", 7) + "2,147,483,647."},
      {123456789012LL, 20, 9, Rep(".", 5) + "123,456,789,012."},
  };
  for (const Case& c : cases) {
    SetColor(h.pen(), ColorRole::BrightText);
    WriteGrouped(h.p->m.con, c.value, c.col, c.row);
    EXPECT_EQ(h.Text(1, c.col + 1, c.row), c.text) << c.value;
    EXPECT_EQ(h.Attr(c.col, c.row), 0x1F);
    // The cell after the number keeps its old attribute, so no trailing blank is written.
    EXPECT_EQ(h.Attr(c.col + 1, c.row), 0x02);
    // Cases share rows 5 and 9, so the digits of one would show in the next without a new
    // background.
    SetUp();
  }
  WriteGrouped(h.p->m.con, 1234567, 3, 4);  // runs off the left edge: cut, never wrapped
  // 1,234,567 would need nine columns and has three, so only 567 is left; the row above shows that
  // the rest did not land there.
  EXPECT_EQ(h.Text(1, 4, 4), "567.");
  EXPECT_EQ(h.Row(3), std::string(80, '.'));
}

TEST_F(PrimitivesTest, CursorShapeVideoModeAndBeep) {
  SetCursor(h.p->m.con, false);
  EXPECT_EQ(h.con.CursorShape(), cursor::Hidden);
  SetCursor(h.p->m.con, true);
  EXPECT_EQ(h.con.CursorShape(), cursor::Color);
  h.con.TextMode(video::Mono);
  // The visible shape depends on the video mode, so the same call gives another cursor once the
  // mode has changed.
  SetCursor(h.p->m.con, true);
  EXPECT_EQ(h.con.CursorShape(), cursor::Mono);
  VideoMode vm = GetVideoMode(h.p->m.con);
  EXPECT_EQ(vm.mode, 7);
  EXPECT_EQ(vm.columns, 80);
  EXPECT_EQ(vm.page, 0);
  Beep(h.p->m.con);
  // Comparing the whole list also shows that the bell sounded only once.
  EXPECT_EQ(h.display.Bells(), (std::vector<BellRecord>{{440, 250}}));
}

}  // namespace
}  // namespace gp
