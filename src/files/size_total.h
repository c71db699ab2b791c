#pragma once
// Byte totals of a file list. Every size is at most INT64_MAX, but two such
// sizes (sparse files of 8 EiB) already pass it: a total stops at the
// largest value instead of wrapping round to a negative one.

#include <cstdint>
#include <limits>

namespace gp {

inline constexpr std::int64_t kMaxSizeTotal = std::numeric_limits<std::int64_t>::max();

// total + size for a size of 0 or more, at most kMaxSizeTotal.
constexpr std::int64_t AddToSizeTotal(std::int64_t total, std::int64_t size) {
  return total > kMaxSizeTotal - size ? kMaxSizeTotal : total + size;
}

}  // namespace gp
