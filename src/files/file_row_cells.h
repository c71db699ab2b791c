#pragma once
// The cells of one file list row: where they stand and their text. Pure,
// shared by the drawing and its tests.

#include <cstddef>
#include <string>
#include <string_view>

#include "dos/dos_types.h"
#include "ui/number_text.h"

namespace gp {

// Where a cell of the list rows starts on the screen, and its width.
struct RowCell {
  int Column;
  int Width;
};

// The four cells, left to right; a separator stands in the column before
// each. The widths are those of the texts below; the Size cell holds
// FormatGrouped's 11 characters.
inline constexpr RowCell kNameCell{34, 13};
inline constexpr RowCell kSizeCell{48, 11};
inline constexpr RowCell kDateCell{60, 10};
inline constexpr RowCell kTimeCell{71, 10};
inline constexpr RowCell kRowCells[] = {kNameCell, kSizeCell, kDateCell, kTimeCell};
inline constexpr int kListSeparators[] = {kNameCell.Column - 1, kSizeCell.Column - 1,
                                          kDateCell.Column - 1, kTimeCell.Column - 1};

// Name cell, 13 characters: a blank, the base name padded to 8, the extension
// (dot included) right-aligned in 4. Control bytes are shown as '?' (the
// console would act on 7, 8, 10 and 13), so no name can break the columns.
std::string NameCell(std::string_view name);
// "  12- 5-89": month in 4, day in 2, year modulo 100 in 2, blank-padded.
std::string DateCell(PackedTime time);
// "     1: 7p": hour in 6 (13..23 less 12 with 'p', 0..12 with 'a'), the
// minute in 2, blank-padded; seconds are not shown.
std::string TimeCell(PackedTime time);
}  // namespace gp
