/*
 * Turns decoded terminal input into keys for the program. A poll that finds a key has already
 * taken it from the terminal, so the key is parked in a queue, which the blocking read empties
 * first to keep the typing order. Size changes met on either path repaint the display.
 */
#include "platform/terminal_keys.h"

#include <csignal>

#include "platform/terminal_display.h"

namespace gp {

TerminalKeys::TerminalKeys(TerminalDisplay& display) : display_(display) {}

PcKey TerminalKeys::ReadKey() {
  if (!ready_.empty()) {
    PcKey key = ready_.front();
    ready_.pop_front();
    return key;
  }
  InputReader read = [this](int waitMs) { return display_.ReadInput(waitMs); };
  int empty = 0;
  for (;;) {
    Decoded d = decoder_.Next(read, -1);
    if (d.kind == Decoded::Kind::Key) return d.key;
    if (d.kind == Decoded::Kind::Resize) display_.Resized();
    // A blocking read that keeps coming back empty means the terminal is
    // gone (its input closed): end as a hang-up does.
    if (d.kind == Decoded::Kind::NoInput && ++empty >= 3) {
      // Should the signal return, the count starts afresh and reading goes on; three more empty
      // reads in a row raise it again.
      std::raise(SIGHUP);
      empty = 0;
    }
    if (d.kind != Decoded::Kind::NoInput) empty = 0;
  }
}

bool TerminalKeys::KeyWaiting() {
  if (!ready_.empty()) return true;
  InputReader read = [this](int waitMs) { return display_.ReadInput(waitMs); };
  for (;;) {
    Decoded d = decoder_.Next(read, 0);
    switch (d.kind) {
      case Decoded::Kind::Key:
        ready_.push_back(d.key);
        return true;
      case Decoded::Kind::Resize:
        display_.Resized();
        break;
      case Decoded::Kind::Dropped:
        break;
      case Decoded::Kind::NoInput:
        return false;
    }
  }
}

}  // namespace gp

