#pragma once
// Keys from the terminal, in the PC's convention (key_decoder.h). A change of
// the terminal's size is never a key: it repaints the display and reading
// goes on.

#include <deque>

#include "platform/key_decoder.h"
#include "platform/key_source.h"

namespace gp {

class TerminalDisplay;

class TerminalKeys : public KeySource {
 public:
  explicit TerminalKeys(TerminalDisplay& display);
  PcKey ReadKey() override;
  bool KeyWaiting() override;

 private:
  TerminalDisplay& display_;
  // curses itself waits the ESC delay (ESCDELAY, else 25 ms) before it hands
  // over a lone ESC, so what follows an ESC is read without waiting.
  KeyDecoder decoder_{0};
  std::deque<PcKey> ready_;
};

}  // namespace gp
