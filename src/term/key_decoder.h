#pragma once
// From what a terminal delivers to PC keys. Pure: the decoder reads its input
// through a function it is given and knows time only as the waits it asks
// for, so lone ESC, bursts and broken sequences are decided the same way in a
// test as on a terminal.
//
// An input is a byte (0..255), a curses key code (0400 and above, the values
// below; the terminal display checks them against its curses header), or
// kNoInput when nothing came within the wait.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "term/key_source.h"

namespace gp {

namespace termkey {
inline constexpr int Down = 0402, Up = 0403, Left = 0404, Right = 0405, Home = 0406, Backspace = 0407,
                     F0 = 0410, Del = 0512, Ins = 0513, PgDn = 0522, PgUp = 0523, Enter = 0527,
                     KeypadA1 = 0534, KeypadA3 = 0535, KeypadB2 = 0536, KeypadC1 = 0537,
                     KeypadC3 = 0540, BackTab = 0541, End = 0550, Find = 0552, Select = 0601,
                     Resize = 0632;
constexpr int F(int n) { return F0 + n; }
}  // namespace termkey

inline constexpr int kNoInput = -1;

// Returns the next input, waiting at most waitMs milliseconds (a negative wait
// blocks until something comes).
using InputReader = std::function<int(int waitMs)>;

struct Decoded {
  enum class Kind {
    Key,      // `key` holds it
    Dropped,  // input was read but made no key of the program
    Resize,   // the terminal changed size: repaint, no key
    NoInput,  // nothing came within the wait
  };
  Kind kind = Kind::NoInput;
  PcKey key;
};

// The PC key of a curses key code; nothing for a code the program has no key
// for (and for Resize, which is not a key).
std::optional<PcKey> CursesKeyToPc(int code);
// The PC key of an escape sequence without its ESC ("[A", "OP", "[3~"); nothing
// for a sequence the program does not know.
std::optional<PcKey> SequenceToPc(std::string_view sequence);

class KeyDecoder {
 public:
  // escDelayMs: how long to wait for the rest of a sequence once it has
  // begun, and for the byte after an ESC.
  explicit KeyDecoder(int escDelayMs) : escDelayMs_(escDelayMs) {}

  // Reads one key's worth of input; firstWaitMs is the wait for its first
  // input (negative: block).
  Decoded Next(const InputReader& read, int firstWaitMs);

 private:
  int Read(const InputReader& read, int waitMs);
  // Read for the inside of a sequence: a size change noted for later, so
  // that it does not break the key apart.
  int ReadMore(const InputReader& read);
  Decoded AfterEscape(const InputReader& read);
  Decoded Sequence(const InputReader& read, char introducer);
  Decoded Utf8(const InputReader& read, int lead);

  int escDelayMs_;
  // One input read ahead that belongs to the next key (the second ESC of a
  // pair, a key that cut a sequence short).
  std::optional<int> pushedBack_;
  bool resizePending_ = false;
};

}  // namespace gp
