#include "menu/space_figures.h"

#include "ui/number_text.h"

namespace gp {

namespace {

constexpr std::uint64_t kFullUpTo = 999'999'999'999;    // 15 columns with its commas
constexpr std::uint64_t kBesideUnitUpTo = 999'999'999;  // 11 columns, then " KiB"
constexpr const char* kUnits[] = {" KiB", " MiB", " GiB", " TiB", " PiB"};

}  // namespace

std::string SpaceFigureText(std::optional<std::uint64_t> bytes, Rounding rounding) {
  const std::size_t width = kSpaceFigureWidth;
  if (!bytes) return RightAligned("unknown", width);
  if (*bytes <= kFullUpTo) return RightAligned(GroupedDigits(*bytes), width);
  std::uint64_t unit = 1;
  for (const char* name : kUnits) {
    unit *= 1024;
    std::uint64_t count = *bytes / unit;
    if (rounding == Rounding::Up && *bytes % unit != 0) ++count;
    // 2^64 bytes are 16,384 PiB: the last unit always fits.
    if (count <= kBesideUnitUpTo) return RightAligned(GroupedDigits(count) + name, width);
  }
  return RightAligned("unknown", width);  // not reached
}

}  // namespace gp
