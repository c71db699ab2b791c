#pragma once
// The shared screen primitives: rules, boxes, legends, title bar, path line,
// cursor, beep and grouped numbers. All draw at fixed places.

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/colors.h"

namespace gp {

class Screen;

// A place on the 80 x 25 screen, 1-based.
struct ScreenPos {
  int Column = 1;
  int Row = 1;
};

// Code page 437 box characters.
inline constexpr std::uint8_t kDoubleTopLeft = 0xC9, kDoubleHorizontal = 0xCD, kDoubleTopRight = 0xBB,
                              kDoubleVertical = 0xBA, kDoubleBottomLeft = 0xC8,
                              kDoubleBottomRight = 0xBC, kDoubleTeeDown = 0xCB, kDoubleTeeUp = 0xCA,
                              kDoubleTeeRight = 0xCC, kDoubleCross = 0xCE, kSingleHorizontal = 0xC4;

void WriteRepeat(Screen& con, std::uint8_t ch, int count);
// One line of a box from (col, row): the left edge, `inner` fill characters,
// the right edge.
void BoxLine(Screen& con, int col, int row, std::uint8_t left, std::uint8_t fill, int inner,
             std::uint8_t right);

// A run of text in one colour role; legends and prompts are lists of these.
struct TextPiece {
  std::string_view text;
  ColorRole role;
};
// Writes the pieces from the cursor on, each in its role. An empty piece sets
// no colour, so a list may end in unused slots.
void WritePieces(Pen pen, std::span<const TextPiece> pieces);

void DrawRule(Screen& con, std::uint8_t ch, int row);
void ClearRows(Pen pen, int first, int last);
void ClearWorkArea(Screen& con);
void ClearScreenWithRules(Pen pen, int upperRow, int lowerRow);
void ShowTitleBar(Pen pen, std::string_view title);
void ShowEscToExit(Pen pen, int row);
void ShowPagerKeys(Pen pen);
void ShowReturnToMenu(Pen pen);
// The mark of what the screen has no room for on the left: the front of a
// path cut to fit its line, the levels of a tree row hidden by a shift.
inline constexpr std::uint8_t kLeftCutMark = 174;  // «

// kind 1 = "  PATH >> ", else "    TO >> "; the path padded to 70, or, when
// longer, its last 69 characters after kLeftCutMark.
void ShowPathLine(Pen pen, std::string_view path, int kind, int row);
void DrawMessageBox(Pen pen);
void ClearMessageBox(Pen pen);
void DrawInputBox(Pen pen, int row);
void ClearLeftPanel(Screen& con);
void SetCursor(Screen& con, bool visible);

struct VideoMode {
  int mode = 3;
  int columns = 80;
  int page = 0;
};
VideoMode GetVideoMode(Screen& con);

// 440 Hz for 250 ms.
void Beep(Screen& con);

// Digits with a comma every three, the units digit at (column, row); writes
// nothing to the left of the number.
void WriteGrouped(Screen& con, std::int64_t value, int column, int row);

}  // namespace gp
