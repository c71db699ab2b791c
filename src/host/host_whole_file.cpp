// The calls for a file the program keeps whole (the settings file): what kind
// of entry a name is, links not followed, and writing a file in one step.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "dos/dos_attrib.h"
#include "host/host_attributes.h"
#include "host/host_errors.h"
#include "host/host_file_service.h"
#include "host/host_xattr.h"

namespace gp {
namespace {

constexpr int kNameTries = 64;

EntryKind KindOf(bool exists, mode_t mode) {
  if (!exists) return EntryKind::None;
  if (S_ISLNK(mode)) return EntryKind::Link;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  return S_ISREG(mode) ? EntryKind::File : EntryKind::Other;
}

std::string Why(const char* what, const std::string& where) {
  return std::string(what) + " " + where + ": " + std::strerror(errno);
}

// A name that starts with a dot, which the drive shows as hidden.
std::string TemporaryName(const std::string& name, std::random_device& random) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string out = "." + name + ".tmp-";
  for (int i = 0; i < 6; ++i) out.push_back(kLetters[pick(random)]);
  return out;
}

// The new file until it has been renamed over the old one: a replace that
// stops short closes it and removes it where it has a name.
struct Temporary {
  Temporary() = default;
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() {
    if (!name.empty()) unlinkat(dirFd, name.c_str(), 0);
    if (fd >= 0) close(fd);
    if (dirFd >= 0) close(dirFd);
  }
  int dirFd = -1;
  int fd = -1;
  std::string name;  // empty while it has none
};

// Unnamed (O_TMPFILE) where the file system can make such a file, so that
// an end before it is complete leaves nothing behind; elsewhere named now.
// mode: as open takes it, the umask applied.
bool MakeTemporary(Temporary& t, const std::string& base, mode_t mode) {
  t.fd = openat(t.dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (t.fd >= 0) return true;
  std::random_device random;
  for (int i = 0; i < kNameTries; ++i) {
    std::string name = TemporaryName(base, random);
    t.fd = openat(t.dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (t.fd >= 0) {
      t.name = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Links the unnamed temporary into the directory, once it is complete.
bool NameTemporary(Temporary& t, const std::string& base) {
  const std::string self = "/proc/self/fd/" + std::to_string(t.fd);
  std::random_device random;
  for (int i = 0; i < kNameTries; ++i) {
    std::string name = TemporaryName(base, random);
    // AT_EMPTY_PATH asks for a capability that the descriptor's entry in
    // /proc does without.
    if (linkat(t.fd, "", t.dirFd, name.c_str(), AT_EMPTY_PATH) == 0 ||
        linkat(AT_FDCWD, self.c_str(), t.dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      t.name = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool WriteWhole(int fd, const void* data, std::size_t bytes) {
  const auto* at = static_cast<const unsigned char*>(data);
  while (bytes > 0) {
    const ssize_t n = write(fd, at, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    at += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

// The old file's hidden and system bits, the archive bit clear: a leftover
// temporary is an unchanged hidden file, which neither the default listing
// nor the archive count takes in. A drive that keeps no attributes has none
// to give.
bool GiveAttributes(int fd, const std::optional<std::string>& raw) {
  const std::optional<DosAttribValue> stored = raw ? ParseDosAttrib(*raw) : std::nullopt;
  const auto bits =
      static_cast<std::uint8_t>(stored ? stored->attrib & (attr::Hidden | attr::System) : 0);
  const SysError set = SetXattr(fd, kDosAttribXattr, BuildDosAttrib(stored, bits, false));
  if (set.Ok()) return true;
  errno = set.code;
  return set.code == ENOTSUP || set.code == EOPNOTSUPP;
}

// What fchown and fchmod answer, on the caller's own new file, where the
// file system keeps no owners or modes at all: FAT through fusefat says
// ENOSYS, vfat EPERM, others "not supported". Every file there has what the
// mount gives it, the old one too, so nothing of it is lost.
bool KeepsNoSuch(int error) {
  return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

// The old file's permissions, and its owner where the host lets the caller
// give it (EPERM: the new file is the caller's own).
bool GiveOwnerAndMode(int fd, const struct stat& old) {
  if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0 &&
      !KeepsNoSuch(errno)) {
    return false;
  }
  return fchmod(fd, old.st_mode & 07777) == 0 || KeepsNoSuch(errno);
}

}  // namespace

bool HostFileService::GetEntryKind(std::string_view path, EntryKind& kind) {
  HostEntry e;
  if (!LocateEntry(path, e)) return false;
  kind = KindOf(e.exists, e.st.st_mode);
  return true;
}

bool HostFileService::WriteWholeFile(std::string_view path, const void* data, std::size_t bytes) {
  HostEntry e;
  if (!LocateEntry(path, e)) return false;
  const std::string host = HostJoin(e.dir, e.name);
  switch (KindOf(e.exists, e.st.st_mode)) {
    case EntryKind::None:
    case EntryKind::File:
      break;
    case EntryKind::Link:
      return Fail(DosError::AccessDenied, host + ": a link");
    case EntryKind::Directory:
      return Fail(DosError::AccessDenied, host + ": a directory");
    case EntryKind::Other:
      return Fail(DosError::AccessDenied, host + ": not a file");
  }
  Temporary t;
  t.dirFd = open(e.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (t.dirFd < 0) return Fail(DosErrorOf(errno, DosError::PathNotFound), Why("cannot open", e.dir));
  // A file that is gone is made where its directory is, on that file
  // system and with what a new file gets there.
  struct stat dirSt;
  if (!e.exists && fstat(t.dirFd, &dirSt) != 0) {
    return Fail(DosErrorOf(errno, DosError::PathNotFound), Why("cannot look at", e.dir));
  }
  AttribStore* store = stores_.For(e.root, e.dir, e.exists ? e.st.st_dev : dirSt.st_dev);
  std::optional<std::string> stored;
  if (e.exists) {
    if ((ReadHostAttributesAt(t.dirFd, e.dir, e.name, e.st, false, nullptr, store) & attr::ReadOnly) !=
        0) {
      return Fail(DosError::AccessDenied, host + ": read-only");
    }
    // A file the caller may not write is not replaced either, though the
    // directory would let him: it is left as an open for writing leaves it.
    if (faccessat(t.dirFd, e.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
      return Fail(DosErrorOf(errno, DosError::PathNotFound), Why("cannot write", host));
    }
    stored = GetXattrAt(t.dirFd, e.dir, e.name, false, kDosAttribXattr).value;
  }
  if (!MakeTemporary(t, e.name, e.exists ? 0600 : 0666))
    return Fail(DosErrorOf(errno, DosError::PathNotFound),
                Why("cannot make a temporary file in", e.dir));
  // Complete and on the disk before it takes the old file's place.
  if (!WriteWhole(t.fd, data, bytes) || !GiveAttributes(t.fd, stored) ||
      (e.exists && !GiveOwnerAndMode(t.fd, e.st)) || fsync(t.fd) != 0) {
    return Fail(DosErrorOf(errno, DosError::PathNotFound),
                Why("cannot write the temporary file for", host));
  }
  if (t.name.empty() && !NameTemporary(t, e.name)) {
    return Fail(DosErrorOf(errno, DosError::PathNotFound),
                Why("cannot name the temporary file for", host));
  }
  // Over whatever holds the name by now, never through it: a link that took
  // the file's place is replaced, not followed.
  if (renameat(t.dirFd, t.name.c_str(), t.dirFd, e.name.c_str()) != 0) {
    return Fail(DosErrorOf(errno, DosError::PathNotFound),
                Why("cannot rename the temporary file over", host));
  }
  t.name.clear();
  if (!e.exists) names_.Added(e.dir, e.name);
  // Makes the rename itself last; a file system that cannot has made it as
  // lasting as it makes anything.
  fsync(t.dirFd);
  // The file is written whatever this says; a failure is still told, as
  // the file would read as unchanged.
  const SysError marked = store != nullptr
                              ? MarkArchiveInStore(*store, store->KeyOf(e.dir, e.name), !e.exists)
                              : MarkArchiveStored(t.fd);
  if (!marked.Ok()) {
    return Report(CallFailed("cannot set the archive bit of", host, marked, DosError::PathNotFound));
  }
  return true;
}

}  // namespace gp
