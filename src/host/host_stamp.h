#pragma once
// A file's times as the file services hand them on, from one look at it.

#include <sys/stat.h>

#include <cstdint>

#include "dos/dos_time.h"
#include "dos/dos_types.h"

namespace gp {

inline FileStamp StampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.dos = PackDosTime(st.st_mtim.tv_sec);
  stamp.hostSec = st.st_mtim.tv_sec;
  stamp.hostNsec = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
  stamp.accessSec = st.st_atim.tv_sec;
  stamp.accessNsec = static_cast<std::int32_t>(st.st_atim.tv_nsec);
  stamp.changeSec = st.st_ctim.tv_sec;
  stamp.changeNsec = static_cast<std::int32_t>(st.st_ctim.tv_nsec);
  return stamp;
}

// The access and modification times a file is given for `stamp`, as cp
// gives both: some user-space file systems drop the modification time as
// well when the access time is left out. A stamp without host precision
// gives the DOS time, to the second; false where that is no time.
inline bool TimesOf(const FileStamp& stamp, timespec (&times)[2]) {
  if (stamp.hostNsec >= 0 && stamp.hostNsec < 1000000000) {
    times[1].tv_sec = static_cast<time_t>(stamp.hostSec);
    times[1].tv_nsec = stamp.hostNsec;
  } else {
    std::int64_t seconds = 0;
    if (!UnpackDosTime(stamp.dos, seconds)) return false;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
  }
  times[0] = times[1];
  if (stamp.accessNsec >= 0 && stamp.accessNsec < 1000000000) {
    times[0].tv_sec = static_cast<time_t>(stamp.accessSec);
    times[0].tv_nsec = stamp.accessNsec;
  }
  return true;
}

}  // namespace gp
