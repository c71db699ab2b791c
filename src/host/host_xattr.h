#pragma once
// Extended attributes of host files, by path (following symbolic links: the
// callers have already checked where a link leads) or by open descriptor.

#include <optional>
#include <string>

#include "host/host_errors.h"

namespace gp {

// An extended attribute as read: its value, or why there is none (ENODATA:
// the entry has no such attribute; ENOTSUP or EOPNOTSUPP: its file system
// keeps none; anything else: it could not be read).
struct [[nodiscard]] XattrValue {
  std::optional<std::string> value;
  SysError error;  // Ok exactly where value holds one
};

XattrValue GetXattr(const std::string& path, const char* name);
XattrValue GetXattr(int fd, const char* name);
// The value for the entry `entry` of the directory open as dirFd, whose path
// is dir: looked up relative to the descriptor where the kernel can, else by
// the whole path. A symbolic link is followed only when follow is set.
XattrValue GetXattrAt(int dirFd, const std::string& dir, const std::string& entry, bool follow,
                      const char* name);
// Sets or removes the attribute of the entry `entry` of the directory open as
// dirFd, in the same way. Removing an absent attribute succeeds.
SysError SetXattrAt(int dirFd, const std::string& dir, const std::string& entry, bool follow,
                    const char* name, const std::string& value);
SysError RemoveXattrAt(int dirFd, const std::string& dir, const std::string& entry, bool follow,
                       const char* name);
// Sets or removes. Removing an absent attribute succeeds.
SysError SetXattr(const std::string& path, const char* name, const std::string& value);
SysError SetXattr(int fd, const char* name, const std::string& value);
SysError RemoveXattr(const std::string& path, const char* name);
SysError RemoveXattr(int fd, const char* name);

}  // namespace gp
