#include "ops/batch_screen.h"

#include <string_view>

#include "files/file_list.h"
#include "frame/frame_state.h"
#include "ops/copy_engine.h"
#include "term/screen.h"
#include "tree/tree_types.h"
#include "ui/colors.h"
#include "ui/host_names.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr int kPromptRow = 4;
constexpr int kLabelColumn = 3;
// Equals kBatchListRow + kBatchListRows - 1, that is 6 + 18 - 1 = 23; row 24 below it holds a
// double rule, which clearing must not reach.
constexpr int kLastBatchRow = 23;

using enum ColorRole;

// The texts of one kind, indexed by the kind's number.
struct KindTexts {
  std::string_view title;
  TextPiece label[2];  // the second piece is empty except for the blinking erase
  std::string_view standbyVerb;
  int standbyColumn;
};

// The order must match the numbers of BatchKind, and a new kind needs an entry here, because
// TextsOf indexes without a check. The labels are all 23 characters wide, so from column 3 they
// end at column 25, short of the names at 28.
constexpr KindTexts kKindTexts[] = {
    {" Copying", {{"Copying this file ===> ", BrightText}, {}}, "Copying ", 28},
    {" Copying", {{"Copying this file ===> ", BrightText}, {}}, "Copying ", 28},
    {" Erasing", {{"Erasing this file", WarningBlink}, {" ===> ", BrightText}}, "Erasing ", 28},
    {" Clear Archive", {{"Clear Archive Bit ===> ", BrightText}, {}}, "Clearing Archive Bit ", 22},
    {" Change Attribute", {{"Change Attributes ===> ", BrightText}, {}}, "Changing Archive Bit ", 22},
};

const KindTexts& TextsOf(BatchKind kind) { return kKindTexts[static_cast<int>(kind)]; }

// Key names in bright text, the words around them in normal text.
constexpr TextPiece kReviewWithDirectory[] = {{"              Press ", Normal},
                                              {"RETURN ", BrightText},
                                              {"to start, ", Normal},
                                              {"D ", BrightText},
                                              {"for Directory, ", Normal},
                                              {"ESC ", BrightText},
                                              {"to quit", Normal}};
constexpr TextPiece kReview[] = {{"                      Press ", Normal},
                                 {"RETURN ", BrightText},
                                 {"to start, ", Normal},
                                 {"ESC ", BrightText},
                                 {"to quit", Normal}};

// A directory path in the bar text role from the cursor to the end of the
// row, and after it the host name of the directory it ends in where there is
// room. Host names may hold any byte, so the path is drawn as glyphs. A path
// that fills the row leaves the cursor on the next one, so the rest of the
// row is cleared only behind a shorter path.
void WritePathToEnd(Pen pen, std::string_view path, std::string_view hostName) {
  SetColor(pen, ColorRole::BarText);
  const int column = pen.con.WhereX();
  const int row = pen.con.WhereY();
  const int room = Screen::kCols - column + 1;
  if (room <= 0) return;
  const std::string_view shown = path.substr(0, static_cast<std::size_t>(room));
  pen.con.WriteGlyphs(shown);
  if (shown.size() < static_cast<std::size_t>(room)) pen.con.ClrEol();
  WriteHostNameToEnd(pen.con, hostName, column + static_cast<int>(shown.size()) + kBesideGap, row);
}

// One name of the file column, its host name beside it where that differs,
// the rest of the row cleared.
void ListRow(Pen pen, int row, const FileList& list, const FileEntry& entry) {
  pen.con.GotoXY(kBatchListColumn, row);
  pen.con.WriteGlyphs(entry.Name.View());
  pen.con.ClrEol();
  WriteHostNameToEnd(pen.con, HostNameOf(list, entry), kBatchListColumn + kNameLength + kBesideGap,
                     row);
}

}  // namespace

void ClearBatchScreen(Pen pen) {
  SetColor(pen, ColorRole::Normal);
  pen.con.ClrScr();
  for (int row : {3, 5, 24}) DrawRule(pen.con, kDoubleHorizontal, row);
}

void ShowBatchScreen(Pen pen, const FrameState& frame, BatchKind kind, const FileList& list,
                     const DirNode& directory, const CopyDestination* destination) {
  const KindTexts& texts = TextsOf(kind);
  ClearBatchScreen(pen);

  pen.con.GotoXY(1, 1);
  SetColor(pen, ColorRole::BarLabel);
  pen.con.Write(texts.title);
  pen.con.Write(" From : ");
  WritePathToEnd(pen, directory.Path, directory.HostName);

  pen.con.GotoXY(1, 2);
  SetColor(pen, ColorRole::BarLabel);
  if (IsCopy(kind) && destination != nullptr) {
    pen.con.Write("           To : ");
    WritePathToEnd(pen, destination->Directory,
                   destination->Node != nullptr ? std::string_view(destination->Node->HostName)
                                                : std::string_view());
  } else {
    pen.con.ClrEol();
  }

  pen.con.GotoXY(kLabelColumn, kBatchListRow);
  WritePieces(pen, texts.label);
  ShowBatchList(pen, list, list.Head);
  ShowEscToExit(pen, 25);

  BatchPromptForm form = BatchPromptForm::Review;
  if (kind == BatchKind::ImmediateCopy) {
    form = BatchPromptForm::Standby;
  } else if (destination != nullptr && OffersDirectoryKey(frame, kind, *destination)) {
    form = BatchPromptForm::ReviewWithDirectory;
  }
  ShowBatchPrompt(pen, form, kind);
}

bool OffersDirectoryKey(const FrameState& frame, BatchKind kind, const CopyDestination& destination) {
  return kind == BatchKind::Copy && destination.DriveLetter == frame.CurrentDrive;
}

// The kind matters only to the Standby form, which takes its verb and column from the kind's
// texts.
void ShowBatchPrompt(Pen pen, BatchPromptForm form, BatchKind kind) {
  SetColor(pen, ColorRole::Normal);
  pen.con.GotoXY(1, kPromptRow);
  pen.con.ClrEol();
  switch (form) {
    case BatchPromptForm::ReviewWithDirectory:
      WritePieces(pen, kReviewWithDirectory);
      break;
    case BatchPromptForm::Review:
      WritePieces(pen, kReview);
      break;
    case BatchPromptForm::Standby: {
      const KindTexts& texts = TextsOf(kind);
      // The column centers the line: "Standby while Copying ..." has 25 characters and starts at
      // 28, while the archive texts make 38 and start at 22.
      pen.con.GotoXY(texts.standbyColumn, kPromptRow);
      SetColor(pen, ColorRole::BrightText);
      pen.con.Write("Standby while ");
      pen.con.Write(texts.standbyVerb);
      pen.con.Write("...");
      break;
    }
  }
  SetColor(pen, ColorRole::Normal);
  pen.con.ClrEol();
}

void ShowBatchList(Pen pen, const FileList& list, const FileEntry* from) {
  SetColor(pen, ColorRole::BrightText);
  if (list.NoneTagged) {
    if (list.Current != nullptr) {
      ListRow(pen, kBatchListRow, list, *list.Current);
    } else {
      pen.con.GotoXY(kBatchListColumn, kBatchListRow);
      pen.con.ClrEol();
    }
    return;
  }
  int row = kBatchListRow;
  for (const FileEntry* e = from; e != nullptr && row < kBatchListRow + kBatchListRows; e = e->Next) {
    if (e->Tagged) ListRow(pen, row++, list, *e);
  }
  for (; row <= kLastBatchRow; ++row) {
    pen.con.GotoXY(kBatchListColumn, row);
    pen.con.ClrEol();
  }
}

}  // namespace gp
