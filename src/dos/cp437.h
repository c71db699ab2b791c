#pragma once
// Code page 437, the PC's character set, as the terminal shows it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The cell that shows a Unicode character: its code page 437 byte, the PC
// glyphs of bytes 0x01-0x1F and 0x7F included (U+263A is 0x01); "?" for one
// the code page lacks.
std::uint8_t Cp437Glyph(char32_t cp);

// The cells of a host's text, a file name above all, one per character: a
// valid UTF-8 sequence as its glyph, and "?" for a control character (C0,
// DEL and C1), for one the code page lacks and for each byte of no valid
// sequence. Whatever the bytes, the cells hold no control code, so they may
// be written anywhere as glyphs.
std::string HostTextCells(std::string_view text);

}  // namespace gp
