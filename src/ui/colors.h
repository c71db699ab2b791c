#pragma once
// Colour roles: screens name a use of colour and SetColor picks the colour or
// monochrome pair by the CrtColor setting, read at every call.

#include <cstdint>
#include <optional>

namespace gp {

struct Program;

// The attribute byte of a role on a colour (crtColor) or monochrome screen;
// nothing for a value that is not a role.
std::optional<std::uint8_t> RoleAttribute(int role, bool crtColor);

// Sets background, then foreground, for the role; any other value changes
// nothing.
void SetColor(Program& p, int role);

}  // namespace gp
