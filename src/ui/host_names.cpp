/*
 * Fits a host name into a limited run of cells and draws it, alone or after a path line. The name
 * is turned into cells first and cut afterwards, so the widths here count screen cells.
 */
#include "ui/host_names.h"

#include <algorithm>

#include "dos/cp437.h"
#include "term/screen.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr int kPathLabelWidth = 10;  // "  PATH >> ", "    TO >> "
constexpr std::size_t kPathWidth = 70;

}  // namespace

std::string CutWithMark(std::string cells, std::size_t width) {
  if (cells.size() <= width) return cells;
  cells.resize(width);
  // With width 0 the string is empty by now and has no last cell to mark.
  if (width > 0) cells.back() = static_cast<char>(kCutMark);
  return cells;
}

std::string HostNameCells(std::string_view hostName, std::size_t width) {
  return CutWithMark(HostTextCells(hostName), width);
}

void WriteHostNameToEnd(Screen& con, std::string_view hostName, int column, int row) {
  if (hostName.empty() || column < 1 || column > Screen::kCols) return;
  const int room = Screen::kCols - column + 1;
  con.GotoXY(column, row);
  con.WriteGlyphs(HostNameCells(hostName, static_cast<std::size_t>(room)));
}

void ShowPathLineWithName(Pen pen, std::string_view path, std::string_view hostName, int kind,
                          int row) {
  ShowPathLine(pen, path, kind, row);
  if (hostName.empty()) return;
  // The cursor is left where the plain line leaves it.
  const int x = pen.con.WhereX(), y = pen.con.WhereY();
  // Columns count from 1: a path of 12 characters ends in column 22, so after is 23 and the name
  // starts at 25. From 68 characters on the start lies past column 80 and no name is drawn.
  const int after = kPathLabelWidth + static_cast<int>(std::min(path.size(), kPathWidth)) + 1;
  SetColor(pen, ColorRole::BarText);
  WriteHostNameToEnd(pen.con, hostName, after + kBesideGap, row);
  SetColor(pen, ColorRole::Normal);
  pen.con.GotoXY(x, y);
}

}  // namespace gp
