/*
 * Paints the start-up screen: the clear with its rules comes first, since the two banner rows are
 * written over it, and the normal colour is restored for whatever is drawn next.
 */
#include "frame/banner.h"

#include <string>
#include <string_view>

#include "term/screen.h"
#include "ui/colors.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr std::string_view kSecondRow =
    "Backs up the files changed since the last back-up, found by their archive bit";

std::string Centred(std::string_view text, int width) {
  // Signed arithmetic lets a text wider than the row give a negative margin, taken as 0 below. A
  // text of 77 in a width of 80 gets 1 blank on the left and 2 on the right.
  int left = (width - static_cast<int>(text.size())) / 2;
  std::string row(static_cast<std::size_t>(left > 0 ? left : 0), ' ');
  row += text;
  // Pads a short row and cuts a long one.
  row.resize(static_cast<std::size_t>(width), ' ');
  return row;
}

}  // namespace

void Banner(Pen pen) {
  ClearScreenWithRules(pen, 3, 24);
  pen.con.GotoXY(1, 1);
  pen.con.Write("   ");
  SetColor(pen, ColorRole::BarLabel);
  pen.con.Write("GleamyPolish ");
  SetColor(pen, ColorRole::BarText);
  pen.con.Write("Disk Back-up Program");
  pen.con.ClrEol();
  pen.con.GotoXY(1, 2);
  pen.con.Write(Centred(kSecondRow, Screen::kCols));
  SetColor(pen, ColorRole::Normal);
}

}  // namespace gp
