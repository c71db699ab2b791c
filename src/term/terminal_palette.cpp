#include "term/terminal_palette.h"

#include <array>

#include "term/screen.h"

namespace gp {

namespace {

constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The black-and-white mode of a colour adapter shows luminance only.
constexpr std::array<std::uint8_t, 16> kGrey = {0, 8, 8, 8, 8, 8, 8, 7, 8, 7, 7, 7, 7, 7, 15, 15};

}  // namespace

Palette ChoosePalette(int colors, int pairs) {
  if (colors >= 16 && pairs >= PairsNeeded(Palette::Sixteen)) return Palette::Sixteen;
  if (colors >= 8 && pairs >= PairsNeeded(Palette::Eight)) return Palette::Eight;
  return Palette::Mono;
}

int PairsNeeded(Palette palette) {
  switch (palette) {
    case Palette::Sixteen:
      return 8 * 16;
    case Palette::Eight:
      return 8 * 8;
    case Palette::Mono:
      break;
  }
  return 0;
}

int PairOf(Palette palette, int bg, int fg) {
  // Flipping the low foreground bits puts grey on black (7) at pair 0.
  switch (palette) {
    case Palette::Sixteen:
      return (bg & 7) * 16 + ((fg & 15) ^ 7);
    case Palette::Eight:
      return (bg & 7) * 8 + ((fg & 7) ^ 7);
    case Palette::Mono:
      break;
  }
  return 0;
}

int TerminalColor(int pcColor) { return kAnsi[static_cast<std::size_t>(pcColor & 7)] + (pcColor & 8); }

CellLook LookOf(Palette palette, int mode, std::uint8_t attr) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  CellLook look;
  look.blink = (attr & 0x80) != 0;
  if (palette == Palette::Mono) {
    // The monochrome adapter knows normal, bright, reverse and blink. Its own
    // attributes have a black or a light grey background; colour ones, kept
    // from a colour screen, are drawn on black or blue, so every other
    // background (the highlighted file, the boxes, the bars) is reverse too.
    look.reverse = bg != 0 && bg != 1;
    look.bold = (fg & 8) != 0;
    return look;
  }
  if (mode == video::Bw80) {
    fg = kGrey[static_cast<std::size_t>(fg)];
    bg = kGrey[static_cast<std::size_t>(bg)] & 7;
  }
  look.pair = PairOf(palette, bg, fg);
  look.bold = palette == Palette::Eight && (fg & 8) != 0;
  return look;
}

}  // namespace gp
