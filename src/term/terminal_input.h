#pragma once
// What the terminal's key source needs of the terminal: its input as curses
// delivers it, the repaint after a change of size, and whether the screen can
// be seen at all. The terminal display provides it; tests use a scripted
// stand-in (headless_terminal.h).

namespace gp {

class TerminalInput {
 public:
  virtual ~TerminalInput() = default;
  // The next input (a byte, a curses key code, or kNoInput after waitMs; a
  // negative wait blocks). See key_decoder.h.
  virtual int ReadInput(int waitMs) = 0;
  // Repaints everything after a change of size, as the new size allows.
  virtual void Resized() = 0;
  // True while the terminal is too small for the screen and shows the
  // request to enlarge it instead.
  virtual bool TooSmall() const = 0;
  // Throws away what was typed and not yet read.
  virtual void DiscardTypedAhead() = 0;
};

}  // namespace gp
