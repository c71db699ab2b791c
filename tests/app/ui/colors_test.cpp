/*
 * Checks which attribute bytes the colour roles give on the screen, in colour and in monochrome.
 * One test draws a whole screen and probes single cells; the others call SetColor and read the
 * console's current attribute. The CrtColor setting chooses between the two sets.
 */
#include "ui/colors.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/test_program.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {
namespace {

// A title screen with a prompt in the message box and the ESC legend, drawn
// once on each kind of screen; the cells carry the attribute bytes the roles
// stand for there.
TEST(ColorRoles, ScreenCellsInEachMode) {
  struct Cell {
    const char* what;
    int col, row;
    char ch;
    std::uint8_t colour, mono;
  } cells[] = {
      {"title bar", 28, 1, 'M', 0x70, 0x70},
      {"upper rule", 40, 2, static_cast<char>(kSingleHorizontal), 0x17, 0x07},
      {"lower rule", 1, 24, static_cast<char>(kSingleHorizontal), 0x17, 0x07},
      {"work area", 5, 8, ' ', 0x17, 0x07},
      {"box corner", 11, 12, static_cast<char>(kDoubleTopLeft), 0x6F, 0x70},
      {"prompt text", 17, 13, 'E', 0x6F, 0x70},
      {"ESC in the prompt", 52, 13, 'E', 0x6E, 0x70},
      {"after ESC", 56, 13, 't', 0x6F, 0x70},
      {"legend key", 36, 25, 'E', 0x74, 0x0F},
      {"legend text", 40, 25, 't', 0x70, 0x07},
      {"legend row end", 80, 25, ' ', 0x70, 0x07},
  };
  // The console mode and the CrtColor setting are separate, so both have to be set to match.
  for (bool crt : {true, false}) {
    test::TestProgram h(crt ? video::Color80 : video::Mono);
    h.p->frame.settings.CrtColor = crt;
    // The title bar comes first because it clears the screen and would wipe out the prompt and the
    // legend.
    ShowTitleBar(h.pen(), "M  A  I  N     M  E  N  U");
    ShowPrompt(h.pen(), prompt::CreateDir);
    ShowEscToExit(h.pen(), 25);
    for (const Cell& c : cells) {
      // Compared as unsigned bytes, since the line glyphs lie above 0x7F and may be negative as
      // char.
      EXPECT_EQ(h.Char(c.col, c.row), static_cast<std::uint8_t>(c.ch)) << c.what;
      EXPECT_EQ(h.Attr(c.col, c.row), crt ? c.colour : c.mono)
          << c.what << (crt ? " on a colour screen" : " on a monochrome screen");
    }
  }
}

TEST(ColorRoles, OtherValuesChangeNothing) {
  test::TestProgram h;
  for (int value : {3, 4, 13, 100, 104, 200, 211, 255}) {
    const auto role = static_cast<ColorRole>(value);
    EXPECT_EQ(RoleAttribute(role, true), std::nullopt) << value;
    // Sets a known attribute before each call, so that any change by SetColor would show.
    h.con.SetTextAttr(0x5A);
    SetColor(h.pen(), role);
    EXPECT_EQ(h.con.TextAttr(), 0x5A) << value;
  }
}

TEST(ColorRoles, TheSwitchIsReadAtEveryCall) {
  test::TestProgram h;
  SetColor(h.pen(), ColorRole::BoxText);
  EXPECT_EQ(h.con.TextAttr(), 0x6F);
  // Only the setting changes; the role stays BoxText, so a remembered attribute would still give
  // 0x6F.
  h.p->frame.settings.CrtColor = false;
  SetColor(h.pen(), ColorRole::BoxText);
  EXPECT_EQ(h.con.TextAttr(), 0x70);
}

}  // namespace
}  // namespace gp
