/*
 * Runs a terminal's byte stream through a state machine and keeps the screen it would leave. Feed
 * hands each byte to the handler for the current state: plain text ends in Print, which fills one
 * cell and moves the cursor, while escape sequences gather in sequence_ and params_ until their
 * last byte lets them act. That progress lives in members, so a sequence or UTF-8 character split
 * between two Feed calls goes on in the next. The handlers share the cursor, the scroll region,
 * the look and the pending wrap, and rows and columns count from 1.
 */
#include "support/vt_screen.h"

#include <algorithm>
#include <cstdlib>

namespace gp::test {

// The scroll region starts as the whole screen, top_ at 1 by its default and bottom_ at the last
// row.
VtScreen::VtScreen(int cols, int rows, Wrap wrap)
    : cols_(cols),
      rows_(rows),
      wrap_(wrap),
      cells_(static_cast<std::size_t>(cols * rows)),
      bottom_(rows) {}

// Cells lie row by row: with 80 columns, column 3 of row 2 is index 80 + 3 - 1 = 82. Callers must
// keep the column within 1..cols_, because at() throws only when the index leaves the whole
// vector.
const VtCell& VtScreen::At(int col, int row) const {
  return cells_.at(static_cast<std::size_t>((row - 1) * cols_ + col - 1));
}

VtCell& VtScreen::CellAt(int col, int row) {
  return cells_.at(static_cast<std::size_t>((row - 1) * cols_ + col - 1));
}

// Erased cells take the background in use, as xterm and its kin do (bce).
VtCell VtScreen::Blank() const {
  VtCell blank;
  blank.look.bg = look_.bg;
  return blank;
}

void VtScreen::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::Ground:
        Ground(c);
        break;
      case State::Escape:
        sequence_ += ch;
        EscapeByte(ch);
        break;
      case State::Charset:
        charsets_[charsetSlot_] = ch;
        state_ = State::Ground;
        break;
      case State::Csi:
        sequence_ += ch;
        // A byte from 0x40 to 0x7E ends the sequence; those before it are its parameters, so ESC [
        // 2 ; 5 H arrives with params_ "2;5" and final 'H'.
        if (c >= 0x40 && c <= 0x7E) {
          state_ = State::Ground;
          CsiDispatch(ch);
        } else {
          params_ += ch;
        }
        break;
      case State::String:  // OSC and DCS: up to BEL or ST
        if (c == 0x07) state_ = State::Ground;
        if (c == 0x1B) state_ = State::StringEscape;
        break;
      case State::StringEscape:
        // Only a backslash after ESC ends the string. Any other byte goes back into it, so the
        // string's content never reaches the cells.
        state_ = ch == '\\' ? State::Ground : State::String;
        break;
    }
  }
}

void VtScreen::Ground(unsigned char c) {
  // The glyph is printed once its last byte is in, so a cell holds a whole character. Any other
  // byte here abandons the unfinished one and is then handled for itself.
  if (utf8Left_ > 0 && (c & 0xC0) == 0x80) {
    utf8_ += static_cast<char>(c);
    if (--utf8Left_ == 0) Print(utf8_);
    return;
  }
  utf8Left_ = 0;
  if (c < 0x20 || c == 0x7F) {
    Control(c);
  } else if (c < 0x80) {
    if (charsets_[shift_] == '0' && c >= 0x5F && c <= 0x7E) {
      Print(std::string("acs:") + static_cast<char>(c));
    } else {
      Print(std::string(1, static_cast<char>(c)));
    }
  } else {
    utf8_ = std::string(1, static_cast<char>(c));
    // The lead byte tells how many bytes follow: 0xE2 gives 2, as in the three bytes E2 95 90 of a
    // double line.
    utf8Left_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (utf8Left_ == 0) Print("\xEF\xBF\xBD");  // a stray continuation byte
  }
}

