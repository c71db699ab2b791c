#pragma once
// Keys from the terminal, in the PC's convention (key_decoder.h). A change of
// the terminal's size is never a key: it repaints the display and reading
// goes on. While the terminal is too small and shows the request to enlarge
// it, keys are read and dropped: the user cannot see what they would do.
// That holds for keys typed while the program was busy, too: when the screen
// comes back, whatever was typed before it did is thrown away.

#include <chrono>
#include <deque>
#include <functional>

#include "term/key_decoder.h"
#include "term/key_source.h"

namespace gp {

class TerminalInput;

class TerminalKeys : public KeySource {
 public:
  // now: the clock WorthLooking goes by.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit TerminalKeys(TerminalInput& terminal, Clock now = std::chrono::steady_clock::now);
  PcKey ReadKey() override;
  bool KeyWaiting() override;
  // A look at the terminal that found nothing holds for kGlanceHolds: a
  // batch of small files would otherwise ask the terminal once a file,
  // for a key that comes once a batch.
  bool WorthLooking() override;
  static constexpr std::chrono::milliseconds kGlanceHolds{10};

 private:
  void Resized();

  TerminalInput& terminal_;
  // curses itself waits the ESC delay (ESCDELAY, else 25 ms) before it hands
  // over a lone ESC, so what follows an ESC is read without waiting.
  KeyDecoder decoder_{0};
  std::deque<PcKey> ready_;
  Clock now_;
  bool lookedEmpty_ = false;
  std::chrono::steady_clock::time_point lookedAt_{};
};

}  // namespace gp
