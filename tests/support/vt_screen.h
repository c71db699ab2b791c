#pragma once
// A small terminal emulator for tests of what the terminal display sends: it
// takes the bytes a program wrote to its terminal and keeps the cells that a
// VT100-compatible terminal (xterm, the Linux console, screen, tmux, rxvt,
// PuTTY) would show: each cell's glyph and its look. It knows the control
// sequences those terminals share and nothing of terminfo, so a string sent
// with its padding left in ("$<5>") lands on the screen as text, as on a
// real terminal.
//
//   VtScreen vt(80, 25, VtScreen::Wrap::Pending);
//   vt.Feed(bytes);
//   EXPECT_EQ(vt.At(1, 1).glyph, "D");
//
// Glyphs are UTF-8. A character written while the DEC line-drawing set is
// selected is kept as "acs:" and the character, so that it never passes for
// the glyph a program meant. Sequences it does not know are kept in
// Unknown() and otherwise dropped.

#include <string>
#include <string_view>
#include <vector>

#include "term/terminal_output.h"

namespace gp::test {

// A cell's look as the display means it: terminal colours as the SGR
// sequences number them (0..255), -1 for the terminal's default.
using VtLook = TermLook;

struct VtCell {
  std::string glyph = " ";
  VtLook look;
  bool operator==(const VtCell&) const = default;
};

class VtScreen {
 public:
  // How the cursor wraps once the last column is written: at the next
  // glyph (xterm and VT100, terminfo's xenl) or at once (an ANSI terminal
  // without xenl), which scrolls when it is the last cell of the screen.
  enum class Wrap { Pending, AtOnce };

  VtScreen(int cols, int rows, Wrap wrap);

  void Feed(std::string_view bytes);

  // 1-based; the cursor as the terminal has it.
  const VtCell& At(int col, int row) const;
  int CursorCol() const { return col_; }
  int CursorRow() const { return row_; }
  bool CursorVisible() const { return cursorVisible_; }
  // The sequences it did not know, as sent.
  const std::vector<std::string>& Unknown() const { return unknown_; }
  // Rows scrolled off the top, which no full-screen program means to do.
  int Scrolled() const { return scrolled_; }

 private:
  enum class State { Ground, Escape, Charset, Csi, String, StringEscape };

  void Ground(unsigned char c);
  void Control(unsigned char c);
  void EscapeByte(char c);
  void CsiDispatch(char final);
  void CsiModes(bool set);
  void Sgr();
  void ExtendedColor(std::size_t& i, int& color);
  void Print(const std::string& glyph);
  void LineFeed();
  void ReverseLineFeed();
  void ScrollUp(int top, int bottom);
  void ScrollDown(int top, int bottom);
  void Erase(int fromCol, int fromRow, int toCol, int toRow);
  void InsertBlanks(int n);
  void DeleteChars(int n);
  int Param(std::size_t i, int fallback) const;
  VtCell& CellAt(int col, int row);
  VtCell Blank() const;

  int cols_, rows_;
  Wrap wrap_;
  std::vector<VtCell> cells_;
  int col_ = 1, row_ = 1;
  bool pendingWrap_ = false;
  bool autoWrap_ = true;
  bool insertMode_ = false;
  bool cursorVisible_ = true;
  int top_ = 1, bottom_;
  int savedCol_ = 1, savedRow_ = 1;
  VtLook look_;
  // G0 and G1 ('0' for line drawing, anything else as ASCII) and which of
  // them is in use (SO picks G1, SI G0).
  char charsets_[2] = {'B', 'B'};
  int shift_ = 0;
  int charsetSlot_ = 0;
  std::string lastGlyph_;
  State state_ = State::Ground;
  std::string sequence_;  // the escape sequence under way, for Unknown()
  std::string params_;
  std::string utf8_;
  std::size_t utf8Left_ = 0;
  std::vector<int> numbers_;
  std::vector<std::string> unknown_;
  int scrolled_ = 0;
};

}  // namespace gp::test
