#include "dos/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace gp {
namespace {

TEST(Cp437, GlyphsOfTheTable) {
  struct Case {
    std::uint8_t byte;
    char32_t unicode;
    char ascii;
  } cases[] = {
      {0x00, U' ', ' '}, {0x01, U'☺', 'o'},      {0x10, U'►', '>'}, {0x1F, U'▼', 'v'},
      {0x20, U' ', ' '}, {'A', U'A', 'A'},       {0x7E, U'~', '~'}, {0x7F, U'⌂', '^'},
      {0x80, U'Ç', 'C'}, {0x9B, U'¢', 'c'},      {0xB3, U'│', '|'}, {0xBA, U'║', '|'},
      {0xBB, U'╗', '+'}, {0xBC, U'╝', '+'},      {0xC4, U'─', '-'}, {0xC8, U'╚', '+'},
      {0xC9, U'╔', '+'}, {0xCD, U'═', '-'},      {0xB9, U'╣', '+'}, {0xCC, U'╠', '+'},
      {0xDB, U'█', '#'}, {0xE1, U'ß', 'B'},      {0xF9, U'∙', '.'}, {0xFA, U'·', '.'},
      {0xFE, U'■', '#'}, {0xFF, U'\u00A0', ' '},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode) << "byte " << int(c.byte);
    EXPECT_EQ(Cp437ToAscii(c.byte), c.ascii) << "byte " << int(c.byte);
  }
}

// The way back is asked only from 0x80 up: below that the mapping is not one to one, as 0x00 and
// 0x20 both give a space.
TEST(Cp437, EveryByteHasAPrintableStandInAndARoundTrip) {
  for (int b = 0; b < 256; ++b) {
    // The counter is an int because an 8-bit one would wrap to 0 and never reach 256.
    auto byte = static_cast<std::uint8_t>(b);
    char a = Cp437ToAscii(byte);
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "byte " << b;
    if (b >= 0x80) {
      EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(byte)), byte) << "byte " << b;
    }
  }
  EXPECT_EQ(UnicodeToCp437(U'é'), 0x82);
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
}

// A host name may hold any bytes: each character is one cell, and no cell
// is a control code, whatever the bytes were.
TEST(Cp437, HostTextBecomesOneCellACharacterWithoutControls) {
  // A valid character outside the code page gives one "?", but a malformed sequence gives one for
  // each byte. In E2 C3 A9 the lead E2 lacks its continuation and becomes "?", then decoding
  // starts again at C3 and finds é, 0x82.
  struct Case {
    const char* what;
    std::string text;
    // Some literals are split because a hex escape would take a following "b" or "a" as another
    // digit.
    std::string cells;
  } cases[] = {
      {"plain", "Letter to the bank.txt", "Letter to the bank.txt"},
      {"accents", "r\xc3\xa9sum\xc3\xa9.txt", "r\x82sum\x82.txt"},
      {"a PC glyph", "\xe2\x98\xba \xe2\x94\x80", "\x01 \xc4"},
      {"not in the code page", "\xe2\x82\xac \xe6\x97\xa5", "? ?"},
      {"four bytes", "\xf0\x9f\x98\x80!", "?!"},
      {"controls",
       "a\x01\x1b[2J\n\x7f"
       "b",
       "a??[2J??b"},
      {"C1 controls", "\xc2\x85\xc2\x9b", "??"},
      {"lone bytes",
       "\xff\xfe"
       "a\x80",
       "??a?"},
      {"a sequence cut short", "\xe2\x82", "??"},
      {"cut by another lead", "\xe2\xc3\xa9", "?\x82"},
      {"overlong", "\xc0\xaf\xe0\x80\xaf", "?????"},
      {"a surrogate", "\xed\xa0\x80", "???"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "????"},
  };
  for (const Case& c : cases) {
    const std::string cells = HostTextCells(c.text);
    EXPECT_EQ(cells, c.cells) << c.what;
    // Low codes are not banned as such, since ☺ rightly becomes 0x01; these four are bell,
    // backspace, line feed and carriage return.
    for (unsigned char cell : cells)
      EXPECT_FALSE(cell == 7 || cell == 8 || cell == 10 || cell == 13) << c.what;
  }
}

}  // namespace
}  // namespace gp
