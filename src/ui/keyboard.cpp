#include "ui/keyboard.h"

#include "frame/program.h"
#include "platform/screen.h"

namespace gp {

namespace {

// The keyboard as a character device: an extended key reads as ESC and
// leaves its scan code pending for the next read.
bool KeyboardTextWaiting(Program& p) { return p.KeyboardPending >= 0 || p.keys.KeyWaiting(); }

std::uint8_t KeyboardTextRead(Program& p) {
  if (p.KeyboardPending >= 0) {
    auto code = static_cast<std::uint8_t>(p.KeyboardPending);
    p.KeyboardPending = -1;
    return code;
  }
  PcKey key = p.keys.ReadKey();
  if (!key.extended) return key.code;
  p.KeyboardPending = key.code;
  return key::Esc;
}

}  // namespace

PcKey ReadKeyCode(Program& p) {
  p.con.Flush();
  PcKey key = p.keys.ReadKey();
  if (!key.extended && key.code >= 'A' && key.code <= 'Z')
    key.code = static_cast<std::uint8_t>(key.code - 'A' + 'a');
  return key;
}

char WaitKeyUpper(Program& p) {
  p.con.Flush();
  for (;;) {
    PcKey key = p.keys.ReadKey();
    if (key.code != 0) return KeyUpper(key.code);
  }
}

char PollEscape(Program& p) {
  // A batch calls this between files; the work it shows must reach the
  // terminal even though no key is awaited.
  p.con.Flush();
  if (!KeyboardTextWaiting(p)) return 0;
  std::uint8_t ch = KeyboardTextRead(p);
  if (ch == key::Esc && KeyboardTextWaiting(p)) ch = KeyboardTextRead(p);
  return static_cast<char>(ch);
}

}  // namespace gp
