/*
 * Paints the successive screens of the whole-tree back-up on one fixed set of rows. The review
 * draws the title, the paths, the totals and the prompt; standby then replaces the prompt and
 * clears the rows from 14 down for the progress figures, and the summary reuses those same rows.
 * The title and the paths are drawn by the review alone, so the later screens count on it having
 * come first. No function here reads a key or keeps state between calls: the caller does the
 * waiting and passes the current counts each time.
 */
#include "menu/whole_tree_screens.h"

#include <algorithm>
#include <array>

#include "dos/cp437.h"
#include "ops/whole_tree_figures.h"
#include "term/screen.h"
#include "ui/number_text.h"
#include "ui/primitives.h"

namespace gp {
namespace {

constexpr std::string_view kTitle = "W H O L E   T R E E";
constexpr int kFromRow = 4;
constexpr int kFiguresRow = 7;
constexpr int kPromptRow = 12;
constexpr int kFileRow = 14;
constexpr int kRunFiguresRow = 16;
constexpr int kFailuresRow = 18;
constexpr int kLastRow = 23;
constexpr int kLabelWidth = 20;

constexpr TextPiece kReviewPrompt[] = {
    {"                      Press ", ColorRole::Normal},
    {"RETURN ", ColorRole::BrightText},
    {"to start, ", ColorRole::Normal},
    {"ESC ", ColorRole::BrightText},
    {"to quit", ColorRole::Normal},
};
constexpr TextPiece kAnyKey[] = {
    {"                       Press ", ColorRole::LegendText},
    {"any key", ColorRole::LegendKey},
    {" to continue", ColorRole::LegendText},
};

// "label : value" on a row, the label right-aligned in its column.
void Figure(Pen pen, int row, std::string_view label, std::string_view value) {
  pen.con.GotoXY(1, row);
  SetColor(pen, ColorRole::MenuText);
  pen.con.Write(RightAligned(label, kLabelWidth));
  pen.con.Write(" : ");
  SetColor(pen, ColorRole::BrightText);
  // 80 columns less 20 for the label and 3 for the separator leave 57 for the value. ClrEol then
  // wipes what a longer earlier value left, so progress can be redrawn without clearing the row
  // first.
  pen.con.WriteGlyphs(value.substr(0, 80 - kLabelWidth - 3));
  pen.con.ClrEol();
}

// "  From : " and a path to the end of the row, as the batch screen has it.
void PathRow(Pen pen, int row, std::string_view label, std::string_view path) {
  pen.con.GotoXY(1, row);
  SetColor(pen, ColorRole::BarLabel);
  pen.con.Write(RightAligned(label, 10));
  pen.con.Write(" : ");
  SetColor(pen, ColorRole::BarText);
  // Converted first and cut afterwards, since a cut in the raw UTF-8 could split a character of
  // several bytes. Label and separator take 13 columns, which leaves 67.
  const std::string shown = ScreenText(path).substr(0, 80 - 13);
  pen.con.WriteGlyphs(shown);
  pen.con.ClrEol();
}

// Leaves the colour at Normal and the cursor on this row, so callers set both again before they
// write.
void ClearRow(Pen pen, int row) {
  SetColor(pen, ColorRole::Normal);
  pen.con.GotoXY(1, row);
  pen.con.ClrEol();
}

void ShowLegend(Pen pen, std::span<const TextPiece> pieces) {
  pen.con.GotoXY(1, 25);
  WritePieces(pen, pieces);
  pen.con.ClrEol();
}

std::string Plural(std::uint64_t n, std::string_view one, std::string_view many) {
  return GroupedDigits(n) + " " + std::string(n == 1 ? one : many);
}

// For a broken run this is only the opening of the sentence; the summary appends the reason.
std::string_view EndText(const WholeTreeResult& r) {
  switch (r.End) {
    case WholeTreeEnd::Finished:
      return r.Counts.Failed == 0 ? "Every changed file is backed up" : "Done - some files failed";
    case WholeTreeEnd::Stopped:
      return "Stopped - the files not reached stay changed";
    case WholeTreeEnd::Broken:
      break;
  }
  return "Stopped: ";
}

}  // namespace

std::string ScreenText(std::string_view utf8) { return HostTextCells(utf8); }

void ShowWholeTreeReview(Pen pen, std::string_view source, std::string_view destination,
                         const ChangedTree& tree) {
  ShowTitleBar(pen, kTitle);
  PathRow(pen, kFromRow, "From", source);
  PathRow(pen, kFromRow + 1, "To", destination);
  Figure(pen, kFiguresRow, "Changed files", GroupedDigits(tree.FileCount));
  Figure(pen, kFiguresRow + 1, "Bytes", GroupedDigits(tree.Bytes));
  Figure(pen, kFiguresRow + 2, "Directories", GroupedDigits(tree.DirectoryCount));
  const auto unread =
      static_cast<std::uint64_t>(std::count_if(tree.Directories.begin(), tree.Directories.end(),
                                               [](const TreeDirectory& d) { return d.Unread; }));
  // The row is written only when some directory could not be read, as in "1 directory" or "2
  // directories".
  if (unread > 0)
    Figure(pen, kFiguresRow + 3, "Cannot be read", Plural(unread, "directory", "directories"));
  pen.con.GotoXY(1, kPromptRow);
  WritePieces(pen, kReviewPrompt);
  pen.con.ClrEol();
  ShowEscToExit(pen, 25);
}

void ShowWholeTreeStandby(Pen pen) {
  ClearRow(pen, kPromptRow);
  pen.con.GotoXY(28, kPromptRow);
  SetColor(pen, ColorRole::BrightText);
  pen.con.Write("Standby while Copying ...");
  // The review's totals on rows 7 to 10 are above this range and stay in view during the run.
  for (int row = kFileRow; row <= kLastRow; ++row) ClearRow(pen, row);
  ShowEscToExit(pen, 25);
}

void ShowWholeTreeProgress(Pen pen, std::string_view path, const WholeTreeCounts& counts,
                           std::uint64_t fileBytes, std::chrono::steady_clock::duration elapsed) {
  Figure(pen, kFileRow, "Copying this file", ScreenText(path));
  Figure(pen, kRunFiguresRow, "Files", FilesFigure(counts));
  Figure(pen, kRunFiguresRow + 1, "Bytes", BytesFigure(counts, fileBytes));
  Figure(pen, kRunFiguresRow + 2, "Rate", RateFigure(counts, fileBytes, elapsed));
  Figure(pen, kRunFiguresRow + 3, "Time left", TimeLeftFigure(counts, fileBytes, elapsed));
}

void ShowWholeTreeSummary(Pen pen, const WholeTreeResult& r) {
  ClearRow(pen, kPromptRow);
  pen.con.GotoXY(3, kPromptRow);
  SetColor(pen, ColorRole::BoxEmphasis);
  std::string end(EndText(r));
  if (r.End == WholeTreeEnd::Broken) end += r.Why;
  pen.con.WriteGlyphs(ScreenText(end).substr(0, 76));
  // Needed because the layouts differ: "Bytes" stood on row 17, which the summary does not write,
  // and "Rate" and "Time left" stood on rows 18 and 19, where the failures begin.
  for (int row = kFileRow; row <= kLastRow; ++row) ClearRow(pen, row);
  Figure(pen, kFileRow, "Copied",
         Plural(r.Counts.Copied, "file", "files") + " (" + GroupedDigits(r.Counts.CopiedBytes) +
             " bytes)");
  Figure(pen, kFileRow + 1, "Failed", Plural(r.Counts.Failed, "file", "files"));
  Figure(pen, kFileRow + 2, "Skipped", Plural(r.Skipped, "file", "files"));
  int row = kFailuresRow;
  for (std::size_t i = 0; i < r.Failures.size() && row <= kLastRow; ++i, ++row) {
    // Rows 18 to 23 hold six lines. Six failures are all listed; with seven, five are listed and
    // the last row counts the rest, 7 - 5 = 2, including the one whose place it takes.
    const bool last = row == kLastRow && i + 1 < r.Failures.size();
    const std::string line =
        last ? "... and " + GroupedDigits(r.Failures.size() - i) + " more, each named in the record"
             : r.Failures[i].Path + ": " + r.Failures[i].Reason;
    pen.con.GotoXY(3, row);
    SetColor(pen, ColorRole::BrightText);
    // From column 3, 77 characters end at column 79, one short of the screen's edge.
    pen.con.WriteGlyphs(ScreenText(line).substr(0, 77));
  }
  // Takes the place of the ESC hint on row 25, since the copying is over and the caller now waits
  // for one key of any kind.
  ShowLegend(pen, kAnyKey);
}

}  // namespace gp
