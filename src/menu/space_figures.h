#pragma once
// The figures of the space report as text: each figure for the 14 columns
// between a label's colon (and the blank after it) and the unit, and the
// unit that goes with it. Pure, shared by the report and its tests.

#include <cstdint>
#include <optional>
#include <string>

namespace gp {

// The figure's columns, the last one the units digit; the unit's columns
// after it ("Bytes" and its stand-ins), two blanks away.
inline constexpr int kSpaceFigureWidth = 14;
inline constexpr int kSpaceUnitWidth = 5;

// Free space is rounded down, so that it is never overstated; total and
// used space up, so that they are never understated.
enum class Rounding { Down, Up };

struct SpaceFigure {
  std::string figure;  // right-aligned in kSpaceFigureWidth columns
  std::string unit;    // left-aligned in kSpaceUnitWidth columns
};

// The bytes with a comma every three digits while they fit the 14 columns
// (up to 99,999,999,999), with the unit "Bytes"; beyond, the count in the
// smallest binary unit that fits ("976,562,500" and "KiB"), which every
// size up to 2^64 has; and "unknown", with no unit, for a file system with
// no fixed size (nothing given).
SpaceFigure SpaceFigureOf(std::optional<std::uint64_t> bytes, Rounding rounding);

}  // namespace gp
