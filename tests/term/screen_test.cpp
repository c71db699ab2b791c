/*
 * Checks a text screen that keeps its own grid of character and attribute cells, driven through a
 * headless display that records what reaches it. The cases write text, move the cursor and set
 * windows, then read the grid back by screen position. Bells and flushed cells are looked up on
 * the display instead, since written cells appear there only after a flush.
 */
#include "term/screen.h"

#include <gtest/gtest.h>

#include "term/headless_display.h"

namespace gp {
namespace {

struct ScreenTest : ::testing::Test {
  HeadlessDisplay display;
  // Built from `display`, so it must stay declared after it: members are constructed in order of
  // declaration.
  Screen con{display};
};

TEST_F(ScreenTest, StartsWithTheInitialAttributeOfTheMode) {
  EXPECT_EQ(con.TextAttr(), 14);  // yellow on black on a colour display
  EXPECT_EQ(con.CursorShape(), cursor::Color);
  HeadlessDisplay mono(video::Mono);
  Screen m(mono);
  EXPECT_EQ(m.TextAttr(), 15);
  EXPECT_EQ(m.Mode(), video::Mono);
  EXPECT_EQ(m.CursorShape(), cursor::Mono);
}

TEST_F(ScreenTest, BackgroundAndForegroundRules) {
  struct Case {
    std::uint8_t before;
    // A value of -1 skips that call, so a row can test one setter alone.
    int bg, fg;
    std::uint8_t after;
  } cases[] = {
      {0x07, 1, 7, 0x17},    {0x8F, 6, -1, 0xEF},  // background keeps blink and colour
      {0x17, -1, 128, 0x90}, {0x17, -1, 132, 0x94},
      {0x17, -1, 143, 0x9F}, {0x9F, -1, 14, 0x1E},  // below 16 clears blink
      {0x00, 9, -1, 0x10},                          // background is three bits
  };
  for (const Case& c : cases) {
    con.SetTextAttr(c.before);
    if (c.bg >= 0) con.TextBackground(c.bg);
    if (c.fg >= 0) con.TextColor(c.fg);
    EXPECT_EQ(con.TextAttr(), c.after)
        << "before " << int(c.before) << " bg " << c.bg << " fg " << c.fg;
  }
}

TEST_F(ScreenTest, WritingWrapsAtColumn80AndScrollsAfterTheLastCell) {
  con.TextMode(video::Color80);
  con.GotoXY(1, 1);
  con.Write("top");
  con.GotoXY(79, 24);
  con.Write("ab");
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 25);
  EXPECT_EQ(con.At(80, 24).ch, 'b');
  con.GotoXY(80, 25);
  con.SetTextAttr(0x1F);
  // The scroll comes with the write itself, so the z lands on row 25 and is then found on row 24.
  con.Write('z');  // the last cell: everything moves up a row
  EXPECT_EQ(con.RowText(1).substr(0, 3), "   ");
  EXPECT_EQ(con.At(80, 23).ch, 'b');
  EXPECT_EQ(con.At(80, 24).ch, 'z');
  EXPECT_EQ(con.At(1, 25), (Cell{' ', 0x1F}));  // new row in the current attribute
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 25);
}

TEST_F(ScreenTest, TextStreamControlsAndGlyphs) {
  con.TextMode(video::Color80);
  con.GotoXY(5, 3);
  // X replaces column 1 and leaves the cursor at column 2; the line feed keeps that column, so Y
  // goes there and Z overwrites it.
  con.Write("abc\rX\nY\bZ");
  con.Write('\a');
  EXPECT_EQ(con.RowText(3).substr(0, 8), "X   abc ");
  EXPECT_EQ(con.RowText(4).substr(0, 3), " Z ");  // LF keeps the column, BS does not erase
  ASSERT_EQ(display.Bells().size(), 1u);
  con.GotoXY(1, 10);
  con.WriteGlyphs(std::string("\x01\x0a\x0d\x07", 4));
  EXPECT_EQ(con.RowText(10).substr(0, 5), std::string("\x01\x0a\x0d\x07 ", 5));
  EXPECT_EQ(display.Bells().size(), 1u);
  con.GotoXY(1, 12);
  con.WriteLn("line");
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 13);
}

TEST_F(ScreenTest, WindowScrollsOnlyItsOwnCells) {
  con.TextMode(video::Color80);
  for (int row = 1; row <= 25; ++row) {
    con.GotoXY(1, row);
    // Row 25 gets 79 characters because an 80th would scroll the screen and shift every letter up
    // a row.
    con.Write(std::string(row == 25 ? 79 : 80, static_cast<char>('A' + row - 1)));
  }
  con.Window(11, 12, 20, 14);
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 1);
  // Cursor positions count from the window's corner, but At and RowText use screen positions: (10,
  // 3) here is screen cell (20, 14).
  con.GotoXY(10, 3);
  con.Write('!');  // last cell of the window
  EXPECT_EQ(con.At(11, 12).ch, 'M');
  EXPECT_EQ(con.At(20, 13).ch, '!');
  EXPECT_EQ(con.At(15, 14).ch, ' ');
  EXPECT_EQ(con.At(10, 12).ch, 'L');  // outside the window, untouched
  EXPECT_EQ(con.At(21, 14).ch, 'N');
  con.GotoXY(11, 1);  // outside the window: ignored
  EXPECT_EQ(con.WhereX(), 1);
  con.GotoXY(3, 2);
  con.ClrEol();
  // Columns 11 to 22: two N's scrolled up from row 14, eight cells cleared up to the window's
  // edge, then the M's outside it.
  EXPECT_EQ(con.RowText(13).substr(10, 12), "NN        MM");
  con.ClrScr();
  EXPECT_EQ(con.RowText(12).substr(9, 12), "L          L");
  EXPECT_EQ(con.At(20, 15).ch, 'O');
}

TEST_F(ScreenTest, TextModeResetsWindowAttributeAndCursor) {
  con.Window(2, 2, 10, 10);
  con.SetTextAttr(0x4F);
  con.SetCursorShape(cursor::Hidden);
  con.TextMode(video::Bw80);
  EXPECT_EQ(con.Mode(), video::Bw80);
  EXPECT_EQ(con.StartMode(), video::Color80);
  EXPECT_EQ(con.TextAttr(), 0x07);
  EXPECT_TRUE(con.CursorVisible());
  EXPECT_EQ(con.At(80, 25), (Cell{' ', 0x07}));
  // Reachable only if the 9 by 9 window is gone.
  con.GotoXY(80, 25);
  EXPECT_EQ(con.CursorCol(), 80);
}

TEST_F(ScreenTest, FlushHandsTheCellsAndCursorToTheDisplay) {
  con.TextMode(video::Color80);
  con.SetTextAttr(0x1E);
  con.GotoXY(40, 12);
  con.Write("hi");
  EXPECT_EQ(display.Shown(40, 12).ch, ' ');
  con.SetCursorShape(cursor::Hidden);
  con.Flush();
  EXPECT_EQ(display.Shown(41, 12), (Cell{'i', 0x1E}));
  EXPECT_EQ(display.ShownCursorCol(), 42);
  EXPECT_EQ(display.ShownCursorRow(), 12);
  EXPECT_FALSE(display.ShownCursorVisible());
  // Columns 0 and 81 lie off the screen and read as a default cell.
  EXPECT_EQ(con.At(0, 1), Cell{});
  EXPECT_EQ(con.At(81, 1), Cell{});
}

}  // namespace
}  // namespace gp