void VtScreen::Control(unsigned char c) {
  switch (c) {
    case 0x08:
      pendingWrap_ = false;
      col_ = std::max(1, col_ - 1);
      break;
    case 0x09:
      // Tab stops lie at 9, 17, 25 and so on: columns 1 to 8 go to 9, column 9 goes to 17, and the
      // last column is the limit.
      col_ = std::min(cols_, (col_ - 1) / 8 * 8 + 9);
      break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
      LineFeed();
      break;
    case 0x0D:
      pendingWrap_ = false;
      col_ = 1;
      break;
    case 0x0E:
      shift_ = 1;
      break;
    case 0x0F:
      shift_ = 0;
      break;
    case 0x1B:
      state_ = State::Escape;
      sequence_.assign(1, '\033');
      break;
    default:  // NUL (padding), BEL and the rest show nothing
      break;
  }
}

void VtScreen::EscapeByte(char c) {
  // Ground is the way out unless a case below opens a longer sequence and sets another state.
  state_ = State::Ground;
  switch (c) {
    case '[':
      state_ = State::Csi;
      params_.clear();
      break;
    case ']':
    case 'P':
    case '_':
    case '^':
      state_ = State::String;
      break;
    case '(':
    case ')':
      charsetSlot_ = c == '(' ? 0 : 1;
      state_ = State::Charset;
      break;
    case '7':
      savedCol_ = col_;
      savedRow_ = row_;
      break;
    case '8':
      col_ = savedCol_;
      row_ = savedRow_;
      pendingWrap_ = false;
      break;
    case 'M':
      ReverseLineFeed();
      break;
    case 'D':
      LineFeed();
      break;
    case 'E':
      col_ = 1;
      LineFeed();
      break;
    case '=':  // keypad modes: nothing on the screen
    case '>':
    case '\\':
      break;
    default:
      unknown_.push_back(sequence_);
      break;
  }
}

// A missing number and a 0 both give the fallback, so CSI H, CSI 0 H and CSI 1 H all mean row 1.
int VtScreen::Param(std::size_t i, int fallback) const {
  return i < numbers_.size() && numbers_[i] > 0 ? numbers_[i] : fallback;
}

