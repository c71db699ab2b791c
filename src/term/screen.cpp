/*
 * Draws text into a buffer of character cells and hands it to a display only on a flush. Written
 * text goes through Put, which acts on four control codes and passes the rest to Glyph; both move
 * down through LineFeed, which scrolls when the cursor is on the window's last row. Cursor and
 * window edges are held as absolute 1-based positions, and the cursor stays inside the window: the
 * index arithmetic relies on that and checks nothing itself.
 */
#include "term/screen.h"

#include <algorithm>

#include "term/display.h"

namespace gp {

namespace {
constexpr bool IsColorTextMode(int mode) { return mode == 1 || mode == 3; }
const Cell kOutside{};
}  // namespace

Screen::Screen(Display& display) : display_(display) {
  startMode_ = display_.StartMode();
  mode_ = startMode_;
  cursorShape_ = startMode_ == video::Mono ? cursor::Mono : cursor::Color;
  // The console's normal attribute is what the screen held at start (grey on
  // black); the first writes, before any mode change or colour role, come out
  // yellow on a colour display and white otherwise.
  normalAttr_ = 0x07;
  attr_ = IsColorTextMode(startMode_) ? 14 : 15;
}

void Screen::TextBackground(int color) {
  // The mask of 7 keeps a larger colour out of the blink bit: 9 applied to 0x0E gives 0x1E.
  attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((color & 7) << 4));
}

void Screen::TextColor(int color) {
  std::uint8_t fg = static_cast<std::uint8_t>(color & 0x0F);
  // Colour 20 applied to 0x1E gives foreground 4 with blink, 0x94.
  std::uint8_t blink = (color & 0xFF) >= 16 ? 0x80 : 0x00;
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | fg | blink);
}

void Screen::GotoXY(int col, int row) {
  int x = winLeft_ + col - 1;
  int y = winTop_ + row - 1;
  // Like the PC console, a position outside the window is ignored.
  if (col < 1 || row < 1 || x > winRight_ || y > winBottom_) return;
  curX_ = x;
  curY_ = y;
}

int Screen::WhereX() const { return curX_ - winLeft_ + 1; }
int Screen::WhereY() const { return curY_ - winTop_ + 1; }

void Screen::Window(int left, int top, int right, int bottom) {
  // A window that is refused leaves the old one and the cursor as they were.
  if (left < 1 || top < 1 || right > kCols || bottom > kRows || left > right || top > bottom) return;
  winLeft_ = left;
  winTop_ = top;
  winRight_ = right;
  winBottom_ = bottom;
  curX_ = winLeft_;
  curY_ = winTop_;
}

void Screen::Glyph(std::uint8_t ch) {
  const int cell = (curY_ - 1) * kCols + (curX_ - 1);
  cells_[static_cast<std::size_t>(cell)] = Cell{ch, attr_};
  // The wrap comes at once, not with the next character: a glyph drawn in the window's bottom
  // right cell already scrolls it.
  if (++curX_ > winRight_) {
    curX_ = winLeft_;
    LineFeed();
  }
}

void Screen::Put(std::uint8_t ch) {
  switch (ch) {
    case 7:
      Beep(440, 250);
      return;
    case 8:
      if (curX_ > winLeft_) --curX_;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      curX_ = winLeft_;
      return;
    default:
      Glyph(ch);
  }
}

void Screen::LineFeed() {
  if (curY_ < winBottom_)
    ++curY_;
  else
    ScrollWindowUp();
}

void Screen::ScrollWindowUp() {
  for (int row = winTop_; row < winBottom_; ++row) {
    // Here row is the 1-based target, so row * kCols is where the row below it starts: for row 1
    // in a full-width window, offset 80 is copied to 0. Going from the top down, each row is read
    // before it is overwritten.
    auto from = cells_.begin() + row * kCols + (winLeft_ - 1);
    std::copy(from, from + (winRight_ - winLeft_ + 1), from - kCols);
  }
  auto last = cells_.begin() + (winBottom_ - 1) * kCols + (winLeft_ - 1);
  std::fill(last, last + (winRight_ - winLeft_ + 1), Cell{' ', attr_});
}

void Screen::Write(char ch) { Put(static_cast<std::uint8_t>(ch)); }

void Screen::Write(std::string_view text) {
  for (char ch : text) Put(static_cast<std::uint8_t>(ch));
}

void Screen::WriteGlyphs(std::string_view text) {
  for (char ch : text) Glyph(static_cast<std::uint8_t>(ch));
}

void Screen::WriteLn(std::string_view text) {
  Write(text);
  Put(13);
  Put(10);
}

void Screen::ClrScr() {
  for (int row = winTop_; row <= winBottom_; ++row) {
    auto from = cells_.begin() + (row - 1) * kCols + (winLeft_ - 1);
    std::fill(from, from + (winRight_ - winLeft_ + 1), Cell{' ', attr_});
  }
  curX_ = winLeft_;
  curY_ = winTop_;
}

void Screen::ClrEol() {
  // The cursor does not move; from column 78 in a window ending at 80, three cells are blanked.
  auto from = cells_.begin() + (curY_ - 1) * kCols + (curX_ - 1);
  std::fill(from, from + (winRight_ - curX_ + 1), Cell{' ', attr_});
}

void Screen::TextMode(int mode) {
  mode_ = mode;
  winLeft_ = 1;
  winTop_ = 1;
  winRight_ = kCols;
  winBottom_ = kRows;
  attr_ = normalAttr_;
  // Setting a mode through the BIOS also puts the cursor back to its
  // default, visible shape.
  cursorShape_ = mode == video::Mono ? cursor::Mono : cursor::Color;
  // Comes last because it clears by the window and attribute set above, and it also homes the
  // cursor.
  ClrScr();
}

void Screen::Beep(int hz, int ms) { display_.Bell(hz, ms); }

void Screen::Flush() {
  display_.Show(*this);
  // Taken after the show, so the time a slow display needs does not count towards the interval.
  lastShow_ = clock_();
}

void Screen::FlushIfDue() {
  if (clock_() - lastShow_ >= kShowEvery) Flush();
}

void Screen::ReleaseDisplay() { display_.Release(); }

const Cell& Screen::At(int col, int row) const {
  if (col < 1 || col > kCols || row < 1 || row > kRows) return kOutside;
  const int cell = (row - 1) * kCols + (col - 1);
  return cells_[static_cast<std::size_t>(cell)];
}

std::string Screen::RowText(int row) const {
  std::string text(kCols, ' ');
  for (int col = 1; col <= kCols; ++col) text[col - 1] = static_cast<char>(At(col, row).ch);
  return text;
}

}  // namespace gp
