#include "term/terminal_palette.h"

#include <gtest/gtest.h>

#include <set>

#include "term/screen.h"

namespace gp {
namespace {

const char* Name(Palette p) {
  switch (p) {
    case Palette::Sixteen:
      return "Sixteen";
    case Palette::Eight:
      return "Eight";
    case Palette::Mono:
      return "Mono";
  }
  return "?";
}

TEST(TerminalPalette, ChosenFromColoursAndPairs) {
  struct Case {
    const char* terminal;
    int colors, pairs;
    Palette palette;
  } cases[] = {
      {"xterm-256color", 256, 65536, Palette::Sixteen},
      {"xterm-256color, old curses", 256, 32767, Palette::Sixteen},
      {"rxvt-unicode", 88, 7744, Palette::Sixteen},
      {"xterm-16color", 16, 256, Palette::Sixteen},
      {"16 colours, 128 pairs", 16, 128, Palette::Sixteen},
      {"16 colours, 127 pairs", 16, 127, Palette::Eight},
      {"xterm, screen, tmux, linux", 8, 64, Palette::Eight},
      {"8 colours, 63 pairs", 8, 63, Palette::Mono},
      {"ansi with 8 pairs", 8, 8, Palette::Mono},
      {"7 colours", 7, 64, Palette::Mono},
      {"vt100, dumb", -1, -1, Palette::Mono},
      {"colours not started", 0, 0, Palette::Mono},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Name(ChoosePalette(c.colors, c.pairs)), Name(c.palette))
        << c.terminal << ": " << c.colors << " colours, " << c.pairs << " pairs";
}

TEST(TerminalPalette, PairsAreDistinctAndFitWhatWasAskedFor) {
  for (Palette p : {Palette::Sixteen, Palette::Eight}) {
    std::set<int> seen;
    int fgs = p == Palette::Sixteen ? 16 : 8;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < fgs; ++fg) {
        int pair = PairOf(p, bg, fg);
        EXPECT_GE(pair, 0);
        EXPECT_LT(pair, PairsNeeded(p)) << Name(p) << " bg " << bg << " fg " << fg;
        seen.insert(pair);
      }
    EXPECT_EQ(static_cast<int>(seen.size()), PairsNeeded(p)) << Name(p);
    // curses keeps pair 0 as white on black: the PC's light grey on black.
    EXPECT_EQ(PairOf(p, 0, 7), 0) << Name(p);
  }
}

TEST(TerminalPalette, PcColoursAsTerminalColours) {
  // blue, green, cyan, red, magenta, brown, light grey; then the bright ones.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(TerminalColor(pc), expected[pc]) << "PC colour " << pc;
}

TEST(TerminalPalette, LookOfAttributes) {
  struct Case {
    Palette palette;
    int mode;
    std::uint8_t attr;
    CellLook look;  // pair, bold, blink, reverse
  } cases[] = {
      // White on blue: a bright foreground is its own colour on 16 colours, bold on 8.
      {Palette::Sixteen, video::Color80, 0x1F, {PairOf(Palette::Sixteen, 1, 15), false, false, false}},
      {Palette::Eight, video::Color80, 0x1F, {PairOf(Palette::Eight, 1, 7), true, false, false}},
      {Palette::Eight, video::Color80, 0x17, {PairOf(Palette::Eight, 1, 7), false, false, false}},
      // Blinking white on brown.
      {Palette::Eight, video::Color80, 0xEF, {PairOf(Palette::Eight, 6, 7), true, true, false}},
      // Grey shades: light grey on blue is light grey on black; yellow is white.
      {Palette::Eight, video::Bw80, 0x17, {0, false, false, false}},
      {Palette::Sixteen, video::Bw80, 0x1E, {PairOf(Palette::Sixteen, 0, 15), false, false, false}},
      // Monochrome: a light grey background is reverse, a bright foreground bold.
      {Palette::Mono, video::Mono, 0x70, {0, false, false, true}},
      {Palette::Mono, video::Mono, 0x0F, {0, true, false, false}},
      {Palette::Mono, video::Mono, 0x8F, {0, true, true, false}},
      // Colours kept from a colour screen: the highlighted file (white on red)
      // and the message box (yellow on brown) stand out from white on blue.
      {Palette::Mono, video::Color80, 0x1F, {0, true, false, false}},
      {Palette::Mono, video::Color80, 0x17, {0, false, false, false}},
      {Palette::Mono, video::Color80, 0x4F, {0, true, false, true}},
      {Palette::Mono, video::Color80, 0x6E, {0, true, false, true}},
      {Palette::Mono, video::Color80, 0x74, {0, false, false, true}},
  };
  for (const Case& c : cases) {
    CellLook got = LookOf(c.palette, c.mode, c.attr);
    EXPECT_EQ(got, c.look) << Name(c.palette) << " mode " << c.mode << " attr " << int(c.attr)
                           << ": pair " << got.pair << " bold " << got.bold << " blink " << got.blink
                           << " reverse " << got.reverse;
  }
}

}  // namespace
}  // namespace gp
