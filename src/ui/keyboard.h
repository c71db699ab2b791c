#pragma once
// Key reading in the program's convention: plain letters lower-cased,
// extended keys as their scan codes with the extended flag.

#include <cstdint>

#include "term/key_source.h"

namespace gp {

struct Machine;

namespace key {
inline constexpr std::uint8_t CtrlC = 3, CtrlD = 4, CtrlE = 5, CtrlG = 7, Backspace = 8, Return = 13,
                              CtrlR = 18, CtrlS = 19, CtrlV = 22, CtrlX = 24, Esc = 27, Space = 32;
inline constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66,
                              F9 = 67, F10 = 68;
inline constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                              PgDn = 81, Ins = 82, Del = 83;
}  // namespace key

// A key's code with the ASCII letters upper-cased; every other code, those
// of extended keys included, as it is.
constexpr char KeyUpper(std::uint8_t code) {
  if (code >= 'a' && code <= 'z') code = static_cast<std::uint8_t>(code - 'a' + 'A');
  return static_cast<char>(code);
}

// Blocks for one key (the screen is flushed first).
PcKey ReadKeyCode(Machine& m);
// The same without the lower-casing: an upper-case letter keeps its code, so
// P and Q read as 80 and 81 as Down and PgDn do, and D as 68 as F10 does.
PcKey ReadRawKey(Machine& m);
// Blocks for a key with a non-zero code, upper-cased; extended keys give
// their scan code (Up reads as 'H', F10 as 'D').
char WaitKeyUpper(Machine& m);
// The keyboard as a character device, as a batch polls it between its
// files: an extended key reads as ESC and leaves its scan code pending for
// the next read. One for each run of polls.
class KeyboardText {
 public:
  explicit KeyboardText(Machine& m) : m_(m) {}
  KeyboardText(const KeyboardText&) = delete;
  KeyboardText& operator=(const KeyboardText&) = delete;

  // Never blocks: 0 when no key waits, 27 for a lone ESC, an extended key's
  // scan code, else the key's character. Shows the screen only when a show
  // is due (Screen::FlushIfDue).
  char PollEscape();

 private:
  bool Waiting();
  std::uint8_t Read();

  Machine& m_;
  int pending_ = -1;  // the scan code still to be read, -1 when none
};

}  // namespace gp
