#pragma once
// Where the cell screen goes: a terminal (terminal_display.h) or, in tests,
// nowhere but a copy (headless_display.h).

namespace gp {

class Screen;

class Display {
 public:
  virtual ~Display() = default;
  // The video mode in effect when the program starts: colour (3) or
  // monochrome (7).
  virtual int StartMode() const = 0;
  // Shows the screen's cells and cursor; only what changed needs to go out.
  virtual void Show(const Screen& screen) = 0;
  virtual void Bell(int hz, int ms) = 0;
  // Gives the terminal back as it was found, before the program ends; later
  // Show calls are ignored. Nothing to do for a display without a terminal.
  virtual void Release() {}
};

}  // namespace gp
