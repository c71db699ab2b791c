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

}  // namespace gp
