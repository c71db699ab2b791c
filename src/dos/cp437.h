#pragma once
// Code page 437, the PC's character set, as the terminal shows it.

#include <cstdint>
#include <optional>
#include <string>

namespace gp {

// The Unicode character of a code page 437 byte: 0x01-0x1F and 0x7F as their
// PC glyphs, 0x00 as a blank.
char32_t Cp437ToUnicode(std::uint8_t ch);

// A plain ASCII character that stands for the byte on a terminal that cannot
// show Unicode: box lines as + - |, shades as #, accented letters without
// their accents.
char Cp437ToAscii(std::uint8_t ch);

// The UTF-8 bytes of a code page 437 byte's character, added to `out`.
void AppendCp437AsUtf8(std::string& out, std::uint8_t ch);

// The code page 437 byte of a Unicode character, for keys typed as UTF-8;
// nothing when the character has no place in the code page. Controls
// (below 0x20 and 0x7F) map to themselves.
std::optional<std::uint8_t> UnicodeToCp437(char32_t cp);

}  // namespace gp
