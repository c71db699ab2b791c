#include "ui/colors.h"

#include <array>

#include "frame/program.h"
#include "platform/screen.h"

namespace gp {

namespace {

struct Pair {
  int background;
  int foreground;  // 16 and more: blinking, colour in the low four bits
};

struct RoleEntry {
  int role;
  Pair colour;
  Pair mono;
};

constexpr std::array<RoleEntry, 19> kRoles{{
    {0, {1, 7}, {0, 7}},
    {1, {1, 15}, {0, 15}},
    {11, {1, 15}, {0, 7}},
    {2, {7, 4}, {0, 15}},
    {102, {7, 4}, {7, 0}},
    {3, {7, 128}, {0, 143}},
    {103, {1, 143}, {0, 143}},
    {4, {1, 0}, {0, 15}},
    {5, {7, 0}, {0, 7}},
    {105, {7, 0}, {7, 0}},
    {6, {1, 12}, {0, 15}},
    {7, {1, 11}, {0, 15}},
    {8, {1, 14}, {0, 7}},
    {108, {1, 14}, {0, 15}},
    {9, {4, 15}, {7, 0}},
    {10, {6, 15}, {7, 0}},
    {110, {6, 14}, {7, 0}},
    {210, {6, 143}, {7, 128}},
    {12, {7, 132}, {0, 143}},
}};

const Pair* Find(int role, bool crtColor) {
  for (const RoleEntry& e : kRoles)
    if (e.role == role) return crtColor ? &e.colour : &e.mono;
  return nullptr;
}

}  // namespace

std::optional<std::uint8_t> RoleAttribute(int role, bool crtColor) {
  const Pair* pair = Find(role, crtColor);
  if (pair == nullptr) return std::nullopt;
  int fg = pair->foreground;
  return static_cast<std::uint8_t>((pair->background & 7) << 4 | (fg & 0x0F) | (fg >= 16 ? 0x80 : 0));
}

void SetColor(Program& p, int role) {
  const Pair* pair = Find(role, p.settings.CrtColor);
  if (pair == nullptr) return;
  p.con.TextBackground(pair->background);
  p.con.TextColor(pair->foreground);
}

}  // namespace gp
