#pragma once
// Packed DOS date and time from and to host time, in local time (the TZ of
// the process). Seconds are rounded down to even; times before 1 January
// 1980 00:00:00 pack as that moment, times after 2107 as its last second.

#include <cstdint>

#include "dos/dos_types.h"

namespace gp {

inline constexpr PackedTime kDosEpoch = (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00

PackedTime PackDosFields(int year, int month, int day, int hour, int minute, int second);
PackedTime PackDosTime(std::int64_t hostSeconds);
// Host seconds of a packed value; false when its fields are not a date and
// time (month 0, day 32, hour 25, ...).
bool UnpackDosTime(PackedTime packed, std::int64_t& hostSeconds);

}  // namespace gp
