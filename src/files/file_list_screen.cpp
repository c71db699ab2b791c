/*
 * Draws the directory screen from a FileList and the frame and directory state, all of which it
 * only reads. DrawFileFrame lays down rules, headings and empty boxes; the rows, counts and legend
 * are then written into them, and RedrawDirectoryScreen runs the whole sequence. The small cell
 * helpers write in whatever colour is current, so their callers set it first.
 */
#include "files/file_list_screen.h"

#include <cstdint>
#include <span>

#include "files/directory_state.h"
#include "frame/frame_state.h"
#include "term/screen.h"
#include "ui/colors.h"
#include "ui/number_text.h"
#include "ui/primitives.h"

namespace gp {

namespace {

// Code page 437 marks of the list.
constexpr std::uint8_t kDoneMark = 0xF9;
constexpr std::uint8_t kTagMark = 0x10;

// FormatGrouped fixes the Size text at load, so the column must be exactly as wide as that text;
// changing one without the other stops the build.
static_assert(kSizeCell.Width == kSizeTextLength);

using enum ColorRole;

// Pieces follow one another with no positioning, so each blank counts: rows 22 to 24 add up to 80
// columns, and a changed text shifts everything to its right.
constexpr TextPiece kLegendRow22[] = {
    {" SPACE BAR ", LegendKey}, {"- Tag     ", LegendText},
    {"F1", LegendKey},          {"/", LegendText},
    {"E", LegendKey},           {"=Erase File(s)         ", LegendText},
    {"F5", LegendKey},          {"/", LegendText},
    {"F", LegendKey},           {"=File Disp/Attr  ", LegendText},
    {"D", LegendKey},           {"/", LegendText},
    {"ESC", LegendKey},         {"=Tree ", LegendText}};
constexpr TextPiece kLegendRow23[] = {{" T", LegendKey}, {"=Tag All Files     ", LegendText},
                                      {"F2", LegendKey}, {"=Clear Archive Bit       ", LegendText},
                                      {"F6", LegendKey}, {"/", LegendText},
                                      {"X", LegendKey},  {"=Execute Del Spec    ", LegendText},
                                      {"M", LegendKey},  {"=Menu ", LegendText}};
constexpr TextPiece kLegendRow24[] = {{" C", LegendKey}, {"=Copy File(s)      ", LegendText},
                                      {"F3", LegendKey}, {"=Change Drive            ", LegendText},
                                      {"F7", LegendKey}, {"/", LegendText},
                                      {"S", LegendKey},  {"=Search File Spec    ", LegendText},
                                      {"H", LegendKey},  {"=Help ", LegendText}};
// The nine blanks after "(" are columns 40 to 48, where DrawArchiveOnlyState writes ON or OFF. The
// pieces before them take 39 columns; a change there must move that column too.
constexpr TextPiece kLegendRow25[] = {{" V", LegendKey}, {"=View File         ", LegendText},
                                      {"F4", LegendKey}, {"/", LegendText},
                                      {"A", LegendKey},  {"=Archive Only(         ", LegendText},
                                      {"F8", LegendKey}, {"/", LegendText},
                                      {"R", LegendKey},  {"=Rename File         ", LegendText},
                                      {"Q", LegendKey},  {"=Quit", LegendText}};

void WriteLegendRow(Pen pen, int row, std::span<const TextPiece> pieces) {
  pen.con.GotoXY(1, row);
  WritePieces(pen, pieces);
}

void At(Screen& con, int column, int row, std::string_view text) {
  con.GotoXY(column, row);
  con.Write(text);
}

void At(Screen& con, int column, int row, std::uint8_t ch) {
  con.GotoXY(column, row);
  con.Write(static_cast<char>(ch));
}

void Repeat(Screen& con, int column, int row, std::uint8_t ch, int count) {
  con.GotoXY(column, row);
  WriteRepeat(con, ch, count);
}

// A count box (columns 1-6) and a size box (columns 17-30), rows top..top+2.
void DrawBoxPair(Pen pen, int top, const char* label) {
  SetColor(pen, ColorRole::Normal);
  BoxLine(pen.con, 1, top, kDoubleTopLeft, kDoubleHorizontal, 4, kDoubleTopRight);
  BoxLine(pen.con, 17, top, kDoubleTopLeft, kDoubleHorizontal, 12, kDoubleTopRight);
  // Only the edges of the middle row: the figures inside are drawn on their own.
  for (int column : {1, 6, 17, 30}) At(pen.con, column, top + 1, kDoubleVertical);
  BoxLine(pen.con, 1, top + 2, kDoubleBottomLeft, kDoubleHorizontal, 4, kDoubleBottomRight);
  BoxLine(pen.con, 17, top + 2, kDoubleBottomLeft, kDoubleHorizontal, 12, kDoubleBottomRight);
  SetColor(pen, ColorRole::Heading);
  At(pen.con, 9, top + 1, label);
}

// Blanks only the cells of kRowCells, leaving the separators between them standing.
void BlankListCells(Screen& con, int row) {
  for (const RowCell& cell : kRowCells) Repeat(con, cell.Column, row, ' ', cell.Width);
}

// Fills the middle row of a box pair: the count in columns 2 to 5, the size in 19 to 29. All
// twelve inner cells of the size box are blanked first because the figure covers eleven. A
// negative total is drawn as 0, since the unsigned cast would turn it into a huge number.
void DrawCountPair(Screen& con, int row, std::int64_t count, std::int64_t bytes) {
  At(con, 2, row, ShortCount(count, 4));
  Repeat(con, 18, row, ' ', 12);
  // The total is drawn as the Size column draws sizes, so a figure past
  // 999,999,999 keeps to the box (its last character at column 29).
  At(con, 19, row, FormatGrouped(bytes < 0 ? 0 : static_cast<std::uint64_t>(bytes)));
}

}  // namespace

void DrawFileFrame(Pen pen) {
  SetColor(pen, ColorRole::Normal);
  ClearWorkArea(pen.con);
  DrawRule(pen.con, kDoubleHorizontal, 2);
  for (int column : kListSeparators) At(pen.con, column, 2, kDoubleTeeDown);

  SetColor(pen, ColorRole::Heading);
  At(pen.con, 2, 3, "Count");
  At(pen.con, 19, 3, "Total Size");
  At(pen.con, 36, 3, "File Name");
  At(pen.con, 52, 3, "Size");
  At(pen.con, 63, 3, "Date");
  At(pen.con, 74, 3, "Time");
  SetColor(pen, ColorRole::Normal);
  for (int column : kListSeparators) At(pen.con, column, 3, kDoubleVertical);

  const int left = kListSeparators[0];
  Repeat(pen.con, left, 4, kDoubleHorizontal, Screen::kCols - left + 1);
  // The rule starts at the first separator, which therefore gets a tee; the others are crossed by
  // it.
  for (int column : kListSeparators)
    At(pen.con, column, 4, column == left ? kDoubleTeeRight : kDoubleCross);

  // The figures belong one row below each box top, so DrawFileCounts uses rows 5 and 9.
  DrawBoxPair(pen, 4, "Files");
  DrawBoxPair(pen, 8, "Tagged");

  SetColor(pen, ColorRole::Normal);
  for (int row = kFirstListRow; row <= kLastListRow; ++row)
    for (int column : kListSeparators) At(pen.con, column, row, kDoubleVertical);

  DrawRule(pen.con, kDoubleHorizontal, 21);
  for (int column : kListSeparators) At(pen.con, column, 21, kDoubleTeeUp);
}

// Draws from `top` along Next until row 20 or the end of the chain; `row` is the screen row to
// highlight, not an index. With three entries left, rows 5 to 7 are drawn and 8 to 20 blanked,
// which removes what an earlier drawing left there.
void DrawFileRows(Pen pen, const FileEntry* top, int row) {
  // An empty list still shows the highlight bar, on row 5 whatever `row` says.
  if (top == nullptr) {
    for (int r = kFirstListRow; r <= kLastListRow; ++r) {
      SetColor(pen, r == kFirstListRow ? ColorRole::Highlight : ColorRole::BrightText);
      BlankListCells(pen.con, r);
    }
    return;
  }
  int r = kFirstListRow;
  for (const FileEntry* e = top; e != nullptr && r <= kLastListRow; e = e->Next, ++r) {
    SetColor(pen, r == row ? ColorRole::Highlight : ColorRole::BrightText);
    At(pen.con, kMarkColumn, r, NameCell(e->Name.View()));
    // Both marks share the first cell of the name, so they must follow NameCell, and the tag,
    // written last, hides the done mark of an entry that has both.
    if (e->Done) At(pen.con, kMarkColumn, r, kDoneMark);
    // Aligning again pads an empty SizeText, as BuildGdsList leaves it, to the full cell.
    At(pen.con, kSizeCell.Column, r, RightAligned(e->SizeText.View(), kSizeCell.Width));
    At(pen.con, kDateCell.Column, r, DateCell(e->Time));
    At(pen.con, kTimeCell.Column, r, TimeCell(e->Time));
    if (e->Tagged) At(pen.con, kMarkColumn, r, kTagMark);
  }
  SetColor(pen, ColorRole::Normal);
  for (; r <= kLastListRow; ++r) BlankListCells(pen.con, r);
}

void DrawRows(Pen pen, const FileList& list) { DrawFileRows(pen, list.Top, list.CurRow); }

void DrawFileCounts(Pen pen, const FileList& list) {
  SetColor(pen, ColorRole::BrightText);
  DrawCountPair(pen.con, 5, list.FileCount, list.TotalSize);
  DrawCountPair(pen.con, 9, list.TaggedCount, list.TaggedSize);
}

// Rewrites the ON/OFF place with blanks, so DrawArchiveOnlyState has to follow.
void DrawFileLegend(Pen pen, const FileList& list) {
  WriteLegendRow(pen, 22, kLegendRow22);
  WriteLegendRow(pen, 23, kLegendRow23);
  WriteLegendRow(pen, 24, kLegendRow24);
  WriteLegendRow(pen, 25, kLegendRow25);
  // Row 25 is one column shorter than the other legend rows; ClrEol fills its last cell in the
  // legend's colour.
  SetColor(pen, ColorRole::LegendText);
  pen.con.ClrEol();
  SetColor(pen, ColorRole::Normal);
  pen.con.GotoXY(kMarkColumn, list.CurRow);
}

void DrawArchiveOnlyState(Pen pen, bool on) {
  pen.con.GotoXY(40, 25);
  SetColor(pen, ColorRole::LegendKey);
  pen.con.Write(on ? "ON" : "OFF");
  SetColor(pen, ColorRole::LegendText);
  // The blanks erase the rest of a longer word: ON over "OFF)" would otherwise leave a second
  // parenthesis.
  pen.con.Write(")  ");
  SetColor(pen, ColorRole::Normal);
}

// Restores the separators on rows 12 to 17 alone; the cells between them are not redrawn.
void RedrawListColumns(Pen pen) {
  SetColor(pen, ColorRole::Normal);
  for (int row = 12; row <= 17; ++row)
    for (int column : kListSeparators) At(pen.con, column, row, kDoubleVertical);
}

void RedrawDirectoryScreen(Pen pen, const FrameState& frame, const DirectoryState& dir,
                           const FileList& list) {
  // The frame comes first because it clears the work area, and the archive state last because the
  // legend blanks its place.
  DrawFileFrame(pen);
  ShowPathLine(pen, frame.CurrentPath, 1, 1);
  DrawRows(pen, list);
  DrawFileCounts(pen, list);
  DrawFileLegend(pen, list);
  DrawArchiveOnlyState(pen, dir.ArchiveFilesOnly);
}

}  // namespace gp
