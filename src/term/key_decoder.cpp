#include "term/key_decoder.h"

#include <array>
#include <string>

#include "dos/cp437.h"

namespace gp {

namespace {

constexpr PcKey Ext(std::uint8_t scan) { return PcKey{scan, true}; }
constexpr PcKey Plain(std::uint8_t ch) { return PcKey{ch, false}; }

struct CursesEntry {
  int code;
  PcKey key;
};

// Function keys are filled in by CursesKeyToPc: F1-F10 59-68, F11 and F12
// 133 and 134, and the shifted F1-F10 (F13-F22 in terminfo) 84-93.
constexpr std::array<CursesEntry, 20> kCursesKeys{{
    {termkey::Down, Ext(80)},     {termkey::Up, Ext(72)},       {termkey::Left, Ext(75)},
    {termkey::Right, Ext(77)},    {termkey::Home, Ext(71)},     {termkey::End, Ext(79)},
    {termkey::PgUp, Ext(73)},     {termkey::PgDn, Ext(81)},     {termkey::Ins, Ext(82)},
    {termkey::Del, Ext(83)},      {termkey::Find, Ext(71)},     {termkey::Select, Ext(79)},
    {termkey::KeypadA1, Ext(71)}, {termkey::KeypadA3, Ext(73)}, {termkey::KeypadC1, Ext(79)},
    {termkey::KeypadC3, Ext(81)}, {termkey::BackTab, Ext(15)},  {termkey::Backspace, Plain(8)},
    {termkey::Enter, Plain(13)},  {termkey::KeypadB2, Ext(76)},
}};

struct SequenceEntry {
  std::string_view seq;
  PcKey key;
};

// Sequences the common terminals send, for the ones curses did not match
// itself (a terminfo entry that lacks them, a bytes-only source).
constexpr std::array<SequenceEntry, 40> kSequences{{
    {"[A", Ext(72)},    {"[B", Ext(80)},   {"[C", Ext(77)},   {"[D", Ext(75)},   {"[H", Ext(71)},
    {"[F", Ext(79)},    {"OA", Ext(72)},   {"OB", Ext(80)},   {"OC", Ext(77)},   {"OD", Ext(75)},
    {"OH", Ext(71)},    {"OF", Ext(79)},   {"[1~", Ext(71)},  {"[2~", Ext(82)},  {"[3~", Ext(83)},
    {"[4~", Ext(79)},   {"[5~", Ext(73)},  {"[6~", Ext(81)},  {"[7~", Ext(71)},  {"[8~", Ext(79)},
    {"OP", Ext(59)},    {"OQ", Ext(60)},   {"OR", Ext(61)},   {"OS", Ext(62)},   {"[11~", Ext(59)},
    {"[12~", Ext(60)},  {"[13~", Ext(61)}, {"[14~", Ext(62)}, {"[15~", Ext(63)}, {"[17~", Ext(64)},
    {"[18~", Ext(65)},  {"[19~", Ext(66)}, {"[20~", Ext(67)}, {"[21~", Ext(68)}, {"[23~", Ext(133)},
    {"[24~", Ext(134)}, {"[[A", Ext(59)},  {"[[B", Ext(60)},  {"[[C", Ext(61)},  {"[[D", Ext(62)},
}};

bool IsCursesKey(int input) { return input >= 0400; }

}  // namespace

std::optional<PcKey> CursesKeyToPc(int code) {
  for (const CursesEntry& e : kCursesKeys)
    if (e.code == code) return e.key;
  int f = code - termkey::F0;
  if (f >= 1 && f <= 10) return Ext(static_cast<std::uint8_t>(58 + f));
  if (f == 11 || f == 12) return Ext(static_cast<std::uint8_t>(122 + f));
  if (f >= 13 && f <= 22) return Ext(static_cast<std::uint8_t>(71 + f));
  return std::nullopt;
}

std::optional<PcKey> SequenceToPc(std::string_view sequence) {
  for (const SequenceEntry& e : kSequences)
    if (e.seq == sequence) return e.key;
  return std::nullopt;
}

int KeyDecoder::Read(const InputReader& read, int waitMs) {
  if (pushedBack_) {
    int input = *pushedBack_;
    pushedBack_.reset();
    return input;
  }
  return read(waitMs);
}

int KeyDecoder::ReadMore(const InputReader& read) {
  for (;;) {
    int input = Read(read, escDelayMs_);
    if (input != termkey::Resize) return input;
    resizePending_ = true;
  }
}

Decoded KeyDecoder::Next(const InputReader& read, int firstWaitMs) {
  if (resizePending_) {
    resizePending_ = false;
    return {Decoded::Kind::Resize, {}};
  }
  int input = Read(read, firstWaitMs);
  if (input == kNoInput) return {Decoded::Kind::NoInput, {}};
  if (input == termkey::Resize) return {Decoded::Kind::Resize, {}};
  if (IsCursesKey(input)) {
    if (auto key = CursesKeyToPc(input)) return {Decoded::Kind::Key, *key};
    return {Decoded::Kind::Dropped, {}};
  }
  if (input == 27) return AfterEscape(read);
  if (input == 127) return {Decoded::Kind::Key, Plain(8)};
  // Ctrl-@ would be an extended key on the PC; the program has no use for it.
  if (input == 0) return {Decoded::Kind::Dropped, {}};
  if (input < 0x80) return {Decoded::Kind::Key, Plain(static_cast<std::uint8_t>(input))};
  return Utf8(read, input);
}

Decoded KeyDecoder::AfterEscape(const InputReader& read) {
  int next = ReadMore(read);
  if (next == kNoInput) return {Decoded::Kind::Key, Plain(27)};
  if (next == 27 || IsCursesKey(next)) {
    // Not part of a sequence: the ESC stands alone and the input starts the
    // next key.
    pushedBack_ = next;
    return {Decoded::Kind::Key, Plain(27)};
  }
  // Alt-1 ... Alt-0 stand for F1 ... F10 where the terminal keeps the
  // function keys for itself.
  if (next >= '1' && next <= '9')
    return {Decoded::Kind::Key, Ext(static_cast<std::uint8_t>(58 + next - '0'))};
  if (next == '0') return {Decoded::Kind::Key, Ext(68)};
  if (next == '[' || next == 'O') return Sequence(read, static_cast<char>(next));
  // Alt with another key: the program knows none.
  return {Decoded::Kind::Dropped, {}};
}

Decoded KeyDecoder::Sequence(const InputReader& read, char introducer) {
  std::string seq(1, introducer);
  // A control sequence runs through parameter and intermediate bytes
  // (0x20-0x3F) to one final byte (0x40-0x7E); SS3 ("ESC O") takes exactly
  // one byte. The Linux console's "ESC [ [ A" for F1 has a second '['.
  for (;;) {
    int b = ReadMore(read);
    if (b == kNoInput) return {Decoded::Kind::Dropped, {}};
    if (IsCursesKey(b) || b < 0x20 || b > 0x7E) {
      // A sequence cut short: drop what came of it and let the interloper be
      // the next key.
      pushedBack_ = b;
      return {Decoded::Kind::Dropped, {}};
    }
    if (seq.size() < 16) seq.push_back(static_cast<char>(b));
    bool bracketAgain = introducer == '[' && seq.size() == 2 && b == '[';
    bool final = introducer == 'O' || (b >= 0x40 && !bracketAgain);
    if (final) break;
  }
  if (auto key = SequenceToPc(seq)) return {Decoded::Kind::Key, *key};
  return {Decoded::Kind::Dropped, {}};
}

Decoded KeyDecoder::Utf8(const InputReader& read, int lead) {
  int more = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    cp = static_cast<char32_t>(lead & 0x1F);
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    cp = static_cast<char32_t>(lead & 0x0F);
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    cp = static_cast<char32_t>(lead & 0x07);
  } else {
    return {Decoded::Kind::Dropped, {}};
  }
  for (int i = 0; i < more; ++i) {
    int b = ReadMore(read);
    if (b == kNoInput) return {Decoded::Kind::Dropped, {}};
    if (b < 0 || IsCursesKey(b) || (b & 0xC0) != 0x80) {
      pushedBack_ = b;
      return {Decoded::Kind::Dropped, {}};
    }
    cp = (cp << 6) | static_cast<char32_t>(b & 0x3F);
  }
  auto ch = UnicodeToCp437(cp);
  if (!ch || *ch < 0x80) return {Decoded::Kind::Dropped, {}};
  return {Decoded::Kind::Key, Plain(*ch)};
}

}  // namespace gp