void VtScreen::CsiDispatch(char final) {
  const bool isPrivate = !params_.empty() && (params_[0] == '?' || params_[0] == '>');
  numbers_.clear();
  std::string digits = isPrivate ? params_.substr(1) : params_;
  bool intermediate = false;
  // Splits at ';' with an empty part counted as 0: ";5" gives 0 and 5. Empty parameters still give
  // a single 0, which is what makes a bare CSI m reset the look in Sgr.
  for (std::size_t at = 0;;) {
    const std::size_t end = digits.find(';', at);
    const std::string part = digits.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!part.empty() && part.find_first_not_of("0123456789") != std::string::npos) intermediate = true;
    numbers_.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (final != 'h' && final != 'l') pendingWrap_ = false;
  if (intermediate || (isPrivate && final != 'h' && final != 'l' && final != 'm')) {
    // Cursor styles, window reports, key modifier modes: nothing on the
    // screen.
    if (final != 'q' && final != 'm' && final != 'c' && final != 'n') unknown_.push_back(sequence_);
    return;
  }
  const int n = Param(0, 1);
  switch (final) {
    case 'H':
    case 'f':
      // The row comes first in the sequence. Clamping keeps the cursor on the screen, which Print
      // relies on when it looks up its cell.
      row_ = std::clamp(Param(0, 1), 1, rows_);
      col_ = std::clamp(Param(1, 1), 1, cols_);
      break;
    case 'A':
      row_ = std::max(1, row_ - n);
      break;
    case 'B':
      row_ = std::min(rows_, row_ + n);
      break;
    case 'C':
      col_ = std::min(cols_, col_ + n);
      break;
    case 'D':
      col_ = std::max(1, col_ - n);
      break;
    case 'G':
      col_ = std::clamp(n, 1, cols_);
      break;
    case 'd':
      row_ = std::clamp(n, 1, rows_);
      break;
    case 'J': {
      const int how = Param(0, 0);
      if (how == 0) Erase(col_, row_, cols_, rows_);
      if (how == 1) Erase(1, 1, col_, row_);
      if (how >= 2) Erase(1, 1, cols_, rows_);
      break;
    }
    case 'K': {
      const int how = Param(0, 0);
      // With the cursor on column 10 of 80, 0 erases columns 10 to 80, 1 erases 1 to 10 and 2 the
      // whole row; the cursor stays.
      Erase(how == 0 ? col_ : 1, row_, how == 1 ? col_ : cols_, row_);
      break;
    }
    case 'X':
      Erase(col_, row_, std::min(cols_, col_ + n - 1), row_);
      break;
    case '@':
      InsertBlanks(n);
      break;
    case 'P':
      DeleteChars(n);
      break;
    case 'b':
      // Repeats go through Print, so they wrap and scroll as if they had been sent. Before the
      // first glyph there is nothing to repeat.
      for (int i = 0; i < n && !lastGlyph_.empty(); ++i) Print(lastGlyph_);
      break;
    case 'm':
      if (isPrivate) break;  // xterm's key modifier options
      Sgr();
      break;
    case 'r':
      // The bottom is clamped to no less than the top, so the region has at least one row. Without
      // numbers it is the whole screen again.
      top_ = std::clamp(Param(0, 1), 1, rows_);
      bottom_ = std::clamp(Param(1, rows_), top_, rows_);
      row_ = col_ = 1;
      break;
    case 'S':
      for (int i = 0; i < n; ++i) ScrollUp(top_, bottom_);
      break;
    case 'T':
      for (int i = 0; i < n; ++i) ScrollDown(top_, bottom_);
      break;
    case 'h':
    case 'l':
      CsiModes(final == 'h');
      // CsiModes acts only on modes marked '?', so insert mode, which has no mark, is handled
      // here.
      if (!isPrivate && Param(0, 0) == 4) insertMode_ = final == 'h';
      break;
    case 'g':  // tab stops, status reports: nothing on the screen
    case 'n':
    case 'c':
    case 't':
      break;
    default:
      unknown_.push_back(sequence_);
      break;
  }
}

void VtScreen::CsiModes(bool set) {
  if (params_.empty() || params_[0] != '?') return;
  for (int mode : numbers_) {
    if (mode == 7) autoWrap_ = set;
    if (mode == 25) cursorVisible_ = set;
    // The other screen: a fresh, blank one.
    if ((mode == 1049 || mode == 1047 || mode == 47) && set) {
      // Blank takes its background from look_, so the look is reset for the erasing and put back
      // for the text that follows.
      const VtLook kept = look_;
      look_ = VtLook{};
      Erase(1, 1, cols_, rows_);
      look_ = kept;
    }
  }
}

// Moves i past the numbers it uses, or Sgr would read them as codes of their own: in 38;5;1 the 5
// would set blink and the 1 bold. A cut-off sequence changes neither i nor the colour.
void VtScreen::ExtendedColor(std::size_t& i, int& color) {
  if (i + 2 < numbers_.size() && numbers_[i + 1] == 5) {
    color = numbers_[i + 2];
    i += 2;
  } else if (i + 4 < numbers_.size() && numbers_[i + 1] == 2) {
    color = 1000;  // direct colour: no palette entry of ours
    i += 4;
  }
}

void VtScreen::Sgr() {
  // Codes apply in the order sent, so 0;1;94 first clears the look, then sets bold and foreground
  // 94 - 90 + 8 = 12.
  for (std::size_t i = 0; i < numbers_.size(); ++i) {
    const int p = numbers_[i];
    if (p == 0) look_ = VtLook{};
    if (p == 1) look_.bold = true;
    if (p == 5) look_.blink = true;
    if (p == 7) look_.reverse = true;
    if (p == 22) look_.bold = false;
    if (p == 25) look_.blink = false;
    if (p == 27) look_.reverse = false;
    if (p >= 30 && p <= 37) look_.fg = p - 30;
    if (p == 39) look_.fg = -1;
    if (p >= 40 && p <= 47) look_.bg = p - 40;
    if (p == 49) look_.bg = -1;
    if (p >= 90 && p <= 97) look_.fg = p - 90 + 8;
    if (p >= 100 && p <= 107) look_.bg = p - 100 + 8;
    if (p == 38) ExtendedColor(i, look_.fg);
    if (p == 48) ExtendedColor(i, look_.bg);
  }
}

