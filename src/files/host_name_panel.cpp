/*
 * Fills the panel row by row from one string of cells, which is cut into slices of 30 columns.
 * Each row is written over its full width, so a shorter or absent name wipes out the one drawn
 * before it without a separate clear.
 */
#include "files/host_name_panel.h"

#include <string>
#include <string_view>

#include "term/screen.h"
#include "ui/host_names.h"

namespace gp {

namespace {

constexpr int kColumn = 2;
constexpr std::size_t kWidth = 30;
constexpr std::size_t kNameRows = kNamePanelBottom - kNamePanelTop;  // below "Name:"
constexpr std::string_view kLabel = "Name:";

// One row of the panel: `text` in `role`, the rest of its 30 columns blank.
void PanelRow(Pen pen, int row, std::string_view text, ColorRole role) {
  pen.con.GotoXY(kColumn, row);
  SetColor(pen, role);
  pen.con.WriteGlyphs(text);
  SetColor(pen, ColorRole::Normal);
  // Needs a text of at most 30 characters: the subtraction is unsigned and would wrap to a huge
  // count.
  pen.con.WriteGlyphs(std::string(kWidth - text.size(), ' '));
}

}  // namespace

void DrawHostNamePanel(Pen pen, const FileList& list, int lastRow) {
  const std::string_view hostName =
      list.Current != nullptr ? HostNameOf(list, *list.Current) : std::string_view();
  const std::string cells = HostNameCells(hostName, kWidth * kNameRows);
  for (int row = kNamePanelTop; row <= lastRow && row <= kNamePanelBottom; ++row) {
    if (cells.empty()) {
      PanelRow(pen, row, {}, ColorRole::Normal);
    } else if (row == kNamePanelTop) {
      PanelRow(pen, row, kLabel, ColorRole::Heading);
    } else {
      // Row 13 starts at cell 0, row 14 at cell 30.
      const std::size_t from = static_cast<std::size_t>(row - kNamePanelTop - 1) * kWidth;
      const std::string_view line =
          from < cells.size() ? std::string_view(cells).substr(from, kWidth) : std::string_view();
      PanelRow(pen, row, line, ColorRole::BrightText);
    }
  }
  SetColor(pen, ColorRole::Normal);
}

}  // namespace gp
