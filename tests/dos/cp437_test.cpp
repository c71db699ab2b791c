#include "dos/cp437.h"

#include <gtest/gtest.h>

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

TEST(Cp437, EveryByteHasAPrintableStandInAndARoundTrip) {
  for (int b = 0; b < 256; ++b) {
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

}  // namespace
}  // namespace gp
