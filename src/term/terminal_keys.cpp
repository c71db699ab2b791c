/*
 * Turns decoded terminal input into keys for the program. A poll reads without blocking and parks
 * the key it finds in a queue, which the blocking read empties before it asks the terminal again.
 * Both handle resizes on the way and drop keys while the screen is too small.
 */
#include "term/terminal_keys.h"

#include <csignal>
#include <utility>

#include "term/terminal_input.h"

namespace gp {

TerminalKeys::TerminalKeys(TerminalInput& terminal, Clock now)
    : terminal_(terminal), now_(std::move(now)) {}

bool TerminalKeys::WorthLooking() {
  return !ready_.empty() || !lookedEmpty_ || now_() - lookedAt_ >= kGlanceHolds;
}

void TerminalKeys::Resized() {
  // Taken before the repaint, which may change the answer; only going from hidden to shown throws
  // typed input away.
  bool wasHidden = terminal_.TooSmall();
  terminal_.Resized();
  if (wasHidden && !terminal_.TooSmall()) terminal_.DiscardTypedAhead();
}

PcKey TerminalKeys::ReadKey() {
  lookedEmpty_ = false;
  if (!ready_.empty()) {
    PcKey key = ready_.front();
    ready_.pop_front();
    return key;
  }
  InputReader read = [this](int waitMs) { return terminal_.ReadInput(waitMs); };
  int empty = 0;
  for (;;) {
    Decoded d = decoder_.Next(read, -1);
    if (d.kind == Decoded::Kind::Key && !terminal_.TooSmall()) return d.key;
    if (d.kind == Decoded::Kind::Resize) Resized();
    // A blocking read that keeps coming back empty means the terminal is
    // gone (its input closed): end as a hang-up does.
    if (d.kind == Decoded::Kind::NoInput && ++empty >= 3) {
      std::raise(SIGHUP);
      // Reached only if the signal did not end the process; three more empty reads in a row then
      // raise it again.
      empty = 0;
    }
    if (d.kind != Decoded::Kind::NoInput) empty = 0;
  }
}

bool TerminalKeys::KeyWaiting() {
  lookedEmpty_ = false;
  if (!ready_.empty()) return true;
  InputReader read = [this](int waitMs) { return terminal_.ReadInput(waitMs); };
  for (;;) {
    Decoded d = decoder_.Next(read, 0);
    switch (d.kind) {
      case Decoded::Kind::Key:
        if (terminal_.TooSmall()) break;
        ready_.push_back(d.key);
        return true;
      case Decoded::Kind::Resize:
        Resized();
        break;
      case Decoded::Kind::Dropped:
        break;
      case Decoded::Kind::NoInput:
        lookedEmpty_ = true;
        lookedAt_ = now_();
        return false;
    }
  }
}

}  // namespace gp
