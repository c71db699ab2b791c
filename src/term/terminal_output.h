#pragma once
// The bytes that bring a terminal's cells up to date: cursor moves, one
// attribute sequence per change of look, and the glyphs. It keeps what the
// terminal's cursor and attributes are now, so that a run of changed cells
// costs its glyphs and little else. It knows no curses: the terminal
// display gives it the terminal's own strings.

#include <functional>
#include <string>
#include <string_view>

namespace gp {

// What a cell is drawn with: terminal colours (-1 for the terminal's
// default after a reset) and the modes.
struct TermLook {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const TermLook&) const = default;
};

// The terminal's strings, their padding already expanded or dropped as the
// terminal's description says; an empty one is a capability the terminal
// lacks.
struct TerminalStrings {
  std::function<std::string(int row, int col)> cup;  // 0-based
  std::function<std::string(int n)> cuf;             // may be null
  // `n` copies of the printable ASCII character c; may be null.
  std::function<std::string(char c, int n)> rep;
  std::string cuf1;
  std::string sgr0, bold, blink, reverse;
  std::function<std::string(int color)> setaf, setab;  // null without colours
  std::string clear;                                   // blanks the whole terminal and homes the cursor
  // Around a glyph written where the next may not wrap: the automatic
  // margins off and on again, or else the insert mode in and out (or an
  // insert of one character, and nothing after).
  std::string marginsOff, marginsOn;
  std::string insertStart, insertEnd;
};

class TerminalOutput {
 public:
  explicit TerminalOutput(TerminalStrings strings) : s_(std::move(strings)) {}

  // Someone else wrote to the terminal: its cursor and attributes are unknown.
  void Forget() {
    EndRun();
    posKnown_ = false;
    lookKnown_ = false;
  }
  // Whether the terminal draws in `look` now.
  bool InLook(const TermLook& look) const { return lookKnown_ && look == look_; }
  // 1-based, as the cell screen counts.
  void MoveTo(int col, int row);
  // One glyph (its bytes as the terminal takes them) at the cursor, which
  // then stands on the next column; past the last column its place is
  // unknown, as terminals differ there.
  void Put(const TermLook& look, std::string_view glyph, int lastCol);
  // Writes the last cell of a terminal that scrolls as soon as it is
  // written: with the margins turned off, or by writing it one column to
  // the left and inserting the glyph before it (`beforeLook`,
  // `beforeGlyph`) there. False, with nothing written, where the terminal
  // can do neither.
  bool PutLastCell(const TermLook& look, std::string_view glyph, const TermLook& beforeLook,
                   std::string_view beforeGlyph, int lastCol, int lastRow);
  // Blanks the whole terminal in its default look; then its cursor and
  // attributes count as unknown, for the curses refresh that follows.
  void Clear();
  // The bytes so far, handed over and forgotten.
  std::string Take();

 private:
  void SetLook(const TermLook& look);
  void AppendAttribute(const std::string& sequence);
  // Writes out the glyphs held back as a run of one character.
  void EndRun();

  TerminalStrings s_;
  std::string out_;
  bool posKnown_ = false;
  int col_ = 1, row_ = 1;
  bool lookKnown_ = false;
  TermLook look_;
  // Where the attribute sequence written last for this change starts; the
  // next one is merged into it when both are plain CSI ... m.
  std::size_t sgrAt_ = std::string::npos;
  // Copies of one character put in a row, held back so that a run of them
  // (the blanks of a highlighted row) goes out as one repeat where the
  // terminal has one and it is shorter.
  char runChar_ = 0;
  int runLength_ = 0;
};

}  // namespace gp
