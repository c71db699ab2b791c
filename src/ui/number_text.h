#pragma once
// Numbers as the screens write them: digits grouped by commas, counts cut to
// a short form that fits a fixed field, text right-aligned in a field. Every
// screen takes its figures from here, so that one count reads the same on
// each of them.

#include <cstdint>
#include <string>
#include <string_view>

namespace gp {

// The digits of value with a comma every three: 1,234,567.
std::string GroupedDigits(std::uint64_t value);

// text with blanks before it to `width` columns; text as it is where it is
// that wide already.
std::string RightAligned(std::string_view text, std::size_t width);

// A count right-aligned in exactly `width` columns (at least 2): the number
// itself while it fits, else cut down (never rounded up past the count) to
// thousands, millions, ... with K, M, G, T, P, E: 10K, 100K, 2M. A negative
// count reads as 0.
std::string ShortCount(std::int64_t count, std::size_t width);

}  // namespace gp
