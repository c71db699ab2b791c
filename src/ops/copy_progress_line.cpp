/*
 * Shows how far a running copy has got, and how fast, in two fixed screen rows. The copy reports
 * to Told, which decides by the clock whether a redraw is due. Draw and Clear both put back the
 * cursor and text attribute they found, and shown_ records whether there are rows to blank.
 */
#include "ops/copy_progress_line.h"

#include <algorithm>
#include <string>
#include <utility>

#include "term/screen.h"
#include "ui/number_text.h"

namespace gp {

namespace {

constexpr std::uint64_t kKilo = 1000;
constexpr std::uint64_t kMega = 1000 * 1000;
// Below ten of the larger unit the smaller one keeps the figures moving.
constexpr std::uint64_t kMegaFrom = 10 * kMega;

// Whole units, rounded down: 1,999 bytes give 1 KB.
std::string Amount(std::uint64_t bytes, bool mega) {
  return GroupedDigits(bytes / (mega ? kMega : kKilo)) + (mega ? " MB" : " KB");
}

// The padding overwrites what a longer earlier text left behind; text beyond kWidth is cut off.
std::string Fitted(std::string text) {
  text.resize(CopyProgressLine::kWidth, ' ');
  return text;
}

}  // namespace

CopyProgressLine::CopyProgressLine(Pen pen, ShowClock clock)
    : pen_(pen), clock_(std::move(clock)), start_(clock_()) {}

CopyProgressLine::~CopyProgressLine() {
  if (shown_) Clear();
}

void CopyProgressLine::Told(std::uint64_t copied, std::uint64_t size) {
  if (copied >= size) {
    // A small file is told once, at its end: no clock read for it.
    if (shown_) Clear();
    return;
  }
  const auto now = clock_();
  if (now - start_ < kQuiet) return;
  // drawn_ holds a real time only once shown_ is set, hence the order of the tests.
  if (shown_ && now - drawn_ < kEvery) return;
  Draw(copied, size, now - start_);
  drawn_ = now;
  shown_ = true;
  pen_.con.Flush();
}

void CopyProgressLine::Draw(std::uint64_t copied, std::uint64_t size,
                            std::chrono::steady_clock::duration elapsed) {
  // Chosen by the file's size, so the unit stays the same for the whole copy.
  const bool mega = size >= kMegaFrom;
  const auto ms = static_cast<std::uint64_t>(std::max<std::int64_t>(
      1, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  // Split so that copied is never itself multiplied by 1000, which could overflow. For 5,000,500
  // bytes in 1,500 ms: 3,333 * 1000 plus 1,000 * 1000 / 1,500 = 666, so 3,333,666 a second. The
  // floor of 1 ms above prevents a division by zero.
  const std::uint64_t perSecond = copied / ms * 1000 + copied % ms * 1000 / ms;
  const bool megaRate = perSecond >= kMegaFrom;

  Screen& con = pen_.con;
  const std::uint8_t attr = con.TextAttr();
  const int col = con.WhereX(), row = con.WhereY();
  SetColor(pen_, ColorRole::Normal);
  con.GotoXY(kColumn, kFirstRow);
  con.Write(Fitted(Amount(copied, mega) + " of " + Amount(size, mega)));
  con.GotoXY(kColumn, kFirstRow + 1);
  con.Write(Fitted(Amount(perSecond, megaRate) + "/s"));
  con.SetTextAttr(attr);
  con.GotoXY(col, row);
}

void CopyProgressLine::Clear() {
  Screen& con = pen_.con;
  const std::uint8_t attr = con.TextAttr();
  const int col = con.WhereX(), row = con.WhereY();
  SetColor(pen_, ColorRole::Normal);
  for (int r = kFirstRow; r <= kFirstRow + 1; ++r) {
    con.GotoXY(kColumn, r);
    con.Write(std::string(kWidth, ' '));
  }
  con.SetTextAttr(attr);
  con.GotoXY(col, row);
  shown_ = false;
}

}  // namespace gp
