#pragma once
// What help asks of the machine: the screen primitives it draws with and the
// two ways it reads keys. Help reaches the program state only through this
// class, so that it depends on nothing but the screen, the keyboard and the
// colour mode.

#include <string_view>

#include "term/key_source.h"
#include "ui/colors.h"

namespace gp {

struct Machine;

class HelpTerminal {
 public:
  // The machine and the colour mode (the CrtColor setting, read at every
  // draw) must outlive the terminal.
  HelpTerminal(Machine& m, const bool& crtColor) : m_(m), crtColor_(crtColor) {}

  // Row 1 "       H  E  L  P" across all 80 columns, under it the screen
  // cleared with the rules of rows 2 and 24.
  void ShowTitleBar();
  void ClearRows(int first, int last);
  void ShowPagerKeys();
  void ShowReturnToMenu();
  void ShowEscToExit(int row);
  void WriteAt(int column, int row, std::string_view text, ColorRole role);
  void SetCursor(bool visible);

  // ReadKeyCode's convention: letters lower-cased, extended keys whole.
  PcKey ReadKeyCode();
  // WaitKeyUpper's: a non-zero code, letters upper-cased.
  char WaitKeyUpper();

 private:
  Pen pen() const;

  Machine& m_;
  const bool& crtColor_;
};

}  // namespace gp
