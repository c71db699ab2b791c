#pragma once
// System calls counted from a full `strace -f` log (strace -c leaves some
// calls out on newer kernels: setxattrat, getxattrat). A traced program
// marks the stretch to count by writing a marker to descriptor -1, which
// fails at once and shows in the log with the marker's text.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gp_bench {

inline constexpr const char* kCountBegin = "gp-count-begin";
inline constexpr const char* kCountEnd = "gp-count-end";

inline void CountMark(const char* marker) {
  const ssize_t told = write(-1, marker, std::strlen(marker));
  static_cast<void>(told);
}

struct CallCounts {
  long total = 0;
  std::map<std::string, long> byName;
};

// The calls of the log between the markers, or of the whole log where it
// has none. A call the log splits ("<unfinished ...>", then "<... resumed>")
// counts once; signals and exits are no calls.
inline std::optional<CallCounts> CountLog(const std::string& path) {
  std::ifstream log(path);
  if (!log) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  std::size_t from = 0, to = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(kCountBegin) != std::string::npos) from = i + 1;
    if (lines[i].find(kCountEnd) != std::string::npos) to = i;
  }
  CallCounts counts;
  for (std::size_t i = from; i < to; ++i) {
    const std::string& line = lines[i];
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    // strace pads the process number to a width: a short one is followed
    // by more than one blank.
    const std::size_t call = line.find_first_not_of(' ', blank);
    if (call == std::string::npos) continue;
    const std::string rest = line.substr(call);
    if (rest.rfind("<...", 0) == 0 || rest.rfind("+++", 0) == 0 || rest.rfind("---", 0) == 0) continue;
    const std::size_t open = rest.find('(');
    if (open == std::string::npos || open == 0) continue;
    ++counts.total;
    ++counts.byName[rest.substr(0, open)];
  }
  return counts;
}

// Runs command under strace -f into a log beside `logPath` and counts it;
// none where strace is missing or the run failed.
inline std::optional<CallCounts> Traced(const std::string& command, const std::string& logPath) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) return std::nullopt;
  const std::string traced = "strace -f -qq -o '" + logPath + "' " + command;
  if (std::system(traced.c_str()) != 0) return std::nullopt;
  return CountLog(logPath);
}

// "12.3 calls a file: 4.0 newfstatat, 2.0 openat, ...", the calls that come
// at least once in ten files.
inline void PrintPerFile(const char* label, const CallCounts& counts, long files) {
  std::printf("                %s: %.1f calls a file:", label,
              static_cast<double>(counts.total) / static_cast<double>(files));
  std::vector<std::pair<long, std::string>> order;
  for (const auto& [name, n] : counts.byName) order.emplace_back(n, name);
  std::sort(order.rbegin(), order.rend());
  for (const auto& [n, name] : order) {
    const double each = static_cast<double>(n) / static_cast<double>(files);
    if (each >= 0.1) std::printf(" %.1f %s", each, name.c_str());
  }
  std::printf("\n");
}

}  // namespace gp_bench