void VtScreen::Print(const std::string& glyph) {
  // A wrap held back at the last column happens now, before the glyph is placed. Filling the
  // bottom right cell therefore scrolls nothing until another glyph comes.
  if (pendingWrap_ && autoWrap_) {
    col_ = 1;
    LineFeed();
  }
  pendingWrap_ = false;
  if (insertMode_) InsertBlanks(1);
  VtCell& cell = CellAt(col_, row_);
  cell.glyph = glyph;
  cell.look = look_;
  lastGlyph_ = glyph;
  // With auto wrap off the cursor stays on the last column, and the next glyph overwrites that
  // cell.
  if (col_ < cols_) {
    ++col_;
  } else if (autoWrap_ && wrap_ == Wrap::AtOnce) {
    col_ = 1;
    LineFeed();
  } else if (autoWrap_) {
    pendingWrap_ = true;
  }
}

void VtScreen::LineFeed() {
  pendingWrap_ = false;
  // Only the region's bottom row scrolls. With a region of 1 to 20 on 25 rows, a line feed on row
  // 22 just moves down, and on row 25 does nothing.
  if (row_ == bottom_) {
    ScrollUp(top_, bottom_);
  } else if (row_ < rows_) {
    ++row_;
  }
}

void VtScreen::ReverseLineFeed() {
  pendingWrap_ = false;
  if (row_ == top_) {
    ScrollDown(top_, bottom_);
  } else if (row_ > 1) {
    --row_;
  }
}

void VtScreen::ScrollUp(int top, int bottom) {
  ++scrolled_;
  // Goes from the top down, so each row is copied before it is overwritten; ScrollDown goes the
  // other way for the same reason.
  for (int row = top; row < bottom; ++row)
    for (int col = 1; col <= cols_; ++col) CellAt(col, row) = CellAt(col, row + 1);
  for (int col = 1; col <= cols_; ++col) CellAt(col, bottom) = Blank();
}

void VtScreen::ScrollDown(int top, int bottom) {
  for (int row = bottom; row > top; --row)
    for (int col = 1; col <= cols_; ++col) CellAt(col, row) = CellAt(col, row - 1);
  for (int col = 1; col <= cols_; ++col) CellAt(col, top) = Blank();
}

void VtScreen::Erase(int fromCol, int fromRow, int toCol, int toRow) {
  // The range runs in reading order with both ends included: the first row starts at fromCol, the
  // last ends at toCol, and rows between are erased whole.
  for (int row = fromRow; row <= toRow; ++row) {
    const int first = row == fromRow ? fromCol : 1;
    const int last = row == toRow ? toCol : cols_;
    for (int col = first; col <= last; ++col) CellAt(col, row) = Blank();
  }
}

void VtScreen::InsertBlanks(int n) {
  // Works from the right edge so that no cell is overwritten before it has been moved. With the
  // cursor on column 5 and n = 2, column 7 takes the old column 5, and 5 and 6 go blank.
  for (int col = cols_; col >= col_; --col)
    CellAt(col, row_) = col - n >= col_ ? CellAt(col - n, row_) : Blank();
}

void VtScreen::DeleteChars(int n) {
  // With the cursor on column 5 of 80 and n = 2, column 5 takes column 7, and 79 and 80 go blank.
  for (int col = col_; col <= cols_; ++col)
    CellAt(col, row_) = col + n <= cols_ ? CellAt(col + n, row_) : Blank();
}

}  // namespace gp::test
