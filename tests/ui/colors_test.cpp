#include "ui/colors.h"

#include <gtest/gtest.h>

#include "support/screen_harness.h"

namespace gp {
namespace {

TEST(ColorRoles, EveryRoleOnBothScreens) {
  struct Case {
    int role;
    int colour, mono;
  } cases[] = {
      {0, 0x17, 0x07},   {1, 0x1F, 0x0F},   {11, 0x1F, 0x07},  {2, 0x74, 0x0F},
      {102, 0x74, 0x70}, {3, 0xF0, 0x8F},   {103, 0x9F, 0x8F}, {4, 0x10, 0x0F},
      {5, 0x70, 0x07},   {105, 0x70, 0x70}, {6, 0x1C, 0x0F},   {7, 0x1B, 0x0F},
      {8, 0x1E, 0x07},   {108, 0x1E, 0x0F}, {9, 0x4F, 0x70},   {10, 0x6F, 0x70},
      {110, 0x6E, 0x70}, {210, 0xEF, 0xF0}, {12, 0xF4, 0x8F},
  };
  test::ScreenHarness h;
  for (const Case& c : cases) {
    EXPECT_EQ(RoleAttribute(c.role, true), c.colour) << "role " << c.role;
    EXPECT_EQ(RoleAttribute(c.role, false), c.mono) << "role " << c.role;
    for (bool crt : {true, false}) {
      h.p.settings.CrtColor = crt;
      h.con.SetTextAttr(0x00);
      SetColor(h.p, c.role);
      EXPECT_EQ(h.con.TextAttr(), crt ? c.colour : c.mono) << "role " << c.role << " crt " << crt;
    }
  }
}

TEST(ColorRoles, OtherValuesChangeNothing) {
  test::ScreenHarness h;
  for (int role : {-1, 13, 100, 104, 200, 211, 255}) {
    EXPECT_EQ(RoleAttribute(role, true), std::nullopt) << role;
    h.con.SetTextAttr(0x5A);
    SetColor(h.p, role);
    EXPECT_EQ(h.con.TextAttr(), 0x5A) << role;
  }
}

TEST(ColorRoles, TheSwitchIsReadAtEveryCall) {
  test::ScreenHarness h;
  SetColor(h.p, 10);
  EXPECT_EQ(h.con.TextAttr(), 0x6F);
  h.p.settings.CrtColor = false;
  SetColor(h.p, 10);
  EXPECT_EQ(h.con.TextAttr(), 0x70);
}

}  // namespace
}  // namespace gp
