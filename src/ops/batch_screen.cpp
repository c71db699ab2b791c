#include "ops/batch_screen.h"

#include <string_view>

#include "files/file_list.h"
#include "frame/program.h"
#include "ops/copy_engine.h"
#include "platform/screen.h"
#include "ui/colors.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr int kPromptRow = 4;
constexpr int kLabelColumn = 3;
constexpr int kLastBatchRow = 23;

using enum ColorRole;

// The texts of one kind, indexed by the kind's number.
struct KindTexts {
  std::string_view title;
  TextPiece label[2];  // the second piece is empty except for the blinking erase
  std::string_view standbyVerb;
  int standbyColumn;
};

constexpr KindTexts kKindTexts[] = {
    {" Copying", {{"Copying this file ===> ", BrightText}, {}}, "Copying ", 28},
    {" Copying", {{"Copying this file ===> ", BrightText}, {}}, "Copying ", 28},
    {" Erasing", {{"Erasing this file", WarningBlink}, {" ===> ", BrightText}}, "Erasing ", 28},
    {" Clear Archive", {{"Clear Archive Bit ===> ", BrightText}, {}}, "Clearing Archive Bit ", 22},
    {" Change Attribute",
     {{"Change Attributes ===> ", BrightText}, {}},
     "Changing Archive Bit ",
     22},
};

const KindTexts& TextsOf(BatchKind kind) { return kKindTexts[static_cast<int>(kind)]; }

// Key names in bright text, the words around them in normal text.
constexpr TextPiece kReviewWithDirectory[] = {
    {"              Press ", Normal}, {"RETURN ", BrightText}, {"to start, ", Normal},
    {"D ", BrightText},               {"for Directory, ", Normal},
    {"ESC ", BrightText},             {"to quit", Normal}};
constexpr TextPiece kReview[] = {{"                      Press ", Normal},
                                 {"RETURN ", BrightText},
                                 {"to start, ", Normal},
                                 {"ESC ", BrightText},
                                 {"to quit", Normal}};

// A directory path in the bar text role from the cursor to the end of the row.
// Host names may hold any byte, so the path is drawn as glyphs. A path that
// fills the row leaves the cursor on the next one, so the rest of the row is
// cleared only behind a shorter path.
void WritePathToEnd(Program& p, std::string_view path) {
  SetColor(p, ColorRole::BarText);
  const int room = Screen::kCols - p.con.WhereX() + 1;
  if (room <= 0) return;
  const std::string_view shown = path.substr(0, static_cast<std::size_t>(room));
  p.con.WriteGlyphs(shown);
  if (shown.size() < static_cast<std::size_t>(room)) p.con.ClrEol();
}

}  // namespace

void ClearBatchScreen(Program& p) {
  SetColor(p, ColorRole::Normal);
  p.con.ClrScr();
  for (int row : {3, 5, 24}) DrawRule(p, kDoubleHorizontal, row);
}

void ShowBatchScreen(Program& p, BatchKind kind, const FileList& list,
                     std::string_view directory, const CopyDestination* destination) {
  const KindTexts& texts = TextsOf(kind);
  ClearBatchScreen(p);

  p.con.GotoXY(1, 1);
  SetColor(p, ColorRole::BarLabel);
  p.con.Write(texts.title);
  p.con.Write(" From : ");
  WritePathToEnd(p, directory);

  p.con.GotoXY(1, 2);
  SetColor(p, ColorRole::BarLabel);
  if (IsCopy(kind) && destination != nullptr) {
    p.con.Write("           To : ");
    WritePathToEnd(p, destination->Directory);
  } else {
    p.con.ClrEol();
  }

  p.con.GotoXY(kLabelColumn, kBatchListRow);
  WritePieces(p, texts.label);
  ShowBatchList(p, list, list.Head);
  ShowEscToExit(p, 25);

  BatchPromptForm form = BatchPromptForm::Review;
  if (kind == BatchKind::ImmediateCopy) {
    form = BatchPromptForm::Standby;
  } else if (destination != nullptr && OffersDirectoryKey(p, kind, *destination)) {
    form = BatchPromptForm::ReviewWithDirectory;
  }
  ShowBatchPrompt(p, form, kind);
}

bool OffersDirectoryKey(const Program& p, BatchKind kind, const CopyDestination& destination) {
  return kind == BatchKind::Copy && destination.DriveLetter == p.CurrentDrive;
}

void ShowBatchPrompt(Program& p, BatchPromptForm form, BatchKind kind) {
  SetColor(p, ColorRole::Normal);
  p.con.GotoXY(1, kPromptRow);
  p.con.ClrEol();
  switch (form) {
    case BatchPromptForm::ReviewWithDirectory:
      WritePieces(p, kReviewWithDirectory);
      break;
    case BatchPromptForm::Review:
      WritePieces(p, kReview);
      break;
    case BatchPromptForm::Standby: {
      const KindTexts& texts = TextsOf(kind);
      p.con.GotoXY(texts.standbyColumn, kPromptRow);
      SetColor(p, ColorRole::BrightText);
      p.con.Write("Standby while ");
      p.con.Write(texts.standbyVerb);
      p.con.Write("...");
      break;
    }
  }
  SetColor(p, ColorRole::Normal);
  p.con.ClrEol();
}

void ShowBatchList(Program& p, const FileList& list, const FileEntry* from) {
  SetColor(p, ColorRole::BrightText);
  if (list.NoneTagged) {
    p.con.GotoXY(kBatchListColumn, kBatchListRow);
    if (list.Current != nullptr) p.con.WriteGlyphs(list.Current->Name.View());
    p.con.ClrEol();
    return;
  }
  int row = kBatchListRow;
  for (const FileEntry* e = from; e != nullptr && row < kBatchListRow + kBatchListRows;
       e = e->Next) {
    if (!e->Tagged) continue;
    p.con.GotoXY(kBatchListColumn, row++);
    p.con.WriteGlyphs(e->Name.View());
    p.con.ClrEol();
  }
  for (; row <= kLastBatchRow; ++row) {
    p.con.GotoXY(kBatchListColumn, row);
    p.con.ClrEol();
  }
}

}  // namespace gp
