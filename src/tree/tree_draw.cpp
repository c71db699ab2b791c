#include "tree/tree_draw.h"

#include <cstdint>

#include "frame/program.h"
#include "platform/screen.h"
#include "tree/tree_layout.h"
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
constexpr TextPiece kRow25Full[] = {{"R", LegendKey}, {"=Remove Directory   ", LegendText},
                                    {"F3", LegendKey}, {"=Change Drive    ", LegendText},
                                    {"Q", LegendKey}, {"=Quit", LegendText}};
constexpr TextPiece kRow25Short[] = {{"ESC", LegendKey}, {" to abort", LegendText}};

}  // namespace

void DrawTree(Program& p, DirNode* root, int first, int last, int topOffset) {
  SetCursor(p, false);
  SetColor(p, ColorRole::Normal);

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
      if (p.ColumnLastRow[LevelScreenColumn(c)] > row && sibling[c]) {
        p.con.GotoXY(LevelScreenColumn(c), row + 3 - topOffset);
        p.con.Write(static_cast<char>(kVertical));
      }
    }
  };

  for (;;) {
    while (node != nullptr && level <= kGridColumns) {
      if (row >= first && row <= last) {
        int x = LevelScreenColumn(level);
        int y = row + 3 - topOffset;
        SetColor(p, ColorRole::Normal);
        if (node->FirstChild != nullptr) {
          // Reaches the child's connector; the name covers the front of it.
          p.con.GotoXY(x + 2, y);
          WriteRepeat(p, kHorizontal, 9);
        }
        p.con.GotoXY(x, y);
        p.con.Write(static_cast<char>(level == 1 ? ' ' : Connector(node, laterSibling)));
        p.con.Write(' ');
        SetColor(p, HoldsChanges(*node) ? ColorRole::BarText : ColorRole::BrightText);
        p.con.Write(node->Name);
        SetColor(p, ColorRole::Normal);
        p.con.Write(' ');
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

  SetColor(p, ColorRole::Normal);
  SetCursor(p, true);
}

void DrawTreeTitle(Program& p, bool archiveOnly, bool fullForm) {
  SetColor(p, ColorRole::Heading);
  if (fullForm) {
    p.con.GotoXY(1, 1);
    p.con.Write("Directory Tree");
  }
  p.con.GotoXY(30, 1);
  p.con.Write("F1");
  SetColor(p, ColorRole::SecondaryText);
  p.con.Write("=Access Directories with Archive Files Only (");
  SetColor(p, ColorRole::Heading);
  p.con.Write(archiveOnly ? "ON" : "OFF");
  SetColor(p, ColorRole::SecondaryText);
  p.con.Write(archiveOnly ? ") " : ")");
  p.con.GotoXY(p.CursorTarget.Column, p.CursorTarget.Row);
  SetColor(p, ColorRole::Normal);
}

void DrawTreeLegend(Program& p, bool fullForm) {
  SetColor(p, ColorRole::LegendKey);
  for (int row = 24; row <= 25; ++row) {
    p.con.GotoXY(1, row);
    p.con.ClrEol();
  }
  int column = fullForm ? 1 : 19;
  p.con.GotoXY(column, 24);
  WritePieces(p, kRow24Shared);
  if (fullForm) WritePieces(p, kRow24Full);
  p.con.GotoXY(column, 25);
  WritePieces(p, kRow25Shared);
  if (fullForm) {
    WritePieces(p, kRow25Full);
    p.con.ClrEol();
  } else {
    WritePieces(p, kRow25Short);
  }
  SetColor(p, ColorRole::Normal);
  p.con.GotoXY(p.CursorTarget.Column, p.CursorTarget.Row);
}

}  // namespace gp
