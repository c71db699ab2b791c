/*
 * Turns counts into text for fixed fields: digits grouped, padded on the left, or shortened with a
 * unit letter.
 */
#include "ui/number_text.h"

#include <iterator>

namespace gp {

std::string GroupedDigits(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

std::string RightAligned(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string ShortCount(std::int64_t count, std::size_t width) {
  if (count < 0) count = 0;
  std::string text = std::to_string(count);
  static constexpr char kUnits[] = {'K', 'M', 'G', 'T', 'P', 'E'};
  std::int64_t scaled = count;
  for (char unit : kUnits) {
    if (text.size() <= width) break;
    scaled /= 1000;
    // Four digits or more go on to the next unit: 1234567 in 4 columns passes over 1234K and
    // becomes 1M. E has no successor, so it takes what is left.
    if (scaled >= 1000 && unit != kUnits[std::size(kUnits) - 1]) continue;
    text = std::to_string(scaled) + unit;
  }
  return RightAligned(text, width);
}

}  // namespace gp
