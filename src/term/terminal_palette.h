#pragma once
// How the PC's text attributes come out on a terminal of a given kind. Pure:
// the terminal display asks curses for the numbers and applies the answers.
//
// Colour pairs are numbered so that pair 0, which curses keeps as white on
// black and does not let us redefine, is the PC's light grey on black; every
// other pair the palette uses lies in 1 .. Pairs(palette) - 1.

#include <cstdint>

namespace gp {

enum class Palette {
  Sixteen,  // one pair per background and foreground: 8 x 16
  Eight,    // one pair per background and foreground colour: 8 x 8; bright as bold
  Mono,     // no colours: normal, bold, reverse and blink
};

// The richest palette a terminal of `colors` colours and `pairs` colour
// pairs, as terminfo reports them (negative for none), can show.
Palette ChoosePalette(int colors, int pairs);

// How many colour pairs the palette needs, pair 0 included.
int PairsNeeded(Palette palette);

// The pair for PC background bg (0..7) and foreground fg (0..15).
int PairOf(Palette palette, int bg, int fg);

// The terminal colour (0..7 as curses and ANSI number them, + 8 when bright)
// of PC colour 0..15. The PC orders the low bits blue, green, red; ANSI red,
// green, blue.
int TerminalColor(int pcColor);

// What one cell looks like.
struct CellLook {
  int pair = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellLook&) const = default;
};

// The look of attribute byte `attr` in video mode `mode`: the black-and-white
// mode of a colour screen shows grey shades; without colours, a background
// other than black or blue shows as reverse.
CellLook LookOf(Palette palette, int mode, std::uint8_t attr);

}  // namespace gp
