/*
 * Turns the counts of a running back-up into short display texts and keeps nothing between calls.
 * The bytes of the file under way are added to those already done, so the figures move on within a
 * large file. Rate and time left are averages over the whole elapsed time, not over the last
 * moments.
 */
#include "ops/whole_tree_figures.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "ui/number_text.h"

namespace gp {
namespace {

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// fileBytes must belong to a file not yet in DoneBytes, or it counts twice.
std::uint64_t BytesSoFar(const WholeTreeCounts& counts, std::uint64_t fileBytes) {
  return counts.DoneBytes + fileBytes;
}

}  // namespace

std::string ByteAmount(std::uint64_t bytes) {
  static constexpr std::array<const char*, 6> kUnits = {"KB", "MB", "GB", "TB", "PB", "EB"};
  if (bytes < 1000) return std::to_string(bytes) + " B";
  double value = static_cast<double>(bytes) / 1000.0;
  std::size_t unit = 0;
  // From 999.5 on, no decimals would print 1000, so the next unit takes over: 999,600 bytes become
  // 1.00 MB.
  while (value >= 999.5 && unit + 1 < kUnits.size()) {
    value /= 1000.0;
    ++unit;
  }
  char text[24];
  // The limits lie where rounding would add a digit: 9.996 prints as 10.0, not 10.00.
  const char* format = value < 9.995 ? "%.2f %s" : value < 99.95 ? "%.1f %s" : "%.0f %s";
  std::snprintf(text, sizeof text, format, value, kUnits[unit]);
  return text;
}

std::string FilesFigure(const WholeTreeCounts& counts) {
  return GroupedDigits(counts.Done) + " of " + GroupedDigits(counts.Files) + " files";
}

std::string BytesFigure(const WholeTreeCounts& counts, std::uint64_t fileBytes) {
  return ByteAmount(BytesSoFar(counts, fileBytes)) + " of " + ByteAmount(counts.Bytes);
}

std::string RateFigure(const WholeTreeCounts& counts, std::uint64_t fileBytes,
                       std::chrono::steady_clock::duration elapsed) {
  const double seconds = Seconds(elapsed);
  if (seconds < 0.2) return {};
  const auto rate =
      static_cast<std::uint64_t>(static_cast<double>(BytesSoFar(counts, fileBytes)) / seconds);
  return ByteAmount(rate) + "/s";
}

std::string TimeLeftFigure(const WholeTreeCounts& counts, std::uint64_t fileBytes,
                           std::chrono::steady_clock::duration elapsed) {
  const double seconds = Seconds(elapsed);
  const std::uint64_t done = BytesSoFar(counts, fileBytes);
  if (seconds < 0.2 || done == 0) return {};
  // Unsigned, so more bytes done than planned must give 0 here instead of wrapping round.
  const std::uint64_t rest = counts.Bytes > done ? counts.Bytes - done : 0;
  // With 10 MB done in 4 seconds and 30 MB to go, this gives 12 seconds.
  const auto left = static_cast<std::uint64_t>(
      std::llround(static_cast<double>(rest) * seconds / static_cast<double>(done)));
  char text[32];
  if (left >= 3600) {
    std::snprintf(
        text, sizeof text, "%llu:%02llu:%02llu left", static_cast<unsigned long long>(left / 3600),
        static_cast<unsigned long long>(left / 60 % 60), static_cast<unsigned long long>(left % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu left", static_cast<unsigned long long>(left / 60),
                  static_cast<unsigned long long>(left % 60));
  }
  return text;
}

}  // namespace gp
