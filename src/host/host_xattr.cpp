#include "host/host_xattr.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "host/host_entries.h"

namespace gp {
namespace {

// Reads with a small buffer first; the values we meet are a few dozen bytes.
template <typename Get>
XattrValue ReadValue(Get get) {
  char small[256];
  ssize_t n = get(small, sizeof small);
  if (n >= 0) return XattrValue{std::string(small, static_cast<std::size_t>(n)), {}};
  SysError why = LastError();
  while (why.code == ERANGE) {
    ssize_t size = get(nullptr, 0);
    if (size < 0) return XattrValue{std::nullopt, LastError()};
    std::vector<char> big(static_cast<std::size_t>(size) + 1);
    n = get(big.data(), big.size());
    if (n >= 0) return XattrValue{std::string(big.data(), static_cast<std::size_t>(n)), {}};
    why = LastError();
  }
  return XattrValue{std::nullopt, why};
}

// getxattrat (Linux 6.13): the name is looked up from the directory's
// descriptor, not walked from the root component by component. Its number
// is the same on every architecture that shares the common system call
// table; elsewhere, or on an older kernel (ENOSYS), the whole path is used.
// setxattrat and removexattrat came with it.
#if defined(__NR_getxattrat) && defined(__NR_setxattrat) && defined(__NR_removexattrat)
constexpr long kGetXattrAt = __NR_getxattrat;
constexpr long kSetXattrAt = __NR_setxattrat;
constexpr long kRemoveXattrAt = __NR_removexattrat;
#elif defined(__linux__) &&                                                                       \
    (defined(__x86_64__) || defined(__aarch64__) || defined(__riscv) || defined(__loongarch64) || \
     defined(__i386__) || defined(__arm__) || defined(__powerpc__) || defined(__s390x__))
constexpr long kGetXattrAt = 464;
constexpr long kSetXattrAt = 463;
constexpr long kRemoveXattrAt = 466;
#else
constexpr long kGetXattrAt = -1;
constexpr long kSetXattrAt = -1;
constexpr long kRemoveXattrAt = -1;
#endif

struct XattrArgs {
  std::uint64_t value;
  std::uint32_t size;
  std::uint32_t flags;
};

// 0: not tried yet, 1: works, 2: not there (the fallback is used).
std::atomic<int> g_getXattrAt{kGetXattrAt < 0 ? 2 : 0};
std::atomic<int> g_changeXattrAt{kSetXattrAt < 0 ? 2 : 0};

ssize_t GetAt(int dirFd, const char* entry, int flags, const char* name, char* buffer,
              std::size_t size) {
  XattrArgs args{reinterpret_cast<std::uintptr_t>(buffer), static_cast<std::uint32_t>(size), 0};
  return static_cast<ssize_t>(syscall(kGetXattrAt, dirFd, entry, flags, name, &args, sizeof args));
}

// A sandbox may refuse a system call it does not know with EPERM rather
// than ENOSYS, so the call is tried once on the directory itself, for a
// name nobody sets: only "no such attribute" (or none on that file system,
// or a directory this process may not read) shows that it works.
bool HaveGetXattrAt(int dirFd) {
  int known = g_getXattrAt.load(std::memory_order_relaxed);
  if (known != 0) return known == 1;
  char b[1];
  bool works = GetAt(dirFd, "", AT_EMPTY_PATH, "user.gleamypolish.probe", b, sizeof b) < 0 &&
               (errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EACCES);
  g_getXattrAt.store(works ? 1 : 2, std::memory_order_relaxed);
  return works;
}

// As for reading: a removal of a name nobody sets, on the directory itself
// (a read-only one, or one this process may not write, answers as well).
// The two calls that change attributes came together, so one try serves both.
bool HaveChangeXattrAt(int dirFd) {
  int known = g_changeXattrAt.load(std::memory_order_relaxed);
  if (known != 0) return known == 1;
  bool works = syscall(kRemoveXattrAt, dirFd, "", AT_EMPTY_PATH, "user.gleamypolish.probe") < 0 &&
               (errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EROFS ||
                errno == EACCES);
  g_changeXattrAt.store(works ? 1 : 2, std::memory_order_relaxed);
  return works;
}

// rc: what a removal just made returned, with errno as it left it. An
// attribute that is not there is as removed as it can be.
SysError Removed(long rc) {
  if (rc == 0) return {};
  const SysError why = LastError();
  return why.code == ENODATA ? SysError{} : why;
}

// A call refused as unknown after the try worked (a sandbox changed its
// mind) sends this and every later call of its kind the long way.
bool Unknown(int e, std::atomic<int>& known) {
  if (e != ENOSYS) return false;
  known.store(2, std::memory_order_relaxed);
  return true;
}

}  // namespace

SysError SetXattrAt(int dirFd, const std::string& dir, const std::string& entry, bool follow,
                    const char* name, const std::string& value) {
  if (HaveChangeXattrAt(dirFd)) {
    XattrArgs args{reinterpret_cast<std::uintptr_t>(value.data()),
                   static_cast<std::uint32_t>(value.size()), 0};
    const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    if (syscall(kSetXattrAt, dirFd, entry.c_str(), flags, name, &args, sizeof args) == 0) return {};
    const SysError why = LastError();
    if (!Unknown(why.code, g_changeXattrAt)) return why;
  }
  const std::string path = HostJoin(dir, entry);
  if ((follow ? setxattr(path.c_str(), name, value.data(), value.size(), 0)
              : lsetxattr(path.c_str(), name, value.data(), value.size(), 0)) == 0) {
    return {};
  }
  return LastError();
}

SysError RemoveXattrAt(int dirFd, const std::string& dir, const std::string& entry, bool follow,
                       const char* name) {
  if (HaveChangeXattrAt(dirFd)) {
    const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    const SysError why = Removed(syscall(kRemoveXattrAt, dirFd, entry.c_str(), flags, name));
    if (why.Ok() || !Unknown(why.code, g_changeXattrAt)) return why;
  }
  const std::string path = HostJoin(dir, entry);
  return Removed(follow ? removexattr(path.c_str(), name) : lremovexattr(path.c_str(), name));
}

XattrValue GetXattrAt(int dirFd, const std::string& dir, const std::string& entry, bool follow,
                      const char* name) {
  if (HaveGetXattrAt(dirFd)) {
    const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    XattrValue read = ReadValue(
        [&](char* b, std::size_t s) { return GetAt(dirFd, entry.c_str(), flags, name, b, s); });
    if (read.error.Ok() || !Unknown(read.error.code, g_getXattrAt)) return read;
  }
  const std::string path = HostJoin(dir, entry);
  return ReadValue([&](char* b, std::size_t s) {
    return follow ? getxattr(path.c_str(), name, b, s) : lgetxattr(path.c_str(), name, b, s);
  });
}

XattrValue GetXattr(const std::string& path, const char* name) {
  return ReadValue([&](char* b, std::size_t s) { return getxattr(path.c_str(), name, b, s); });
}

XattrValue GetXattr(int fd, const char* name) {
  return ReadValue([&](char* b, std::size_t s) { return fgetxattr(fd, name, b, s); });
}

SysError SetXattr(const std::string& path, const char* name, const std::string& value) {
  return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0 ? SysError{} : LastError();
}

SysError SetXattr(int fd, const char* name, const std::string& value) {
  return fsetxattr(fd, name, value.data(), value.size(), 0) == 0 ? SysError{} : LastError();
}

SysError RemoveXattr(const std::string& path, const char* name) {
  return Removed(removexattr(path.c_str(), name));
}

SysError RemoveXattr(int fd, const char* name) { return Removed(fremovexattr(fd, name)); }

}  // namespace gp
