/*
 * Draws the visible part of a laid-out tree, and the title and legend around it. DrawTree picks
 * the grid rows in view, DrawRow clips each to the visible levels, DrawCell writes one directory
 * with its connector, and DrawLines adds the verticals that pass to its left. Positions come from
 * the grid and the cursor's TopOffset and Shift; nothing here changes the tree.
 */
#include "tree/tree_draw.h"

#include <algorithm>
#include <cstdint>

#include "term/screen.h"
#include "tree/tree_layout.h"
#include "tree/tree_state.h"
#include "ui/colors.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr std::uint8_t kHorizontal = 196;  // ─
constexpr std::uint8_t kVertical = 179;    // │
constexpr std::uint8_t kTee = 195;         // ├
constexpr std::uint8_t kTopTee = 194;      // ┬
constexpr std::uint8_t kCorner = 192;      // └

// With laterSibling the line arrives from above, otherwise from the parent on the left. A first
// child with siblings below gets ┬, an only child ─, a middle one ├ and the last └.
std::uint8_t Connector(const DirNode* node, bool laterSibling) {
  if (node->NextSibling != nullptr) return laterSibling ? kTee : kTopTee;
  return laterSibling ? kCorner : kHorizontal;
}

using enum ColorRole;

// Row 24 and 25 pieces; the full form appends its own after the shared ones.
constexpr TextPiece kRow24Shared[] = {{" Cursor:", LegendText}, {" Arrow keys", LegendKey},
                                      {",", LegendText},        {" PgUp", LegendKey},
                                      {"/", LegendText},        {"PgDn   ", LegendKey}};
constexpr TextPiece kRow24Full[] = {{"C", LegendKey}, {"=Create Directory   ", LegendText},
                                    {"H", LegendKey}, {"=Help             ", LegendText},
                                    {"M", LegendKey}, {"=Menu ", LegendText}};
constexpr TextPiece kRow25Shared[] = {
    {" RETURN ", LegendKey}, {"to select directory", LegendText}, {"      ", LegendText}};
constexpr TextPiece kRow25Full[] = {{"R", LegendKey},  {"=Remove Directory   ", LegendText},
                                    {"F3", LegendKey}, {"=Change Drive    ", LegendText},
                                    {"Q", LegendKey},  {"=Quit", LegendText}};
constexpr TextPiece kRow25Short[] = {{"ESC", LegendKey}, {" to abort", LegendText}};

}  // namespace

namespace {

// The vertical lines of a row, left of its first directory: a level's line
// goes on while the ancestor on that level has a later sibling.
void DrawLines(Pen pen, const DirNode* first, int firstColumn, int shift, int y) {
  const DirNode* ancestor = first->Parent;
  // Starts at the parent's level and climbs one level per step. For a first directory on level 4
  // with no shift it looks at levels 3 and 2; level 1 has no connector to continue, and levels up
  // to shift are out of view.
  for (int level = firstColumn - 1; level > shift && level >= 2 && ancestor != nullptr;
       --level, ancestor = ancestor->Parent) {
    if (ancestor->NextSibling != nullptr) {
      pen.con.GotoXY(LevelScreenColumn(level - shift), y);
      pen.con.Write(static_cast<char>(kVertical));
    }
  }
}

void DrawCell(Pen pen, const DirNode* node, int level, bool laterSibling, int x, int y) {
  SetColor(pen, ColorRole::Normal);
  if (node->FirstChild != nullptr) {
    // Reaches the child's connector; the name covers the front of it.
    pen.con.GotoXY(x + 2, y);
    // Covers x + 2 to x + 10. A three-letter name and its blank then hide x + 2 to x + 5, leaving
    // the line from x + 6.
    WriteRepeat(pen.con, kHorizontal, 9);
  }
  pen.con.GotoXY(x, y);
  pen.con.Write(static_cast<char>(level == 1 ? ' ' : Connector(node, laterSibling)));
  pen.con.Write(' ');
  SetColor(pen, HoldsChanges(*node) ? ColorRole::BarText : ColorRole::BrightText);
  pen.con.Write(node->Name);
  SetColor(pen, ColorRole::Normal);
  pen.con.Write(' ');
}

void DrawRow(Pen pen, const TreeGrid& grid, int row, int shift, int y) {
  const int first = grid.FirstColumn(row);
  const int last = std::min(grid.LastColumn(row), shift + kWindowLevels);
  // With shift 2, a row holding levels 2 to 5 draws 3 to 5. Level 3 is then not the row's first,
  // so it keeps a first child's connector.
  for (int level = std::max(first, shift + 1); level <= last; ++level) {
    // A row's first directory is a later sibling; the rest are first
    // children.
    DrawCell(pen, grid.At(row, level), level, level == first, LevelScreenColumn(level - shift), y);
  }
  DrawLines(pen, grid.At(row, first), first, shift, y);
  if (first <= shift) {
    pen.con.GotoXY(1, y);
    // Written last because column 1 also holds the connector of the first visible level, which the
    // mark replaces.
    pen.con.Write(static_cast<char>(kLeftCutMark));
  }
}

}  // namespace

void DrawTree(Pen pen, const TreeGrid& grid, const TreeCursor& cursor) {
  SetCursor(pen.con, false);
  SetColor(pen, ColorRole::Normal);
  const int last = std::min(grid.Rows(), cursor.TopOffset + kWindowRows);
  for (int row = std::max(cursor.TopOffset + 1, 1); row <= last; ++row) {
    // With TopOffset 19, grid row 20 lands on screen row 4 and row 38 on row 22.
    DrawRow(pen, grid, row, cursor.Shift, row + 3 - cursor.TopOffset);
  }
  SetColor(pen, ColorRole::Normal);
  // Shown wherever the last write left it; the caller moves it to the tree cursor.
  SetCursor(pen.con, true);
}

void DrawTreeTitle(Pen pen, const TreeState& tree, bool archiveOnly, bool fullForm) {
  SetColor(pen, ColorRole::Heading);
  if (fullForm) {
    pen.con.GotoXY(1, 1);
    pen.con.Write("Directory Tree");
  }
  pen.con.GotoXY(30, 1);
  pen.con.Write("F1");
  SetColor(pen, ColorRole::SecondaryText);
  pen.con.Write("=Access Directories with Archive Files Only (");
  SetColor(pen, ColorRole::Heading);
  pen.con.Write(archiveOnly ? "ON" : "OFF");
  SetColor(pen, ColorRole::SecondaryText);
  // The blank makes ON as wide as OFF, so switching over leaves no stray bracket.
  pen.con.Write(archiveOnly ? ") " : ")");
  pen.con.GotoXY(tree.CursorTarget.Column, tree.CursorTarget.Row);
  SetColor(pen, ColorRole::Normal);
}

void DrawTreeLegend(Pen pen, const TreeState& tree, bool fullForm) {
  SetColor(pen, ColorRole::LegendKey);
  for (int row = 24; row <= 25; ++row) {
    pen.con.GotoXY(1, row);
    pen.con.ClrEol();
  }
  int column = fullForm ? 1 : 19;
  pen.con.GotoXY(column, 24);
  WritePieces(pen, kRow24Shared);
  if (fullForm) WritePieces(pen, kRow24Full);
  pen.con.GotoXY(column, 25);
  WritePieces(pen, kRow25Shared);
  if (fullForm) {
    WritePieces(pen, kRow25Full);
    pen.con.ClrEol();
  } else {
    WritePieces(pen, kRow25Short);
  }
  SetColor(pen, ColorRole::Normal);
  pen.con.GotoXY(tree.CursorTarget.Column, tree.CursorTarget.Row);
}

}  // namespace gp
