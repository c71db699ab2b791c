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

// Row 24 and 25 pieces; the full form appends its own after the shared ones.
constexpr TextPiece kRow24Shared[] = {
    {" Cursor:", 5}, {" Arrow keys", 2}, {",", 5}, {" PgUp", 2}, {"/", 5}, {"PgDn   ", 2}};
constexpr TextPiece kRow24Full[] = {{"C", 2}, {"=Create Directory   ", 5},
                                      {"H", 2}, {"=Help             ", 5},
                                      {"M", 2}, {"=Menu ", 5}};
constexpr TextPiece kRow25Shared[] = {
    {" RETURN ", 2}, {"to select directory", 5}, {"      ", 5}};
constexpr TextPiece kRow25Full[] = {{"R", 2}, {"=Remove Directory   ", 5},
                                      {"F3", 2}, {"=Change Drive    ", 5},
                                      {"Q", 2}, {"=Quit", 5}};
constexpr TextPiece kRow25Short[] = {{"ESC", 2}, {" to abort", 5}};

}  // namespace

void DrawTree(Program& p, DirNode* root, int first, int last, int topOffset) {
  SetCursor(p, false);
  SetColor(p, 0);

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
        SetColor(p, 0);
        if (node->FirstChild != nullptr) {
          // Reaches the child's connector; the name covers the front of it.
          p.con.GotoXY(x + 2, y);
          WriteRepeat(p, kHorizontal, 9);
        }
        p.con.GotoXY(x, y);
        p.con.Write(static_cast<char>(level == 1 ? ' ' : Connector(node, laterSibling)));
        p.con.Write(' ');
        SetColor(p, HoldsChanges(*node) ? 105 : 1);
        p.con.Write(node->Name);
        SetColor(p, 0);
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

  SetColor(p, 0);
  SetCursor(p, true);
}

void DrawTreeTitle(Program& p, bool archiveOnly, bool fullForm) {
  SetColor(p, 7);
  if (fullForm) {
    p.con.GotoXY(1, 1);
    p.con.Write("Directory Tree");
  }
  p.con.GotoXY(30, 1);
  p.con.Write("F1");
  SetColor(p, 8);
  p.con.Write("=Access Directories with Archive Files Only (");
  SetColor(p, 7);
  p.con.Write(archiveOnly ? "ON" : "OFF");
  SetColor(p, 8);
  p.con.Write(archiveOnly ? ") " : ")");
  p.con.GotoXY(p.CursorTarget.Column, p.CursorTarget.Row);
  SetColor(p, 0);
}

void DrawTreeLegend(Program& p, bool fullForm) {
  SetColor(p, 2);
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
  SetColor(p, 0);
  p.con.GotoXY(p.CursorTarget.Column, p.CursorTarget.Row);
}

}  // namespace gp
