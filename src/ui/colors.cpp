/*
 * Finds a colour role in one table that holds a colour and a monochrome pair for each, and hands
 * the pair on either packed into an attribute byte or as background and foreground calls on the
 * screen. Both ways use the same lookup, so they agree on which values are roles.
 */
#include "ui/colors.h"

#include <array>

#include "term/screen.h"

namespace gp {

namespace {

struct Pair {
  int background;
  int foreground;  // 16 and more: blinking, colour in the low four bits
};

struct RoleEntry {
  ColorRole role;
  Pair colour;
  Pair mono;
};

using enum ColorRole;

constexpr std::array<RoleEntry, 17> kRoles{{
    {Normal, {1, 7}, {0, 7}},
    {BrightText, {1, 15}, {0, 15}},
    {MenuText, {1, 15}, {0, 7}},
    {LegendKey, {7, 4}, {0, 15}},
    {BarLabel, {7, 4}, {7, 0}},
    {WarningBlink, {1, 143}, {0, 143}},
    {LegendText, {7, 0}, {0, 7}},
    {BarText, {7, 0}, {7, 0}},
    {Answer, {1, 12}, {0, 15}},
    {Heading, {1, 11}, {0, 15}},
    {SecondaryText, {1, 14}, {0, 7}},
    {MenuKey, {1, 14}, {0, 15}},
    {Highlight, {4, 15}, {7, 0}},
    {BoxText, {6, 15}, {7, 0}},
    {BoxEmphasis, {6, 14}, {7, 0}},
    {BoxBlink, {6, 143}, {7, 128}},
    {LegendBlink, {7, 132}, {0, 143}},
}};

const Pair* Find(ColorRole role, bool crtColor) {
  for (const RoleEntry& e : kRoles)
    if (e.role == role) return crtColor ? &e.colour : &e.mono;
  return nullptr;
}

}  // namespace

std::optional<std::uint8_t> RoleAttribute(ColorRole role, bool crtColor) {
  const Pair* pair = Find(role, crtColor);
  if (pair == nullptr) return std::nullopt;
  int fg = pair->foreground;
  // Background in bits 4 to 6, foreground in the low four, blinking in bit 7: WarningBlink in
  // colour is {1, 143}, so 0x10 | 0x0F | 0x80 gives 0x9F.
  return static_cast<std::uint8_t>((pair->background & 7) << 4 | (fg & 0x0F) | (fg >= 16 ? 0x80 : 0));
}

void SetColor(Pen pen, ColorRole role) {
  const Pair* pair = Find(role, pen.crtColor);
  if (pair == nullptr) return;
  pen.con.TextBackground(pair->background);
  pen.con.TextColor(pair->foreground);
}

}  // namespace gp
