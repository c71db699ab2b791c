#pragma once
// Extended attributes of host files, by path (following symbolic links: the
// callers have already checked where a link leads) or by open descriptor.

#include <optional>
#include <string>

namespace gp {

// The value, or nullopt when absent, unreadable or not supported (errno tells).
std::optional<std::string> GetXattr(const std::string& path, const char* name);
std::optional<std::string> GetXattr(int fd, const char* name);
// Sets or removes; false with errno on failure. Removing an absent attribute
// succeeds.
bool SetXattr(const std::string& path, const char* name, const std::string& value);
bool SetXattr(int fd, const char* name, const std::string& value);
bool RemoveXattr(const std::string& path, const char* name);
bool RemoveXattr(int fd, const char* name);

}  // namespace gp
