#pragma once
// The figures of the space report as text for the 15 columns between a label
// and "Bytes". Pure, shared by the report and its tests.

#include <cstdint>
#include <optional>
#include <string>

namespace gp {

inline constexpr int kSpaceFigureWidth = 15;

// Free space is rounded down, so that it is never overstated; total and
// used space up, so that they are never understated.
enum class Rounding { Down, Up };

// Right-aligned in 15 columns: the bytes with a comma every three digits
// while they fit (up to 999,999,999,999); beyond, the count of the smallest
// binary unit whose figure fits beside its name ("976,562,500 KiB"); and
// "unknown" for a file system with no fixed size (nothing given).
std::string SpaceFigureText(std::optional<std::uint64_t> bytes, Rounding rounding);

}  // namespace gp
