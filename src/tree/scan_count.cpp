/*
 * Times and draws the running count of a scan. The clock starts in the constructor; totals are
 * added in between, and Tick returns early until a show is due. Show then borrows the screen and
 * puts back the cursor and text attribute it found.
 */
#include "tree/scan_count.h"

#include <algorithm>

#include "term/screen.h"
#include "ui/number_text.h"

namespace gp {

namespace {

constexpr int kStartRow = 4, kStartColumn = 4;
// The message box's inside, columns 12 to 69.
constexpr int kBoxRow = 15, kBoxLeft = 12, kBoxWidth = 58;

}  // namespace

std::string ScanCountText(std::int64_t directories, std::int64_t files) {
  return GroupedDigits(static_cast<std::uint64_t>(directories)) + " directories and " +
         GroupedDigits(static_cast<std::uint64_t>(files)) + " files read";
}

ScanCount::ScanCount(Pen pen, bool startUp, bool windowed)
    : pen_(pen), startUp_(startUp), windowed_(windowed), started_(pen.con.Now()) {}

void ScanCount::Tick() {
  const auto now = pen_.con.Now();
  if (now - started_ < kFirstAfter) return;
  if (everShown_ && now - shown_ < kEvery) return;
  shown_ = now;
  everShown_ = true;
  Show();
  pen_.con.Flush();
}

void ScanCount::Show() {
  Screen& con = pen_.con;
  const std::uint8_t attr = con.TextAttr();
  const int x = con.WhereX();
  const int y = con.WhereY();
  const std::string text = ScanCountText(directories_, files_);
  con.Window(1, 1, Screen::kCols, Screen::kRows);
  if (startUp_) {
    SetColor(pen_, ColorRole::SecondaryText);
    con.GotoXY(kStartColumn, kStartRow);
    // At most 76 characters, columns 4 to 79, so the cursor is still on the row for ClrEol.
    con.Write(text.substr(0, static_cast<std::size_t>(Screen::kCols - kStartColumn)));
    con.ClrEol();
  } else {
    SetColor(pen_, ColorRole::BoxText);
    std::string row(static_cast<std::size_t>(kBoxWidth), ' ');
    const std::size_t shown = std::min(text.size(), row.size());
    // A text of 39 characters starts 9 cells into the 58, at column 21; the blanks around it wipe
    // a longer earlier text.
    row.replace((row.size() - shown) / 2, shown, text.substr(0, shown));
    con.GotoXY(kBoxLeft, kBoxRow);
    con.Write(row);
  }
  // The directory lines go on in their window where they were.
  if (windowed_) con.Window(4, 5, Screen::kCols, 23);
  con.GotoXY(x, y);
  con.SetTextAttr(attr);
}

}  // namespace gp
