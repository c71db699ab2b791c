/*
 * Paints the box frame from the top edge down, leaving the box colour only for the title, so that
 * the rows below come out in one colour.
 */
#include "menu/menu_box.h"

#include "term/screen.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr int kLeft = 13;
constexpr int kInner = 55;  // columns 14..68

}  // namespace

void DrawMenuBox(Pen pen, std::string_view title) {
  Screen& con = pen.con;
  SetColor(pen, ColorRole::BoxText);
  con.GotoXY(kLeft, 9);
  con.Write(static_cast<char>(kDoubleTopLeft));
  WriteRepeat(con, kDoubleHorizontal, 20);
  SetColor(pen, ColorRole::BoxEmphasis);
  con.Write(title);
  SetColor(pen, ColorRole::BoxText);
  // What the 20 lines and the title leave of the 55 columns: " Space on Disk " has 15 characters,
  // so 20 lines follow. A title over 35 characters would turn the count negative.
  WriteRepeat(con, kDoubleHorizontal, kInner - 20 - static_cast<int>(title.size()));
  con.Write(static_cast<char>(kDoubleTopRight));
  BoxLine(con, kLeft, 10, kDoubleVertical, ' ', kInner, kDoubleVertical);
  BoxLine(con, kLeft, 11, kDoubleTeeRight, kDoubleHorizontal, kInner, 0xB9);
  for (int row = 12; row <= 18; ++row)
    BoxLine(con, kLeft, row, kDoubleVertical, ' ', kInner, kDoubleVertical);
  BoxLine(con, kLeft, 19, kDoubleBottomLeft, kDoubleHorizontal, kInner, kDoubleBottomRight);
}

}  // namespace gp
