#pragma once
// The figures of a running whole-tree back-up, as the screen and the
// command line show them: files and bytes done of the total, the rate and
// the time left, and how often they are drawn.

#include <chrono>
#include <cstdint>
#include <string>

#include "ops/whole_tree_run.h"

namespace gp {

// At most this often: ten times a second.
inline constexpr std::chrono::milliseconds kWholeTreeDrawEvery{100};

// "1,234 of 10,000 files" and "12.3 MB of 40.9 MB"; fileBytes: of the file
// under way.
std::string FilesFigure(const WholeTreeCounts& counts);
std::string BytesFigure(const WholeTreeCounts& counts, std::uint64_t fileBytes);
// "25.1 MB/s" and "0:12 left" ("" until a rate can be told).
std::string RateFigure(const WholeTreeCounts& counts, std::uint64_t fileBytes,
                       std::chrono::steady_clock::duration elapsed);
std::string TimeLeftFigure(const WholeTreeCounts& counts, std::uint64_t fileBytes,
                           std::chrono::steady_clock::duration elapsed);
// Bytes in the decimal unit that keeps three figures: "812 B", "4.10 KB",
// "12.3 MB", "1.02 GB".
std::string ByteAmount(std::uint64_t bytes);

}  // namespace gp
