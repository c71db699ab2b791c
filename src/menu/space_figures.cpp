/*
 * Turns a byte count into a padded figure and its unit, trying plain bytes first and then ever
 * larger binary units until the count fits.
 */
#include "menu/space_figures.h"

#include "ui/number_text.h"

namespace gp {

namespace {

constexpr std::uint64_t kFullUpTo = 99'999'999'999;  // 14 columns with its commas
constexpr const char* kUnits[] = {"KiB", "MiB", "GiB"};

std::string UnitText(const char* name) {
  std::string text(name);
  text.resize(kSpaceUnitWidth, ' ');
  return text;
}

}  // namespace

SpaceFigure SpaceFigureOf(std::optional<std::uint64_t> bytes, Rounding rounding) {
  const std::size_t width = kSpaceFigureWidth;
  if (!bytes) return {RightAligned("unknown", width), UnitText("")};
  if (*bytes <= kFullUpTo) return {RightAligned(GroupedDigits(*bytes), width), UnitText("Bytes")};
  std::uint64_t unit = 1;
  for (const char* name : kUnits) {
    unit *= 1024;
    std::uint64_t count = *bytes / unit;
    // Rounds before the fit test, so a count pushed past the limit moves on to the next unit.
    // 100,000,000,001 bytes leave a remainder over 97,656,250 KiB and read 97,656,251 when rounded
    // up.
    if (rounding == Rounding::Up && *bytes % unit != 0) ++count;
    // 2^64 bytes are 2^34 GiB, 11 digits: the GiB always fit.
    if (count <= kFullUpTo) return {RightAligned(GroupedDigits(count), width), UnitText(name)};
  }
  return {RightAligned("unknown", width), UnitText("")};  // not reached
}

}  // namespace gp
