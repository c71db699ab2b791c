#include "help/help_terminal.h"

#include "frame/program.h"
#include "platform/screen.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {

void HelpTerminal::ShowTitleBar() {
  // The primitive centres a 25-character title; the help title has 17, and
  // the 8 blanks after it complete the bar in the bar's colour.
  gp::ShowTitleBar(p_, "       H  E  L  P");
  WriteRepeat(p_, ' ', 8);
}

void HelpTerminal::ClearRows(int first, int last) { gp::ClearRows(p_, first, last); }

void HelpTerminal::ShowPagerKeys() { gp::ShowPagerKeys(p_); }

void HelpTerminal::ShowReturnToMenu() { gp::ShowReturnToMenu(p_); }

void HelpTerminal::ShowEscToExit(int row) { gp::ShowEscToExit(p_, row); }

void HelpTerminal::WriteAt(int column, int row, std::string_view text, ColorRole role) {
  SetColor(p_, role);
  p_.con.GotoXY(column, row);
  p_.con.Write(text);
}

void HelpTerminal::SetCursor(bool visible) { gp::SetCursor(p_, visible); }

PcKey HelpTerminal::ReadKeyCode() { return gp::ReadKeyCode(p_); }

char HelpTerminal::WaitKeyUpper() { return gp::WaitKeyUpper(p_); }

}  // namespace gp
