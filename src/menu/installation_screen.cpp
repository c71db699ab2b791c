#include "menu/installation_screen.h"

#include <string_view>

#include "frame/frame_state.h"
#include "menu/menu_box.h"
#include "menu/raw_key.h"
#include "term/screen.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {

namespace {

// One switch: its label, where its value goes, and the two values, of one
// width so that either overwrites the other.
struct Switch {
  std::string_view label;
  int row;
  int valueColumn;
  bool Settings::*setting;
  std::string_view whenSet;
  std::string_view whenClear;
};

constexpr int kLabelColumn = 25;

constexpr Switch kSwitches[] = {
    {"CRT", 13, 50, &Settings::CrtColor, "     Color", "Monochrome"},
    {"Copy to Floppy", 15, 45, &Settings::CopyImmediate, "      Immediate", "Return required"},
    {"Load To", 17, 50, &Settings::StartInTree, "      Tree", " Directory"},
};
constexpr int kSwitchCount = 3;

void DrawBox(Pen pen) {
  DrawMenuBox(pen, " Installation ");
  pen.con.GotoXY(14, 10);
  const TextPiece help[] = {{"   Arrow key", ColorRole::BoxEmphasis},
                            {" to select", ColorRole::BoxText},
                            {"   Space Bar", ColorRole::BoxEmphasis},
                            {" to switch setting   ", ColorRole::BoxText}};
  WritePieces(pen, help);
}

// The selected label stands out against the others, in roles that differ
// on a colour and a monochrome screen.
void DrawLabels(Pen pen, int selected) {
  for (int i = 0; i < kSwitchCount; ++i) {
    const bool chosen = i == selected;
    const ColorRole role = pen.crtColor ? (chosen ? ColorRole::BarText : ColorRole::BoxText)
                                        : (chosen ? ColorRole::BrightText : ColorRole::BarText);
    SetColor(pen, role);
    pen.con.GotoXY(kLabelColumn, kSwitches[i].row);
    pen.con.Write(kSwitches[i].label);
  }
}

void DrawValues(Pen pen, const Settings& settings) {
  SetColor(pen, pen.crtColor ? ColorRole::BoxText : ColorRole::BarText);
  for (const Switch& s : kSwitches) {
    pen.con.GotoXY(s.valueColumn, s.row);
    pen.con.Write(settings.*(s.setting) ? s.whenSet : s.whenClear);
  }
}

}  // namespace

void InstallationScreen(Machine& m, FrameState& frame) {
  int selected = 0;
  DrawBox(PenOf(m, frame));
  DrawLabels(PenOf(m, frame), selected);
  DrawValues(PenOf(m, frame), frame.settings);
  for (bool leaving = false; !leaving;) {
    // Codes as they come: a typed "P" moves down like the Down arrow, "p"
    // does nothing.
    switch (ReadRawCode(m)) {
      case key::Down:
        selected = (selected + 1) % kSwitchCount;
        DrawLabels(PenOf(m, frame), selected);
        break;
      case key::Up:
        selected = (selected + 2) % kSwitchCount;
        DrawLabels(PenOf(m, frame), selected);
        break;
      case key::Space: {
        bool& setting = frame.settings.*(kSwitches[selected].setting);
        setting = !setting;
        // Every role follows CrtColor at once: the box takes the new
        // colours before the values are drawn again.
        if (kSwitches[selected].setting == &Settings::CrtColor) {
          DrawBox(PenOf(m, frame));
          DrawLabels(PenOf(m, frame), selected);
        }
        DrawValues(PenOf(m, frame), frame.settings);
        break;
      }
      case key::Esc:
        leaving = true;
        break;
      default:
        break;
    }
  }
  m.con.TextMode(frame.settings.CrtColor ? video::Color80 : video::Bw80);
  SetCursor(m.con, false);
}

}  // namespace gp
