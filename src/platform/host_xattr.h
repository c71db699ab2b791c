#pragma once
// Extended attributes of host files, by path (following symbolic links: the
// callers have already checked where a link leads) or by open descriptor.

#include <optional>
#include <string>

namespace gp {

// The value, or nullopt when absent, unreadable or not supported (errno tells).
std::optional<std::string> GetXattr(const std::string& path, const char* name);
std::optional<std::string> GetXattr(int fd, const char* name);
// The value for the entry `entry` of the directory open as dirFd, whose path
// is dir: looked up relative to the descriptor where the kernel can, else by
// the whole path. A symbolic link is followed only when follow is set.
std::optional<std::string> GetXattrAt(int dirFd, const std::string& dir, const std::string& entry, bool follow,
                                      const char* name);
// Sets or removes the attribute of the entry `entry` of the directory open as
// dirFd, in the same way; false with errno on failure. Removing an absent
// attribute succeeds.
bool SetXattrAt(int dirFd, const std::string& dir, const std::string& entry, bool follow, const char* name,
                const std::string& value);
bool RemoveXattrAt(int dirFd, const std::string& dir, const std::string& entry, bool follow, const char* name);
// Sets or removes; false with errno on failure. Removing an absent attribute
// succeeds.
bool SetXattr(const std::string& path, const char* name, const std::string& value);
bool SetXattr(int fd, const char* name, const std::string& value);
bool RemoveXattr(const std::string& path, const char* name);
bool RemoveXattr(int fd, const char* name);

}  // namespace gp
