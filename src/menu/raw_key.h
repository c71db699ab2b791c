#pragma once
// The key reading of the main menu and the installation screen: a key's
// code as it comes, letters in the case they were typed and an extended key
// as its scan code, so that a typed "D" and F10 are one code and "d" another.

#include <cstdint>

namespace gp {

struct Machine;

// Blocks for a key whose code is not 0 (the screen is flushed first).
std::uint8_t ReadRawCode(Machine& m);

}  // namespace gp
