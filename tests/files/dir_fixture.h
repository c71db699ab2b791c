#pragma once
// Files on a temporary drive with a chosen size, modification time and DOS
// attributes, for the loader and screen tests.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/temp_drive.h"

namespace gp::test {

// Seconds since the epoch of a UTC date and time (tests run with TZ=UTC, so
// this is also the local time the packed DOS stamp is made from).
inline std::time_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return timegm(&tm);
}

// A file of `size` bytes (sparse beyond its content), dated `when`; with
// `dosattrib` its user.DOSATTRIB as another program would have left it
// ("0x0": archive clear, "0x22": hidden and archive, ...).
inline void MakeFile(const TempDrive& d, std::string_view rel, std::time_t when,
                     std::string_view dosattrib = {}, long long size = 10) {
  d.WriteFile(rel, "x");
  if (size != 1 && truncate(d.HostPath(rel).c_str(), size) != 0)
    throw std::runtime_error("truncate failed");
  if (!dosattrib.empty()) d.SetXattr(rel, "user.DOSATTRIB", dosattrib);
  d.SetMtime(rel, when);
}

}  // namespace gp::test
