/*
 * Reads, writes and removes extended attributes by path or open descriptor; both readers share one
 * routine that retries with a larger buffer.
 */
#include "platform/host_xattr.h"

#include <sys/xattr.h>

#include <cerrno>
#include <vector>

namespace gp {
namespace {

// Reads with a small buffer first; the values we meet are a few dozen bytes.
template <typename Get>
std::optional<std::string> ReadValue(Get get) {
  char small[256];
  ssize_t n = get(small, sizeof small);
  if (n >= 0) return std::string(small, static_cast<std::size_t>(n));
  // The value can grow between the size query and the read, so another ERANGE asks for the size
  // again.
  while (errno == ERANGE) {
    ssize_t size = get(nullptr, 0);
    if (size < 0) return std::nullopt;
    // A 300-byte value gets 301 bytes; the spare one keeps the length above zero, at which the
    // call would only report the size.
    std::vector<char> big(static_cast<std::size_t>(size) + 1);
    n = get(big.data(), big.size());
    if (n >= 0) return std::string(big.data(), static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> GetXattr(const std::string& path, const char* name) {
  return ReadValue([&](char* b, std::size_t s) { return getxattr(path.c_str(), name, b, s); });
}

std::optional<std::string> GetXattr(int fd, const char* name) {
  return ReadValue([&](char* b, std::size_t s) { return fgetxattr(fd, name, b, s); });
}

bool SetXattr(const std::string& path, const char* name, const std::string& value) {
  // Flags of 0 create the attribute or replace its value.
  return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

bool SetXattr(int fd, const char* name, const std::string& value) {
  return fsetxattr(fd, name, value.data(), value.size(), 0) == 0;
}

bool RemoveXattr(const std::string& path, const char* name) {
  // An attribute that was already absent counts as removed.
  return removexattr(path.c_str(), name) == 0 || errno == ENODATA;
}

bool RemoveXattr(int fd, const char* name) {
  return fremovexattr(fd, name) == 0 || errno == ENODATA;
}

}  // namespace gp
