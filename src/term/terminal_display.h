#pragma once
// The cell screen shown in a real terminal through ncursesw. This is the only
// part of the program that knows curses: the one source file that includes it
// is terminal_display.cpp.
//
// Opening takes the terminal (raw keys, alternate screen); the terminal is
// given back as it was found when the display is released or destroyed, and
// also when the program is ended by SIGTERM, SIGHUP, SIGINT, SIGQUIT or a
// crash signal; such a signal then goes on to the plain handler it had when
// the display was opened, and still ends the process as its own default
// would, even while the terminal is being given back. Released, the display
// leaves the signals handled as they were before it was opened. Only one
// display can hold the terminal at a time.

#include <memory>
#include <string>

#include "term/display.h"
#include "term/terminal_input.h"

namespace gp {

class TerminalDisplay : public Display, public TerminalInput {
 public:
  // Takes the terminal on standard input and output. On failure (not a
  // terminal, an unknown terminal type, one that cannot place the cursor)
  // returns nothing and a one-line reason in `error`.
  static std::unique_ptr<TerminalDisplay> Open(std::string& error);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // Colour (3) when the terminal has at least 8 colours and 64 colour pairs,
  // monochrome (7) when it has fewer or NO_COLOR is set.
  int StartMode() const override;
  void Show(const Screen& screen) override;
  void Bell(int hz, int ms) override;
  void Release() override;

  // For the key source. Resized repaints everything from the last screen
  // shown. TooSmall tells whether the last paint was the request to enlarge
  // the terminal.
  int ReadInput(int waitMs) override;
  void Resized() override;
  bool TooSmall() const override;
  void DiscardTypedAhead() override;

  struct Impl;

 private:
  explicit TerminalDisplay(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace gp
