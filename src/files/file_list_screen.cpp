#include "files/file_list_screen.h"

#include <cstdint>
#include <span>

#include "frame/program.h"
#include "platform/screen.h"
#include "ui/colors.h"
#include "ui/primitives.h"

namespace gp {

namespace {

// Code page 437 marks of the list.
constexpr char kDoneMark = static_cast<char>(0xF9);
constexpr char kTagMark = static_cast<char>(0x10);

// The four cells of a list row: column and width.
struct ListCell {
  int column;
  int width;
};
constexpr ListCell kListCells[] = {{34, 13}, {48, 11}, {60, 10}, {71, 10}};

using enum ColorRole;

constexpr TextPiece kLegendRow22[] = {
    {" SPACE BAR ", LegendKey}, {"- Tag     ", LegendText},
    {"F1", LegendKey},          {"/", LegendText},
    {"E", LegendKey},           {"=Erase File(s)         ", LegendText},
    {"F5", LegendKey},          {"/", LegendText},
    {"F", LegendKey},           {"=File Disp/Attr  ", LegendText},
    {"D", LegendKey},           {"/", LegendText},
    {"ESC", LegendKey},         {"=Tree ", LegendText}};
constexpr TextPiece kLegendRow23[] = {
    {" T", LegendKey}, {"=Tag All Files     ", LegendText},
    {"F2", LegendKey}, {"=Clear Archive Bit       ", LegendText},
    {"F6", LegendKey}, {"/", LegendText},
    {"X", LegendKey},  {"=Execute Del Spec    ", LegendText},
    {"M", LegendKey},  {"=Menu ", LegendText}};
constexpr TextPiece kLegendRow24[] = {
    {" C", LegendKey}, {"=Copy File(s)      ", LegendText},
    {"F3", LegendKey}, {"=Change Drive            ", LegendText},
    {"F7", LegendKey}, {"/", LegendText},
    {"S", LegendKey},  {"=Search File Spec    ", LegendText},
    {"H", LegendKey},  {"=Help ", LegendText}};
constexpr TextPiece kLegendRow25[] = {
    {" V", LegendKey}, {"=View File         ", LegendText},
    {"F4", LegendKey}, {"/", LegendText},
    {"A", LegendKey},  {"=Archive Only(         ", LegendText},
    {"F8", LegendKey}, {"/", LegendText},
    {"R", LegendKey},  {"=Rename File         ", LegendText},
    {"Q", LegendKey},  {"=Quit", LegendText}};

void WriteLegendRow(Program& p, int row, std::span<const TextPiece> pieces) {
  p.con.GotoXY(1, row);
  WritePieces(p, pieces);
}

void At(Program& p, int column, int row, std::string_view text) {
  p.con.GotoXY(column, row);
  p.con.Write(text);
}

void At(Program& p, int column, int row, char ch) {
  p.con.GotoXY(column, row);
  p.con.Write(ch);
}

void Repeat(Program& p, int column, int row, std::uint8_t ch, int count) {
  p.con.GotoXY(column, row);
  WriteRepeat(p, ch, count);
}

// A count box (columns 1-6) and a size box (columns 17-30), rows top..top+2.
void DrawBoxPair(Program& p, int top, const char* label) {
  SetColor(p, ColorRole::Normal);
  BoxLine(p, 1, top, kDoubleTopLeft, kDoubleHorizontal, 4, kDoubleTopRight);
  BoxLine(p, 17, top, kDoubleTopLeft, kDoubleHorizontal, 12, kDoubleTopRight);
  // Only the edges of the middle row: the figures inside are drawn on their own.
  for (int column : {1, 6, 17, 30}) At(p, column, top + 1, kDoubleVertical);
  BoxLine(p, 1, top + 2, kDoubleBottomLeft, kDoubleHorizontal, 4, kDoubleBottomRight);
  BoxLine(p, 17, top + 2, kDoubleBottomLeft, kDoubleHorizontal, 12, kDoubleBottomRight);
  SetColor(p, ColorRole::Heading);
  At(p, 9, top + 1, label);
}

void BlankListCells(Program& p, int row) {
  for (const ListCell& cell : kListCells) Repeat(p, cell.column, row, ' ', cell.width);
}

void DrawCountPair(Program& p, int row, std::int64_t count, std::int64_t bytes) {
  At(p, 2, row, FormatCount(count));
  Repeat(p, 18, row, ' ', 12);
  // The total is drawn as the Size column draws sizes, so a figure past
  // 999,999,999 keeps to the box (its last character at column 29).
  At(p, 19, row, FormatGrouped(bytes < 0 ? 0 : static_cast<std::uint64_t>(bytes)));
}

}  // namespace

void DrawFileFrame(Program& p) {
  SetColor(p, ColorRole::Normal);
  ClearWorkArea(p);
  DrawRule(p, kDoubleHorizontal, 2);
  for (int column : kListSeparators) At(p, column, 2, kDoubleTeeDown);

  SetColor(p, ColorRole::Heading);
  At(p, 2, 3, "Count");
  At(p, 19, 3, "Total Size");
  At(p, 36, 3, "File Name");
  At(p, 52, 3, "Size");
  At(p, 63, 3, "Date");
  At(p, 74, 3, "Time");
  SetColor(p, ColorRole::Normal);
  for (int column : kListSeparators) At(p, column, 3, kDoubleVertical);

  Repeat(p, 33, 4, kDoubleHorizontal, Screen::kCols - 32);
  At(p, 33, 4, kDoubleTeeRight);
  for (int column : {47, 59, 70}) At(p, column, 4, kDoubleCross);

  DrawBoxPair(p, 4, "Files");
  DrawBoxPair(p, 8, "Tagged");

  SetColor(p, ColorRole::Normal);
  for (int row = kFirstListRow; row <= kLastListRow; ++row)
    for (int column : kListSeparators) At(p, column, row, kDoubleVertical);

  DrawRule(p, kDoubleHorizontal, 21);
  for (int column : kListSeparators) At(p, column, 21, kDoubleTeeUp);
}

void DrawFileRows(Program& p, const FileEntry* top, int row) {
  if (top == nullptr) {
    for (int r = kFirstListRow; r <= kLastListRow; ++r) {
      SetColor(p, r == kFirstListRow ? ColorRole::Highlight : ColorRole::BrightText);
      BlankListCells(p, r);
    }
    return;
  }
  int r = kFirstListRow;
  for (const FileEntry* e = top; e != nullptr && r <= kLastListRow; e = e->Next, ++r) {
    SetColor(p, r == row ? ColorRole::Highlight : ColorRole::BrightText);
    At(p, kMarkColumn, r, NameCell(e->Name.View()));
    if (e->Done) At(p, kMarkColumn, r, kDoneMark);
    At(p, kSizeColumn, r, RightAligned(e->SizeText.View(), kSizeTextLength));
    At(p, kDateColumn, r, DateCell(e->Time));
    At(p, kTimeColumn, r, TimeCell(e->Time));
    if (e->Tagged) At(p, kMarkColumn, r, kTagMark);
  }
  SetColor(p, ColorRole::Normal);
  for (; r <= kLastListRow; ++r) BlankListCells(p, r);
}

void DrawRows(Program& p, const FileList& list) { DrawFileRows(p, list.Top, list.CurRow); }

void DrawFileCounts(Program& p, const FileList& list) {
  SetColor(p, ColorRole::BrightText);
  DrawCountPair(p, 5, list.FileCount, list.TotalSize);
  DrawCountPair(p, 9, list.TaggedCount, list.TaggedSize);
}

void DrawFileLegend(Program& p, const FileList& list) {
  WriteLegendRow(p, 22, kLegendRow22);
  WriteLegendRow(p, 23, kLegendRow23);
  WriteLegendRow(p, 24, kLegendRow24);
  WriteLegendRow(p, 25, kLegendRow25);
  SetColor(p, ColorRole::LegendText);
  p.con.ClrEol();
  SetColor(p, ColorRole::Normal);
  p.con.GotoXY(kMarkColumn, list.CurRow);
}

void DrawArchiveOnlyState(Program& p, bool on) {
  p.con.GotoXY(40, 25);
  SetColor(p, ColorRole::LegendKey);
  p.con.Write(on ? "ON" : "OFF");
  SetColor(p, ColorRole::LegendText);
  p.con.Write(")  ");
  SetColor(p, ColorRole::Normal);
}

void RedrawListColumns(Program& p) {
  SetColor(p, ColorRole::Normal);
  for (int row = 12; row <= 17; ++row)
    for (int column : kListSeparators) At(p, column, row, kDoubleVertical);
}

void RedrawDirectoryScreen(Program& p, const FileList& list) {
  DrawFileFrame(p);
  ShowPathLine(p, p.CurrentPath, 1, 1);
  DrawRows(p, list);
  DrawFileCounts(p, list);
  DrawFileLegend(p, list);
  DrawArchiveOnlyState(p, p.ArchiveFilesOnly);
}

}  // namespace gp
