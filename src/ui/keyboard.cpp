#include "ui/keyboard.h"

#include "term/screen.h"
#include "ui/machine.h"

namespace gp {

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

bool KeyboardText::Waiting() { return pending_ >= 0 || m_.keys.KeyWaiting(); }

std::uint8_t KeyboardText::Read() {
  if (pending_ >= 0) {
    auto code = static_cast<std::uint8_t>(pending_);
    pending_ = -1;
    return code;
  }
  PcKey key = m_.keys.ReadKey();
  if (!key.extended) return key.code;
  pending_ = key.code;
  return key::Esc;
}

char KeyboardText::PollEscape() {
  // A batch calls this between files: the work it shows reaches the
  // terminal even though no key is awaited, but at a pace the terminal keeps
  // up with; the next key wait shows the last state.
  m_.con.FlushIfDue();
  if ((pending_ < 0 && !m_.keys.WorthLooking()) || !Waiting()) return 0;
  std::uint8_t ch = Read();
  if (ch == key::Esc && Waiting()) ch = Read();
  return static_cast<char>(ch);
}

}  // namespace gp
