#pragma once
// How the PC's glyphs go to the terminal: UTF-8 where the locale takes it,
// else their ASCII stand-ins. Kept apart from the display, which alone
// includes curses.

#include <cstdint>
#include <string>

namespace gp {

// True when the locale's character set is UTF-8.
bool IsUtf8Locale();

// A glyph as the terminal takes it: UTF-8, or the ASCII stand-in.
std::string GlyphBytes(std::uint8_t ch, bool utf8);

}  // namespace gp
