#pragma once
// Counters in a field of fixed width: the number itself while it fits, else
// the short form of the directory screen's counts (10K, 100K, 2M), so that a
// row's layout holds whatever the count.

#include <cstdint>
#include <string>

namespace gp {

// Right-aligned in exactly `width` columns (at least 2); a negative count
// reads as 0.
std::string CounterText(std::int64_t count, int width);

}  // namespace gp
