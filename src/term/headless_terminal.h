#pragma once
// A terminal without a terminal, for tests of the key source: bytes and
// curses key codes from a script, and changes of size that the script makes,
// each delivered as curses does (a KEY_RESIZE input, the new size in effect
// from then on). Like the terminal display, it shows the request to enlarge
// it from the repaint after a change to too small a size until the repaint
// after one to a size that fits. A blocking read past the end of the script
// throws ScriptExhausted, as scripted keys do.
//
// The script comes in bursts: what one burst holds was typed while the
// program was busy, so a discard of the typed-ahead input throws away the
// rest of the current burst (changes of size stay); Later() starts the next,
// and a read that does not wait finds nothing in between.

#include <deque>
#include <string_view>

#include "term/terminal_input.h"

namespace gp {

class HeadlessTerminal : public TerminalInput {
 public:
  explicit HeadlessTerminal(int cols = 80, int rows = 25);

  // Script: each byte of `bytes` as typed.
  HeadlessTerminal& Type(std::string_view bytes);
  // Script: one input, a byte or a curses key code.
  HeadlessTerminal& Input(int code);
  // Script: the terminal becomes cols x rows.
  HeadlessTerminal& ResizeTo(int cols, int rows);
  // Script: what follows is typed once the program has caught up.
  HeadlessTerminal& Later();

  int ReadInput(int waitMs) override;
  void Resized() override;
  bool TooSmall() const override { return tooSmall_; }
  void DiscardTypedAhead() override;

  int Repaints() const { return repaints_; }
  int Discards() const { return discards_; }

 private:
  struct Item {
    enum class Kind { Input, Resize, Later } kind = Kind::Input;
    int code = 0;
    int cols = 0, rows = 0;  // for a change of size
  };
  std::deque<Item> script_;
  int cols_, rows_;
  bool tooSmall_;
  int repaints_ = 0;
  int discards_ = 0;
  std::size_t read_ = 0;
};

}  // namespace gp
