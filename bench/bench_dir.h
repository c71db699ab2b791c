#pragma once
// A fresh directory under the system temp dir for a benchmark's fixtures.

#include <stdlib.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/host_attributes.h"

namespace gp_bench {

// "<temp>/gp-<name>-XXXXXX", made; the program ends if it cannot be.
inline std::string MakeBenchDir(const char* name) {
  std::string dir =
      (std::filesystem::temp_directory_path() / (std::string("gp-") + name + "-XXXXXX")).string();
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return dir;
}

// The median: a run that met the writeback of some other program on the
// machine weighs no more than one that had the disk to itself.
inline double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Two contenders run back to back `pairs` times, which one first
// alternating, so that whatever else the machine does weighs on both
// alike. Each run returns its seconds; the figures are medians.
struct PairedRuns {
  double ours = 0;
  double theirs = 0;
  double ratio = 0;  // of the pairs' ratios, ours / theirs
};

inline PairedRuns AlternatingPairs(int pairs, const std::function<double()>& ours,
                                   const std::function<double()>& theirs) {
  std::vector<double> a, b, ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    double x = 0;
    double y = 0;
    if (pair % 2 == 0) {
      x = ours();
      y = theirs();
    } else {
      y = theirs();
      x = ours();
    }
    a.push_back(x);
    b.push_back(y);
    ratios.push_back(x / y);
  }
  return {MedianOf(a), MedianOf(b), MedianOf(ratios)};
}

// A ratio beside its goal: "1.23 (goal <= 1.05, missed)".
inline std::string AgainstGoal(double ratio, double goal) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (goal <= %.2f%s)", ratio, goal,
                ratio <= goal ? "" : ", missed");
  return text;
}

// A file of `size` bytes that differ from file to file (by `seed`) and
// from megabyte to megabyte, so that no copy can pass for another.
inline void WriteFile(const std::filesystem::path& path, std::uint64_t size, unsigned seed) {
  std::vector<char> block(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 20)));
  std::uint32_t x = 2463534242u ^ seed;
  for (char& ch : block) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    ch = static_cast<char>(x);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::uint64_t done = 0; done < size;) {
    const std::uint64_t n = std::min<std::uint64_t>(block.size(), size - done);
    block[0] = static_cast<char>(done >> 20);  // no two blocks alike
    out.write(block.data(), static_cast<std::streamsize>(n));
    done += n;
  }
}

// An empty directory at `dir`, whatever was there.
inline void Empty(const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
}

// Every file of `dir` changed again, as before a back-up: no stored
// attributes and no change record, so each reads with its archive bit set.
inline void MarkChanged(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    removexattr(entry.path().c_str(), gp::kDosAttribXattr);
    removexattr(entry.path().c_str(), gp::kChangeRecordXattr);
  }
}

}  // namespace gp_bench
