/*
 * Checks the mapping from colour roles to text attributes, both as a plain lookup by role and
 * screen kind and as the attribute SetColor leaves on the screen. SetColor takes the screen kind
 * from the CrtColor setting, so the tests change that setting in the harness and read the screen's
 * attribute back.
 */
#include "ui/colors.h"

#include <gtest/gtest.h>

#include "support/screen_harness.h"

namespace gp {
namespace {

TEST(ColorRoles, EveryRoleOnBothScreens) {
  struct Case {
    ColorRole role;
    int colour, mono;
  } cases[] = {
      {ColorRole::Normal, 0x17, 0x07},
      {ColorRole::BrightText, 0x1F, 0x0F},
      {ColorRole::MenuText, 0x1F, 0x07},
      {ColorRole::LegendKey, 0x74, 0x0F},
      {ColorRole::BarLabel, 0x74, 0x70},
      {ColorRole::SpareBlink, 0xF0, 0x8F},
      {ColorRole::WarningBlink, 0x9F, 0x8F},
      {ColorRole::SpareDark, 0x10, 0x0F},
      {ColorRole::LegendText, 0x70, 0x07},
      {ColorRole::BarText, 0x70, 0x70},
      {ColorRole::Answer, 0x1C, 0x0F},
      {ColorRole::Heading, 0x1B, 0x0F},
      {ColorRole::SecondaryText, 0x1E, 0x07},
      {ColorRole::MenuKey, 0x1E, 0x0F},
      {ColorRole::Highlight, 0x4F, 0x70},
      {ColorRole::BoxText, 0x6F, 0x70},
      {ColorRole::BoxEmphasis, 0x6E, 0x70},
      {ColorRole::BoxBlink, 0xEF, 0xF0},
      {ColorRole::LegendBlink, 0xF4, 0x8F},
  };
  test::ScreenHarness h;
  for (const Case& c : cases) {
    EXPECT_EQ(RoleAttribute(c.role, true), c.colour) << "role " << static_cast<int>(c.role);
    EXPECT_EQ(RoleAttribute(c.role, false), c.mono) << "role " << static_cast<int>(c.role);
    for (bool crt : {true, false}) {
      h.p.settings.CrtColor = crt;
      // No role in the table maps to 0x00, so a SetColor that did nothing would fail here instead
      // of passing on the attribute left by the round before.
      h.con.SetTextAttr(0x00);
      SetColor(h.p, c.role);
      EXPECT_EQ(h.con.TextAttr(), crt ? c.colour : c.mono) << "role " << static_cast<int>(c.role) << " crt " << crt;
    }
  }
}

TEST(ColorRoles, OtherValuesChangeNothing) {
  test::ScreenHarness h;
  // These numbers belong to no role: the lookup gives no value, and SetColor must then keep the
  // current attribute, here 0x5A.
  for (int value : {13, 100, 104, 200, 211, 255}) {
    const auto role = static_cast<ColorRole>(value);
    EXPECT_EQ(RoleAttribute(role, true), std::nullopt) << value;
    h.con.SetTextAttr(0x5A);
    SetColor(h.p, role);
    EXPECT_EQ(h.con.TextAttr(), 0x5A) << value;
  }
}

TEST(ColorRoles, TheSwitchIsReadAtEveryCall) {
  test::ScreenHarness h;
  SetColor(h.p, ColorRole::BoxText);
  EXPECT_EQ(h.con.TextAttr(), 0x6F);
  // The same role is set before and after the switch, so an attribute remembered from the first
  // call would show up as 0x6F again.
  h.p.settings.CrtColor = false;
  SetColor(h.p, ColorRole::BoxText);
  EXPECT_EQ(h.con.TextAttr(), 0x70);
}

}  // namespace
}  // namespace gp
