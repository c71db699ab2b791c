/*
 * Converts between host seconds and the packed 32-bit DOS stamp by way of local calendar fields.
 * PackDosTime breaks the seconds down with localtime_r and leaves clamping and bit packing to
 * PackDosFields. UnpackDosTime checks the fields itself before calling mktime, which would
 * otherwise normalise a bad date into a different valid one.
 */
#include "dos/dos_time.h"

#include <ctime>

namespace gp {

PackedTime PackDosFields(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return kDosEpoch;
  if (year > 2107) return PackDosFields(2107, 12, 31, 23, 59, 58);
  // 2024-03-15 gives 44 << 9 | 3 << 5 | 15 = 0x586F. Only the year is range-checked here; a larger
  // month or day would spill into its neighbour's bits.
  std::uint32_t date = static_cast<std::uint32_t>((year - 1980) << 9 | month << 5 | day);
  std::uint32_t time = static_cast<std::uint32_t>(hour << 11 | minute << 5 | second / 2);
  return date << 16 | time;
}

PackedTime PackDosTime(std::int64_t hostSeconds) {
  std::time_t t = static_cast<std::time_t>(hostSeconds);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return kDosEpoch;
  // A leap second of 60 would pack as 30, which UnpackDosTime reads back as 60 and refuses.
  return PackDosFields(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                       tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

bool UnpackDosTime(PackedTime packed, std::int64_t& hostSeconds) {
  int year = static_cast<int>(packed >> 25) + 1980;
  int month = static_cast<int>(packed >> 21 & 0x0F);
  int day = static_cast<int>(packed >> 16 & 0x1F);
  int hour = static_cast<int>(packed >> 11 & 0x1F);
  int minute = static_cast<int>(packed >> 5 & 0x3F);
  int second = static_cast<int>(packed & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) return false;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Lets mktime work out from the time zone whether daylight saving applied on that date.
  tm.tm_isdst = -1;
  std::time_t t = mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;  // no packed time is before 1980
  hostSeconds = static_cast<std::int64_t>(t);
  return true;
}

}  // namespace gp
