#include "menu/counter_text.h"

#include <iterator>

#include "files/file_row_cells.h"

namespace gp {

std::string CounterText(std::int64_t count, int width) {
  if (count < 0) count = 0;
  const std::size_t room = static_cast<std::size_t>(width);
  std::string text = std::to_string(count);
  // Thousands below a million, millions below a thousand million, ...: cut
  // down, never rounded up past the count.
  static constexpr char kUnits[] = {'K', 'M', 'G', 'T', 'P', 'E'};
  std::int64_t scaled = count;
  for (char unit : kUnits) {
    if (text.size() <= room) break;
    scaled /= 1000;
    if (scaled >= 1000 && unit != kUnits[std::size(kUnits) - 1]) continue;
    text = std::to_string(scaled) + unit;
  }
  return RightAligned(text, room);
}

}  // namespace gp
