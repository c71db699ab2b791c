/*
 * Draws the fixed parts of the screens by moving the cursor, setting a role's colour and writing
 * cells. The cursor and the current colour are the state shared by all of it, and most functions
 * leave both changed. Functions that take a Pen choose their roles themselves; those that take
 * only a Screen draw in whatever colour is current, so the caller sets it first. Larger shapes are
 * built from the small ones: boxes from BoxLine, rules and blanks from WriteRepeat.
 */
#include "ui/primitives.h"

#include <string>

#include "term/screen.h"
#include "ui/colors.h"
#include "ui/number_text.h"

namespace gp {

namespace {
void Put(Screen& con, std::uint8_t ch) { con.Write(static_cast<char>(ch)); }
}  // namespace

// Writes nothing for a count of zero or less.
void WriteRepeat(Screen& con, std::uint8_t ch, int count) {
  for (int i = 0; i < count; ++i) Put(con, ch);
}

// Takes inner + 2 cells in all, since the two edges are not part of `inner`; the colour is the
// caller's.
void BoxLine(Screen& con, int col, int row, std::uint8_t left, std::uint8_t fill, int inner,
             std::uint8_t right) {
  con.GotoXY(col, row);
  Put(con, left);
  WriteRepeat(con, fill, inner);
  Put(con, right);
}

void WritePieces(Pen pen, std::span<const TextPiece> pieces) {
  for (const TextPiece& piece : pieces) {
    if (piece.text.empty()) continue;
    SetColor(pen, piece.role);
    pen.con.Write(piece.text);
  }
}

void DrawRule(Screen& con, std::uint8_t ch, int row) {
  con.GotoXY(1, row);
  WriteRepeat(con, ch, Screen::kCols);
}

void ClearRows(Pen pen, int first, int last) {
  SetColor(pen, ColorRole::Normal);
  for (int row = first; row <= last; ++row) {
    pen.con.GotoXY(1, row);
    pen.con.ClrEol();
  }
}

// Clears from row 3 down, leaving rows 1 and 2 alone. Unlike ClearRows it sets no colour, so the
// one in force stays.
void ClearWorkArea(Screen& con) {
  for (int row = 3; row <= Screen::kRows; ++row) {
    con.GotoXY(1, row);
    con.ClrEol();
  }
}

void ClearScreenWithRules(Pen pen, int upperRow, int lowerRow) {
  SetColor(pen, ColorRole::Normal);
  pen.con.ClrScr();
  DrawRule(pen.con, kSingleHorizontal, upperRow);
  DrawRule(pen.con, kSingleHorizontal, lowerRow);
}

// The screen is cleared first because ClrScr would wipe a title already written. The blanks on
// both sides take 55 cells, so a title of 25 characters fills the 80 columns exactly; the title is
// not padded or centred for other lengths.
void ShowTitleBar(Pen pen, std::string_view title) {
  ClearScreenWithRules(pen, 2, 24);
  pen.con.GotoXY(1, 1);
  SetColor(pen, ColorRole::BarText);
  WriteRepeat(pen.con, ' ', 27);
  pen.con.Write(title.substr(0, 255));
  WriteRepeat(pen.con, ' ', 28);
}

void ShowEscToExit(Pen pen, int row) {
  pen.con.GotoXY(1, row);
  SetColor(pen, ColorRole::LegendKey);
  WriteRepeat(pen.con, ' ', 35);
  pen.con.Write("ESC");
  SetColor(pen, ColorRole::LegendText);
  pen.con.Write(" to exit");
  pen.con.ClrEol();
}

namespace {

// A help page's bottom line: `text` after `indent` blanks, the rest cleared.
void ShowBottomLine(Pen pen, int indent, std::string_view text) {
  pen.con.GotoXY(1, 25);
  SetColor(pen, ColorRole::BarLabel);
  WriteRepeat(pen.con, ' ', indent);
  pen.con.Write(text);
  pen.con.ClrEol();
}

}  // namespace

void ShowPagerKeys(Pen pen) { ShowBottomLine(pen, 19, "Home,  PgUp,  PgDn,  End  -  ESC to Exit."); }

void ShowReturnToMenu(Pen pen) { ShowBottomLine(pen, 22, "Press any key to Return to Main Menu"); }

void ShowPathLine(Pen pen, std::string_view path, int kind, int row) {
  SetColor(pen, ColorRole::BarLabel);
  pen.con.GotoXY(1, row);
  pen.con.Write(kind == 1 ? "  PATH >> " : "    TO >> ");
  pen.con.ClrEol();
  SetColor(pen, ColorRole::BarText);
  // A path too long for the row shows its end, where the directory's own
  // name is, after a mark where it was cut.
  constexpr std::size_t kRoom = 70;
  std::string shown;
  // A path of 75 characters loses its first 6: the mark and the last 69 make up the 70 cells. One
  // of exactly 70 is shown whole.
  if (path.size() > kRoom) {
    shown += static_cast<char>(kLeftCutMark);
    shown += path.substr(path.size() - (kRoom - 1));
  } else {
    shown = path;
  }
  // Padding to the full 70 puts the path's colour on the rest of the row after the 10 cells of the
  // label, and leaves nothing of a longer path shown there before.
  shown.resize(kRoom, ' ');
  pen.con.Write(shown);
  SetColor(pen, ColorRole::Normal);
}

// The box covers columns 11 to 70 (58 inner cells and two edges) and rows 12 to 17.
// ClearMessageBox blanks the same 60 by 6 cells, so a change of size or place has to be made in
// both. The colour is left at BoxText for the text that follows.
void DrawMessageBox(Pen pen) {
  SetColor(pen, ColorRole::BoxText);
  BoxLine(pen.con, 11, 12, kDoubleTopLeft, kDoubleHorizontal, 58, kDoubleTopRight);
  BoxLine(pen.con, 11, 13, kDoubleVertical, ' ', 58, kDoubleVertical);
  BoxLine(pen.con, 11, 14, kDoubleVertical, kSingleHorizontal, 58, kDoubleVertical);
  BoxLine(pen.con, 11, 15, kDoubleVertical, ' ', 58, kDoubleVertical);
  BoxLine(pen.con, 11, 16, kDoubleVertical, ' ', 58, kDoubleVertical);
  BoxLine(pen.con, 11, 17, kDoubleBottomLeft, kDoubleHorizontal, 58, kDoubleBottomRight);
}

void ClearMessageBox(Pen pen) {
  SetColor(pen, ColorRole::Normal);
  for (int row = 12; row <= 17; ++row) {
    pen.con.GotoXY(11, row);
    WriteRepeat(pen.con, ' ', 60);
  }
}

void DrawInputBox(Pen pen, int row) {
  SetColor(pen, ColorRole::Normal);
  BoxLine(pen.con, 1, row, kDoubleTopLeft, kDoubleHorizontal, 29, kDoubleTopRight);
  BoxLine(pen.con, 1, row + 1, kDoubleVertical, ' ', 29, kDoubleVertical);
  BoxLine(pen.con, 1, row + 2, kDoubleVertical, ' ', 29, kDoubleVertical);
  BoxLine(pen.con, 1, row + 3, kDoubleBottomLeft, kDoubleHorizontal, 29, kDoubleBottomRight);
}

void ClearLeftPanel(Screen& con) {
  for (int row = 14; row <= 20; ++row) {
    con.GotoXY(1, row);
    WriteRepeat(con, ' ', 32);
  }
}

// The visible shape depends on the video mode, which is asked for at each call, so a cursor shown
// after a change of mode gets the shape for the new one.
void SetCursor(Screen& con, bool visible) {
  if (!visible)
    con.SetCursorShape(cursor::Hidden);
  else
    con.SetCursorShape(con.Mode() == video::Mono ? cursor::Mono : cursor::Color);
}

VideoMode GetVideoMode(Screen& con) { return VideoMode{con.Mode(), Screen::kCols, 0}; }

void Beep(Screen& con) { con.Beep(440, 250); }

void WriteGrouped(Screen& con, std::int64_t value, int column, int row) {
  // Right-aligned at `column`, each cell placed on its own so that a figure
  // running off the left edge is cut there. Only given non-negative values;
  // a negative one shows its magnitude with a sign.
  const bool negative = value < 0;
  // Negated as an unsigned number, because the lowest 64-bit value has no positive counterpart and
  // negating it signed would overflow.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string text = GroupedDigits(magnitude);
  if (negative) text.insert(text.begin(), '-');
  // 1234 at column 10 is the five cells of "1,234", starting at 6 with the units digit on 10. At
  // column 3 it starts at -1, and only "234" is drawn.
  int col = column - static_cast<int>(text.size()) + 1;
  for (const char ch : text) {
    if (col >= 1 && col <= Screen::kCols && row >= 1 && row <= Screen::kRows) {
      con.GotoXY(col, row);
      con.Write(ch);
    }
    // Counts on for skipped cells too, which keeps the remaining digits in their columns.
    ++col;
  }
}

}  // namespace gp
