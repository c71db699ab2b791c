#include "tree/tree_draw.h"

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
constexpr int kWindowRows = 19;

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

void DrawTree(Pen pen, const TreeState& tree, DirNode* root, int first, int last, int topOffset) {
  SetCursor(pen.con, false);
  SetColor(pen, ColorRole::Normal);

  // Marks per tree level (index 1..7): drawn on the current row, and whether
  // the last directory met at that level has a later sibling.
  bool drawn[kGridColumns + 1] = {};
  bool sibling[kGridColumns + 1] = {};
  DirNode* stack[kGridColumns];
  int depth = 0;
  int level = 1;
  int row = 1;
  int completed = 0;
  bool laterSibling = false;
  DirNode* node = root;

  auto endRow = [&] {
    if (row < first || row > last) return;
    ++completed;
    int firstDrawn = kGridColumns + 1;
    for (int c = 1; c <= kGridColumns; ++c) {
      if (drawn[c]) {
        firstDrawn = c;
        break;
      }
    }
    for (int c = 2; c < firstDrawn; ++c) {
      if (tree.ColumnLastRow[LevelScreenColumn(c)] > row && sibling[c]) {
        pen.con.GotoXY(LevelScreenColumn(c), row + 3 - topOffset);
        pen.con.Write(static_cast<char>(kVertical));
      }
    }
  };

  for (;;) {
    while (node != nullptr && level <= kGridColumns) {
      if (row >= first && row <= last) {
        int x = LevelScreenColumn(level);
        int y = row + 3 - topOffset;
        SetColor(pen, ColorRole::Normal);
        if (node->FirstChild != nullptr) {
          // Reaches the child's connector; the name covers the front of it.
          pen.con.GotoXY(x + 2, y);
          WriteRepeat(pen.con, kHorizontal, 9);
        }
        pen.con.GotoXY(x, y);
        pen.con.Write(static_cast<char>(level == 1 ? ' ' : Connector(node, laterSibling)));
        pen.con.Write(' ');
        SetColor(pen, HoldsChanges(*node) ? ColorRole::BarText : ColorRole::BrightText);
        pen.con.Write(node->Name);
        SetColor(pen, ColorRole::Normal);
        pen.con.Write(' ');
        drawn[level] = true;
      }
      sibling[level] = node->NextSibling != nullptr;
      stack[depth++] = node;
      ++level;
      laterSibling = false;
      node = node->FirstChild;
    }
    if (depth == 0) {
      endRow();  // the walk is complete: so is its last row
      break;
    }
    DirNode* done = stack[--depth];
    --level;
    if (done->NextSibling != nullptr) {
      endRow();
      for (bool& mark : drawn) mark = false;
      if (completed >= kWindowRows || row >= last) break;
      ++row;
      laterSibling = true;
    }
    node = done->NextSibling;
  }

  SetColor(pen, ColorRole::Normal);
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
