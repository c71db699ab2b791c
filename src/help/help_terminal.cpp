#include "help/help_terminal.h"

#include "term/screen.h"
#include "ui/keyboard.h"
#include "ui/machine.h"
#include "ui/primitives.h"

namespace gp {

Pen HelpTerminal::pen() const { return Pen{m_.con, crtColor_}; }

void HelpTerminal::ShowTitleBar() {
  // The primitive centres a 25-character title; the help title has 17, and
  // the 8 blanks after it complete the bar in the bar's colour.
  gp::ShowTitleBar(pen(), "       H  E  L  P");
  WriteRepeat(m_.con, ' ', 8);
}

void HelpTerminal::ClearRows(int first, int last) { gp::ClearRows(pen(), first, last); }

void HelpTerminal::ShowPagerKeys() { gp::ShowPagerKeys(pen()); }

void HelpTerminal::ShowReturnToMenu() { gp::ShowReturnToMenu(pen()); }

void HelpTerminal::ShowEscToExit(int row) { gp::ShowEscToExit(pen(), row); }

void HelpTerminal::WriteAt(int column, int row, std::string_view text, ColorRole role) {
  SetColor(pen(), role);
  m_.con.GotoXY(column, row);
  m_.con.Write(text);
}

void HelpTerminal::SetCursor(bool visible) { gp::SetCursor(m_.con, visible); }

PcKey HelpTerminal::ReadKeyCode() { return gp::ReadKeyCode(m_); }

char HelpTerminal::WaitKeyUpper() { return gp::WaitKeyUpper(m_); }

}  // namespace gp
