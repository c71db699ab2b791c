#pragma once
// The PC text console: an 80 x 25 buffer of cells (a code page 437 character
// and an attribute byte each), a cursor, a text window that scrolls and the
// current attribute. Screens write here; a Display shows the buffer, either
// in a terminal or kept for tests (headless_display.h).
//
// Coordinates are 1-based (column, row). GotoXY, WhereX and WhereY are
// relative to the current text window, which is the whole screen unless
// Window narrowed it; At() is always absolute.
//
// Writing puts a character at the cursor in the current attribute and moves
// right; past the window's last column it goes to the first column of the
// next row, and past the window's last row the window scrolls up one row.
// Write also serves as the viewer's text stream: 13 returns to the window's
// first column, 10 goes down a row (scrolling at the bottom), 8 moves left
// without erasing, 7 sounds the bell; every other byte is drawn as its
// code page 437 glyph.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace gp {

class Display;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Video modes the program knows.
namespace video {
inline constexpr int Bw80 = 2;     // 80 x 25 black and white (grey shades)
inline constexpr int Color80 = 3;  // 80 x 25 colour
inline constexpr int Mono = 7;     // monochrome adapter
}  // namespace video

// Cursor shapes as the BIOS takes them: start line high byte, end line low.
namespace cursor {
inline constexpr std::uint16_t Hidden = 0x2000;
inline constexpr std::uint16_t Color = 0x0607;
inline constexpr std::uint16_t Mono = 0x0C0D;
}  // namespace cursor

// What the screen paces its shows by; tests give a clock of their own.
using ShowClock = std::function<std::chrono::steady_clock::time_point()>;

class Screen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;
  // The least time between two shows that no key wait asked for: a batch of
  // small files changes the cells for every file, and a terminal that got
  // every one of those frames would hold the batch back.
  static constexpr std::chrono::milliseconds kShowEvery{30};

  // The display decides the mode in effect at start and receives every
  // flush and bell; it must outlive the screen.
  explicit Screen(Display& display);

  // --- attribute ---------------------------------------------------------
  std::uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(std::uint8_t a) { attr_ = a; }
  // Replaces bits 4-6 and keeps the rest.
  void TextBackground(int color);
  // 0..15 clears the blink bit; 16 and more set it and use the low 4 bits.
  void TextColor(int color);

  // --- cursor and window ------------------------------------------------
  void GotoXY(int col, int row);
  int WhereX() const;
  int WhereY() const;
  void Window(int left, int top, int right, int bottom);
  void SetCursorShape(std::uint16_t shape) { cursorShape_ = shape; }
  std::uint16_t CursorShape() const { return cursorShape_; }
  bool CursorVisible() const { return (cursorShape_ & 0x2000) == 0; }

  // --- output -----------------------------------------------------------
  void Write(char ch);
  void Write(std::string_view text);
  // Draws every byte as its glyph, control codes included, and wraps and
  // scrolls like Write. For fields that may hold any character (the line
  // editor), where a stored 10 must not move the cursor.
  void WriteGlyphs(std::string_view text);
  // Write(text), then carriage return and line feed.
  void WriteLn(std::string_view text = {});
  // Clears the window in the current attribute and homes the cursor.
  void ClrScr();
  // Clears from the cursor to the window's right edge in the current attribute.
  void ClrEol();

  // --- modes ------------------------------------------------------------
  // Selects a text mode: full-screen window, cleared screen, attribute reset
  // to the normal attribute (the one the display started with).
  void TextMode(int mode);
  int Mode() const { return mode_; }
  int StartMode() const { return startMode_; }

  // --- machine ----------------------------------------------------------
  void Beep(int hz, int ms);
  // Hands the buffer to the display; called before every wait for a key and
  // wherever the present state must be seen at once.
  void Flush();
  // Hands it over only when kShowEvery has passed since the last show; for
  // work that draws often and awaits no key. The state left unshown reaches
  // the display with the next Flush, or the next FlushIfDue that is due.
  void FlushIfDue();
  void SetShowClock(ShowClock clock) { clock_ = std::move(clock); }
  // The time by that clock, for work that paces what it draws.
  std::chrono::steady_clock::time_point Now() const { return clock_(); }
  // Gives the terminal back at once (an end without the orderly shut-down);
  // later flushes show nothing.
  void ReleaseDisplay();

  // --- reading back -----------------------------------------------------
  // Absolute position; outside the screen it reads as a blank cell.
  const Cell& At(int col, int row) const;
  // Absolute cursor position, for the displays.
  int CursorCol() const { return curX_; }
  int CursorRow() const { return curY_; }
  // One row's characters as code page 437 bytes, 80 of them.
  std::string RowText(int row) const;

 private:
  void Put(std::uint8_t ch);
  void Glyph(std::uint8_t ch);
  void LineFeed();
  void ScrollWindowUp();

  Display& display_;
  ShowClock clock_ = std::chrono::steady_clock::now;
  std::chrono::steady_clock::time_point lastShow_{};
  std::array<Cell, kCols * kRows> cells_{};
  std::uint8_t attr_ = 0x07;
  std::uint8_t normalAttr_ = 0x07;
  int mode_ = video::Color80;
  int startMode_ = video::Color80;
  std::uint16_t cursorShape_ = cursor::Color;
  int curX_ = 1, curY_ = 1;  // absolute
  int winLeft_ = 1, winTop_ = 1, winRight_ = kCols, winBottom_ = kRows;
};

}  // namespace gp
