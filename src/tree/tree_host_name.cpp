/*
 * Writes a directory's host name right-aligned into the right half of the rule on row 3. The whole
 * half is redrawn, so no earlier name shows through; a null node or empty name leaves plain rule.
 */
#include "tree/tree_host_name.h"

#include <string>

#include "term/screen.h"
#include "ui/host_names.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr int kRuleRow = 3;
constexpr int kFirstColumn = Screen::kCols / 2 + 1;            // 41
constexpr int kLabelWidth = Screen::kCols - kFirstColumn + 1;  // 40
constexpr std::size_t kNameWidth = kLabelWidth - 2;            // a blank each side

}  // namespace

void DrawTreeHostName(Pen pen, const DirNode* node) {
  const std::string cells = node != nullptr ? HostNameCells(node->HostName, kNameWidth) : std::string();
  // Ten cells give column 69: rule to 68, a blank, the name in 70 to 79, a blank.
  const int labelColumn = Screen::kCols - static_cast<int>(cells.size()) - 1;
  SetColor(pen, ColorRole::Normal);
  pen.con.GotoXY(kFirstColumn, kRuleRow);
  if (cells.empty()) {
    WriteRepeat(pen.con, kSingleHorizontal, kLabelWidth);
    return;
  }
  WriteRepeat(pen.con, kSingleHorizontal, labelColumn - kFirstColumn);
  pen.con.Write(' ');
  SetColor(pen, ColorRole::BrightText);
  pen.con.WriteGlyphs(cells);
  SetColor(pen, ColorRole::Normal);
  pen.con.Write(' ');
}

}  // namespace gp
