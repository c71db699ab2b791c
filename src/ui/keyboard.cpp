#include "ui/keyboard.h"

#include "term/screen.h"
#include "ui/machine.h"

namespace gp {

namespace {

// The keyboard as a character device: an extended key reads as ESC and
// leaves its scan code pending for the next read.
bool KeyboardTextWaiting(Machine& m) { return m.KeyboardPending >= 0 || m.keys.KeyWaiting(); }

std::uint8_t KeyboardTextRead(Machine& m) {
  if (m.KeyboardPending >= 0) {
    auto code = static_cast<std::uint8_t>(m.KeyboardPending);
    m.KeyboardPending = -1;
    return code;
  }
  PcKey key = m.keys.ReadKey();
  if (!key.extended) return key.code;
  m.KeyboardPending = key.code;
  return key::Esc;
}

}  // namespace

PcKey ReadKeyCode(Machine& m) {
  PcKey key = ReadRawKey(m);
  if (!key.extended && key.code >= 'A' && key.code <= 'Z')
    key.code = static_cast<std::uint8_t>(key.code - 'A' + 'a');
  return key;
}

PcKey ReadRawKey(Machine& m) {
  m.con.Flush();
  return m.keys.ReadKey();
}

char WaitKeyUpper(Machine& m) {
  m.con.Flush();
  for (;;) {
    PcKey key = m.keys.ReadKey();
    if (key.code != 0) return KeyUpper(key.code);
  }
}

char PollEscape(Machine& m) {
  // A batch calls this between files: the work it shows reaches the
  // terminal even though no key is awaited, but at a pace the terminal keeps
  // up with; the next key wait shows the last state.
  m.con.FlushIfDue();
  if (!KeyboardTextWaiting(m)) return 0;
  std::uint8_t ch = KeyboardTextRead(m);
  if (ch == key::Esc && KeyboardTextWaiting(m)) ch = KeyboardTextRead(m);
  return static_cast<char>(ch);
}

}  // namespace gp
