#pragma once
// Colour roles: screens name a use of colour and SetColor picks the colour or
// monochrome pair by the CrtColor setting, read at every call.

#include <cstdint>
#include <optional>

namespace gp {

class Screen;

// Where a screen draws: the cell screen, and the colour mode (the CrtColor
// setting) that picks each role's colour or monochrome pair.
struct Pen {
  Screen& con;
  bool crtColor = true;
};

// Each role keeps its old number; roles of one family share a base and differ
// on one kind of screen (2 and 102, 5 and 105, 8 and 108, 10, 110 and 210).
// 3 and 4 are no roles: nothing used them.
enum class ColorRole : std::uint8_t {
  Normal = 0,          // work-area text, blanking, rules and frames
  BrightText = 1,      // help pages, file rows, key names on the batch screen
  MenuText = 11,       // menu entries and column headings
  LegendKey = 2,       // key names and counters on the legend row
  BarLabel = 102,      // labels on light bars: path label, pager keys, batch titles
  WarningBlink = 103,  // the blinking warning of the batch screen
  LegendText = 5,      // legend words between key names
  BarText = 105,       // title bars, edit fields, path values, setting values
  Answer = 6,          // YES / NO answers of the attribute screen
  Heading = 7,         // headings of the tree and file screens
  SecondaryText = 8,   // secondary tree-screen text, names during the scan
  MenuKey = 108,       // the key character of a menu entry, GDS entry numbers
  Highlight = 9,       // the highlighted row of the file list
  BoxText = 10,        // message box, prompts, the space and installation boxes
  BoxEmphasis = 110,   // box titles, "ESC" in prompts, error texts
  BoxBlink = 210,      // blinking text in boxes
  LegendBlink = 12,    // blinking emphasis on the legend row
};

// The attribute byte of a role on a colour (crtColor) or monochrome screen;
// nothing for a value that is not a role.
std::optional<std::uint8_t> RoleAttribute(ColorRole role, bool crtColor);

// Sets background, then foreground, for the role; a value that is not a role
// changes nothing.
void SetColor(Pen pen, ColorRole role);

}  // namespace gp
