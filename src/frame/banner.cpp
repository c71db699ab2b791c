#include "frame/banner.h"

#include <string>
#include <string_view>

#include "frame/program.h"
#include "platform/screen.h"
#include "ui/colors.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr std::string_view kSecondRow =
    "Backs up the files changed since the last back-up, found by their archive bit";

std::string Centred(std::string_view text, int width) {
  int left = (width - static_cast<int>(text.size())) / 2;
  std::string row(static_cast<std::size_t>(left > 0 ? left : 0), ' ');
  row += text;
  row.resize(static_cast<std::size_t>(width), ' ');
  return row;
}

}  // namespace

void Banner(Program& p) {
  ClearScreenWithRules(p, 3, 24);
  p.con.GotoXY(1, 1);
  p.con.Write("   ");
  SetColor(p, ColorRole::BarLabel);
  p.con.Write("GleamyPolish ");
  SetColor(p, ColorRole::BarText);
  p.con.Write("Disk Back-up Program");
  p.con.ClrEol();
  p.con.GotoXY(1, 2);
  p.con.Write(Centred(kSecondRow, Screen::kCols));
  SetColor(p, ColorRole::Normal);
}

}  // namespace gp
