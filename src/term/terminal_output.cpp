/*
 * Builds the bytes that draw cells and keeps them few by tracking the cursor position and the look
 * in force. A move or look change that alters nothing sends nothing. Equal printable characters
 * are held back as a run, which ends at a different character, a real move, a new look or when the
 * bytes are taken. The tracked state outlives each take, so the next batch builds on it.
 */
#include "term/terminal_output.h"

#include <utility>

namespace gp {

namespace {

// The parameters of a plain "ESC [ params m", or false.
bool SgrParams(std::string_view s, std::string_view& params) {
  if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return false;
  params = s.substr(2, s.size() - 3);
  for (char c : params)
    if ((c < '0' || c > '9') && c != ';') return false;
  return true;
}

}  // namespace

void TerminalOutput::MoveTo(int col, int row) {
  if (posKnown_ && row == row_ && col == col_) return;
  EndRun();
  std::string best = s_.cup(row - 1, col - 1);
  // From column 10 to 13 in row 5 on an ANSI terminal, cup takes 7 bytes and three cuf1 of 3 bytes
  // take 9, so cuf(3) with 4 wins.
  if (posKnown_ && row == row_ && col > col_) {
    const int n = col - col_;
    if (!s_.cuf1.empty() && s_.cuf1.size() * static_cast<std::size_t>(n) < best.size()) {
      best.clear();
      for (int i = 0; i < n; ++i) best += s_.cuf1;
    }
    if (s_.cuf) {
      std::string forward = s_.cuf(n);
      if (!forward.empty() && forward.size() < best.size()) best = std::move(forward);
    }
  }
  out_ += best;
  posKnown_ = true;
  col_ = col;
  row_ = row;
}

void TerminalOutput::AppendAttribute(const std::string& sequence) {
  std::string_view params, last;
  // Joins an attribute to the one just written: ESC[1m then ESC[31m becomes ESC[1;31m. An empty
  // list counts as 0, the reset.
  if (sgrAt_ != std::string::npos && SgrParams(sequence, params) &&
      SgrParams(std::string_view(out_).substr(sgrAt_), last)) {
    out_.pop_back();  // the 'm'
    if (last.empty()) out_ += '0';
    out_ += ';';
    out_ += params.empty() ? std::string_view("0") : params;
    out_ += 'm';
    return;
  }
  // An sgr0 like "ESC ( B ESC [ m" still ends in a mergeable sequence.
  const std::size_t csi = sequence.rfind("\033[");
  sgrAt_ = csi == std::string::npos ? std::string::npos : out_.size() + csi;
  out_ += sequence;
  if (sgrAt_ != std::string::npos && !SgrParams(std::string_view(out_).substr(sgrAt_), params))
    sgrAt_ = std::string::npos;
}

void TerminalOutput::SetLook(const TermLook& look) {
  if (lookKnown_ && look == look_) return;
  EndRun();
  sgrAt_ = std::string::npos;
  const bool modeOff = !lookKnown_ || (look_.bold && !look.bold) || (look_.blink && !look.blink) ||
                       (look_.reverse && !look.reverse) || (look.fg < 0 && look_.fg >= 0) ||
                       (look.bg < 0 && look_.bg >= 0);
  // Dropping an attribute or a colour takes a full reset, so what the new look keeps is sent
  // again: bold red to plain red is sgr0, then setaf.
  if (modeOff) {
    AppendAttribute(s_.sgr0);
    look_ = TermLook{};
  }
  if (look.bold && !look_.bold) AppendAttribute(s_.bold);
  if (look.blink && !look_.blink) AppendAttribute(s_.blink);
  if (look.reverse && !look_.reverse) AppendAttribute(s_.reverse);
  if (look.fg >= 0 && look.fg != look_.fg && s_.setaf) AppendAttribute(s_.setaf(look.fg));
  if (look.bg >= 0 && look.bg != look_.bg && s_.setab) AppendAttribute(s_.setab(look.bg));
  // Text may follow, so a later attribute must not be merged into this sequence.
  sgrAt_ = std::string::npos;
  look_ = look;
  lookKnown_ = true;
}

void TerminalOutput::Put(const TermLook& look, std::string_view glyph, int lastCol) {
  SetLook(look);
  // The last column is written as it is: terminals differ in where a
  // repeat that reaches it leaves the cursor.
  const bool repeatable =
      s_.rep && posKnown_ && col_ < lastCol && glyph.size() == 1 && glyph[0] >= ' ' && glyph[0] <= '~';
  if (repeatable && (runLength_ == 0 || runChar_ == glyph[0])) {
    runChar_ = glyph[0];
    ++runLength_;
  } else {
    EndRun();
    if (repeatable) {
      runChar_ = glyph[0];
      runLength_ = 1;
    } else {
      out_ += glyph;
    }
  }
  // Past the last column terminals differ on wrapping, so the next MoveTo must address the cell in
  // full.
  if (++col_ > lastCol) posKnown_ = false;
}

void TerminalOutput::EndRun() {
  if (runLength_ == 0) return;
  const auto length = static_cast<std::size_t>(runLength_);
  std::string repeated = runLength_ > 1 ? s_.rep(runChar_, runLength_) : std::string();
  // Only a strictly shorter repeat is used: 5 characters with a 5-byte repeat string go out as
  // they are.
  if (!repeated.empty() && repeated.size() < length) {
    out_ += repeated;
  } else {
    out_.append(length, runChar_);
  }
  runLength_ = 0;
}

bool TerminalOutput::PutLastCell(const TermLook& look, std::string_view glyph,
                                 const TermLook& beforeLook, std::string_view beforeGlyph, int lastCol,
                                 int lastRow) {
  if (!s_.marginsOff.empty() && !s_.marginsOn.empty()) {
    MoveTo(lastCol, lastRow);
    SetLook(look);
    out_ += s_.marginsOff;
    out_ += glyph;
    out_ += s_.marginsOn;
    posKnown_ = false;
    return true;
  }
  if (s_.insertStart.empty()) return false;
  // With 80 columns, the corner glyph is first written in column 79, then pushed to 80 by
  // inserting the glyph that belongs before it.
  MoveTo(lastCol - 1, lastRow);
  Put(look, glyph, lastCol);
  MoveTo(lastCol - 1, lastRow);
  SetLook(beforeLook);
  out_ += s_.insertStart;
  out_ += beforeGlyph;
  out_ += s_.insertEnd;
  col_ = lastCol;
  return true;
}

void TerminalOutput::Clear() {
  EndRun();
  out_ += s_.sgr0;
  out_ += s_.clear;
  posKnown_ = false;
  lookKnown_ = false;
  sgrAt_ = std::string::npos;
}

std::string TerminalOutput::Take() {
  EndRun();
  std::string taken = std::move(out_);
  out_.clear();
  return taken;
}

}  // namespace gp
