/*
 * Frames a dialog in the left panel: the first function leaves the hardware cursor visible, so the
 * second has to follow once the edit is over, however it ended.
 */
#include "files/left_panel.h"

#include "term/screen.h"
#include "ui/primitives.h"

namespace gp {

void DrawEditPanel(Pen pen, std::string_view title, int column, std::string_view prompt) {
  DrawInputBox(pen, 15);
  SetColor(pen, ColorRole::BarText);
  pen.con.GotoXY(1, 14);
  pen.con.Write(title);
  SetColor(pen, ColorRole::Heading);
  pen.con.GotoXY(column, 16);
  pen.con.Write(prompt);
  SetCursor(pen.con, true);
}

void CloseLeftPanel(Pen pen) {
  SetColor(pen, ColorRole::Normal);
  ClearLeftPanel(pen.con);
  SetCursor(pen.con, false);
}

}  // namespace gp
