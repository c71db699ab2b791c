/*
 * Draws the figures of a running back-up and the current path as one line that overwrites itself.
 * Starting keeps the path and Moving brings the byte count; both end in Draw, which limits the
 * rate, and Done blanks what was drawn.
 */
#include "app/backup_progress.h"

#include <unistd.h>

#include <utility>

#include "ops/backup_log.h"
#include "ops/whole_tree_figures.h"

namespace gp {
namespace {

// One short of 80 columns, so that the line does not wrap and "\r" gets back to its start.
constexpr std::size_t kLineWidth = 79;

}  // namespace

BackupProgress::BackupProgress(std::FILE* to, std::function<bool()> stop)
    : to_(to),
      stop_(std::move(stop)),
      shown_(isatty(fileno(to)) != 0),
      start_(std::chrono::steady_clock::now()) {}

void BackupProgress::Starting(std::string_view path, std::uint64_t, const WholeTreeCounts& counts) {
  if (!shown_) return;
  // Kept even when Draw returns early, so the next Moving shows the right file.
  path_ = EscapedName(path);
  Draw(counts, 0);
}

void BackupProgress::Moving(std::uint64_t fileBytes, const WholeTreeCounts& counts) {
  if (shown_) Draw(counts, fileBytes);
}

void BackupProgress::Draw(const WholeTreeCounts& counts, std::uint64_t fileBytes) {
  const auto now = std::chrono::steady_clock::now();
  // drew_ lets the first line through at once.
  if (drew_ && now - drawn_ < kWholeTreeDrawEvery) return;
  drawn_ = now;
  drew_ = true;
  const auto elapsed = now - start_;
  std::string line = FilesFigure(counts) + "  " + BytesFigure(counts, fileBytes);
  for (const std::string& more :
       {RateFigure(counts, fileBytes, elapsed), TimeLeftFigure(counts, fileBytes, elapsed)}) {
    if (!more.empty()) line += "  " + more;
  }
  line += "  " + path_;
  // Cut by bytes and padded, so that the line covers the one before.
  if (line.size() > kLineWidth) line.resize(kLineWidth);
  // A character cut short goes whole.
  std::size_t lead = line.size();
  while (lead > 0 && (static_cast<unsigned char>(line[lead - 1]) & 0xC0u) == 0x80u) --lead;
  // A lead byte tells its character's length. If the cut leaves E2 82, E2 needs 3 bytes and only 2
  // are there, so both go.
  if (lead > 0 && static_cast<unsigned char>(line[lead - 1]) >= 0xC0u) {
    const auto first = static_cast<unsigned char>(line[lead - 1]);
    const std::size_t need = first >= 0xF0u ? 4 : first >= 0xE0u ? 3 : 2;
    if (line.size() - (lead - 1) < need) line.resize(lead - 1);
  }
  line.resize(kLineWidth, ' ');
  std::fprintf(to_, "\r%s", line.c_str());
  std::fflush(to_);
}

void BackupProgress::Done() {
  if (!shown_ || !drew_) return;
  std::fprintf(to_, "\r%s\r", std::string(kLineWidth, ' ').c_str());
  std::fflush(to_);
}

}  // namespace gp
