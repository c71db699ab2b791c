#include "ui/primitives.h"

#include <string>

#include "frame/program.h"
#include "platform/screen.h"
#include "ui/colors.h"

namespace gp {

namespace {
void Put(Program& p, std::uint8_t ch) { p.con.Write(static_cast<char>(ch)); }
}  // namespace

void WriteRepeat(Program& p, std::uint8_t ch, int count) {
  for (int i = 0; i < count; ++i) Put(p, ch);
}

void BoxLine(Program& p, int col, int row, std::uint8_t left, std::uint8_t fill, int inner,
             std::uint8_t right) {
  p.con.GotoXY(col, row);
  Put(p, left);
  WriteRepeat(p, fill, inner);
  Put(p, right);
}

void WritePieces(Program& p, std::span<const TextPiece> pieces) {
  for (const TextPiece& piece : pieces) {
    if (piece.text.empty()) continue;
    SetColor(p, piece.role);
    p.con.Write(piece.text);
  }
}

void DrawRule(Program& p, std::uint8_t ch, int row) {
  p.con.GotoXY(1, row);
  WriteRepeat(p, ch, Screen::kCols);
}

void ClearRows(Program& p, int first, int last) {
  SetColor(p, ColorRole::Normal);
  for (int row = first; row <= last; ++row) {
    p.con.GotoXY(1, row);
    p.con.ClrEol();
  }
}

void ClearWorkArea(Program& p) {
  for (int row = 3; row <= Screen::kRows; ++row) {
    p.con.GotoXY(1, row);
    p.con.ClrEol();
  }
}

void ClearScreenWithRules(Program& p, int upperRow, int lowerRow) {
  SetColor(p, ColorRole::Normal);
  p.con.ClrScr();
  DrawRule(p, kSingleHorizontal, upperRow);
  DrawRule(p, kSingleHorizontal, lowerRow);
}

void ShowTitleBar(Program& p, std::string_view title) {
  ClearScreenWithRules(p, 2, 24);
  p.con.GotoXY(1, 1);
  SetColor(p, ColorRole::BarText);
  WriteRepeat(p, ' ', 27);
  p.con.Write(title.substr(0, 255));
  WriteRepeat(p, ' ', 28);
}

void ShowEscToExit(Program& p, int row) {
  p.con.GotoXY(1, row);
  SetColor(p, ColorRole::LegendKey);
  WriteRepeat(p, ' ', 35);
  p.con.Write("ESC");
  SetColor(p, ColorRole::LegendText);
  p.con.Write(" to exit");
  p.con.ClrEol();
}

void ShowPagerKeys(Program& p) {
  p.con.GotoXY(1, 25);
  SetColor(p, ColorRole::BarLabel);
  WriteRepeat(p, ' ', 19);
  p.con.Write("Home,  PgUp,  PgDn,  End  -  ESC to Exit.");
  p.con.ClrEol();
}

void ShowReturnToMenu(Program& p) {
  p.con.GotoXY(1, 25);
  SetColor(p, ColorRole::BarLabel);
  WriteRepeat(p, ' ', 22);
  p.con.Write("Press any key to Return to Main Menu");
  p.con.ClrEol();
}

void ShowPathLine(Program& p, std::string_view path, int kind, int row) {
  SetColor(p, ColorRole::BarLabel);
  p.con.GotoXY(1, row);
  p.con.Write(kind == 1 ? "  PATH >> " : "    TO >> ");
  p.con.ClrEol();
  SetColor(p, ColorRole::BarText);
  std::string shown(path.substr(0, 70));
  shown.resize(70, ' ');
  p.con.Write(shown);
  SetColor(p, ColorRole::Normal);
}

void DrawMessageBox(Program& p) {
  SetColor(p, ColorRole::BoxText);
  BoxLine(p, 11, 12, kDoubleTopLeft, kDoubleHorizontal, 58, kDoubleTopRight);
  BoxLine(p, 11, 13, kDoubleVertical, ' ', 58, kDoubleVertical);
  BoxLine(p, 11, 14, kDoubleVertical, kSingleHorizontal, 58, kDoubleVertical);
  BoxLine(p, 11, 15, kDoubleVertical, ' ', 58, kDoubleVertical);
  BoxLine(p, 11, 16, kDoubleVertical, ' ', 58, kDoubleVertical);
  BoxLine(p, 11, 17, kDoubleBottomLeft, kDoubleHorizontal, 58, kDoubleBottomRight);
}

void ClearMessageBox(Program& p) {
  SetColor(p, ColorRole::Normal);
  for (int row = 12; row <= 17; ++row) {
    p.con.GotoXY(11, row);
    WriteRepeat(p, ' ', 60);
  }
}

void DrawInputBox(Program& p, int row) {
  SetColor(p, ColorRole::Normal);
  BoxLine(p, 1, row, kDoubleTopLeft, kDoubleHorizontal, 29, kDoubleTopRight);
  BoxLine(p, 1, row + 1, kDoubleVertical, ' ', 29, kDoubleVertical);
  BoxLine(p, 1, row + 2, kDoubleVertical, ' ', 29, kDoubleVertical);
  BoxLine(p, 1, row + 3, kDoubleBottomLeft, kDoubleHorizontal, 29, kDoubleBottomRight);
}

void ClearLeftPanel(Program& p) {
  for (int row = 14; row <= 20; ++row) {
    p.con.GotoXY(1, row);
    WriteRepeat(p, ' ', 32);
  }
}

void SetCursor(Program& p, bool visible) {
  if (!visible)
    p.con.SetCursorShape(cursor::Hidden);
  else
    p.con.SetCursorShape(p.con.Mode() == video::Mono ? cursor::Mono : cursor::Color);
}

VideoMode GetVideoMode(Program& p) { return VideoMode{p.con.Mode(), Screen::kCols, 0}; }

void Beep(Program& p) { p.con.Beep(440, 250); }

void WriteGrouped(Program& p, std::int64_t value, int column, int row) {
  // Digits from the units leftwards, each placed explicitly; a comma follows
  // every third digit that has more digits to its left. Only given
  // non-negative values; a negative one shows its magnitude with a sign.
  bool negative = value < 0;
  std::uint64_t rest = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  int col = column;
  int digit = 0;
  auto place = [&](char ch) {
    if (col >= 1 && col <= Screen::kCols && row >= 1 && row <= Screen::kRows) {
      p.con.GotoXY(col, row);
      p.con.Write(ch);
    }
    --col;
  };
  do {
    place(static_cast<char>('0' + rest % 10));
    rest /= 10;
    ++digit;
    if (digit % 3 == 0 && rest != 0) place(',');
  } while (rest != 0);
  if (negative) place('-');
}

}  // namespace gp
