#include "host/host_attrib_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "host/host_entries.h"

namespace gp {
namespace {

constexpr std::size_t kLargestStore = std::size_t{64} << 20;

bool NoXattrSupport(int e) { return e == ENOTSUP || e == EOPNOTSUPP; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// FAT keeps modification times to 2 seconds, exFAT without its 10 ms field
// too; a user-space driver for either is known by its name, or as a block
// device driver (fuseblk: NTFS and exFAT drivers), taken at the coarser.
int TimePrecision(const std::string& dir, dev_t dev) {
  struct statfs fs;
  if (statfs(dir.c_str(), &fs) != 0) return 1;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4D44:      // msdos, vfat
    case 0x2011BAB0:  // exfat
      return 2;
    case 0x65735546: {  // FUSE
      const std::string type = MountTypeOf(dev);
      return type == "fuseblk" || type.find("fat") != std::string::npos ? 2 : 1;
    }
    default:
      return 1;
  }
}

// FAT and exFAT drivers number their files by where the entry lies, so a
// rename or a remount gives a file another number; a user-space driver, or
// an SMB mount without server inode numbers, may make them up at each
// lookup. Elsewhere the number stays with the file.
bool StableInodeNumbers(const std::string& dir) {
  struct statfs fs;
  if (statfs(dir.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4D44:      // msdos, vfat
    case 0x2011BAB0:  // exfat
    case 0x65735546:  // FUSE
    case 0xFF534D42:  // cifs
    case 0xFE534D42:  // smb2
    case 0x517B:      // smbfs
      return false;
    default:
      return true;
  }
}

bool Below(const std::string& key, const std::string& top) {
  return key.size() > top.size() && key.compare(0, top.size(), top) == 0 && key[top.size()] == '/';
}

}  // namespace

// --- one store ------------------------------------------------------------------

AttribStore::AttribStore(std::string dir, int precisionSec, bool stableIds)
    : dir_(std::move(dir)), precision_(precisionSec), stableIds_(stableIds) {}

AttribStore::~AttribStore() {
  if (tempFd_ >= 0) {
    close(tempFd_);
    unlinkat(dirFd_, tempName_.c_str(), 0);
  }
  if (dirFd_ >= 0) close(dirFd_);
}

std::string AttribStore::KeyOf(const std::string& hostDir, std::string_view name) const {
  std::string key;
  if (hostDir.size() > dir_.size()) {
    key = hostDir.substr(dir_.size() + (dir_ == "/" ? 0 : 1));
    key.push_back('/');
  }
  key.append(name);
  return key;
}

void AttribStore::LoadLocked() {
  if (loaded_) return;
  loaded_ = true;
  dirFd_ = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ < 0) return;
  const int fd = openat(dirFd_, std::string(kAttribStoreName).c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  std::string bytes;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    existed_ = true;
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || bytes.size() + static_cast<std::size_t>(n) > kLargestStore) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  entries_ = ParseAttribStore(bytes);
}

std::optional<StoredAttrib> AttribStore::Find(const std::string& key) {
  std::lock_guard lock(mutex_);
  LoadLocked();
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

SysError AttribStore::PrepareLocked() {
  if (tempFd_ >= 0) return {};
  if (dirFd_ < 0) {
    dirFd_ = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) return LastError();
  }
  // The store is put in place by a rename, which an entry of its name that
  // is no file (a directory, a link) refuses: the change is refused now,
  // with that reason, not only at the write-back.
  struct stat there;
  if (fstatat(dirFd_, std::string(kAttribStoreName).c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(there.st_mode)) {
    return SysError{S_ISDIR(there.st_mode) ? EISDIR : EEXIST};
  }
  tempName_ = std::string(kAttribStoreTempPrefix) + std::to_string(getpid());
  tempFd_ =
      openat(dirFd_, tempName_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (tempFd_ < 0) return LastError();
  return {};
}

void AttribStore::ChangedLocked() {
  dirty_ = true;
  // A failure here is met again, and told, by the write-back.
  static_cast<void>(PrepareLocked());
}

SysError AttribStore::Put(const std::string& key, const std::optional<StoredAttrib>& entry) {
  std::lock_guard lock(mutex_);
  LoadLocked();
  const auto it = entries_.find(key);
  if (entry ? (it != entries_.end() && it->second == *entry) : it == entries_.end()) return {};
  if (SysError refused = PrepareLocked(); !refused.Ok()) return refused;
  dirty_ = true;
  if (entry)
    entries_.insert_or_assign(key, *entry);
  else
    entries_.erase(it);
  return {};
}

void AttribStore::Drop(const std::string& key) {
  std::lock_guard lock(mutex_);
  LoadLocked();
  bool changed = entries_.erase(key) != 0;
  for (auto it = entries_.lower_bound(key + "/"); it != entries_.end() && Below(it->first, key);) {
    it = entries_.erase(it);
    changed = true;
  }
  if (changed) ChangedLocked();
}

void AttribStore::Move(const std::string& from, const std::string& to) {
  std::lock_guard lock(mutex_);
  LoadLocked();
  AttribEntries moved;
  if (const auto it = entries_.find(from); it != entries_.end()) {
    moved.emplace(to, it->second);
    entries_.erase(it);
  }
  for (auto it = entries_.lower_bound(from + "/"); it != entries_.end() && Below(it->first, from);) {
    moved.emplace(to + it->first.substr(from.size()), it->second);
    it = entries_.erase(it);
  }
  // Whatever was known of the new name before belonged to another file.
  bool changed = !moved.empty() || entries_.erase(to) != 0;
  for (auto& [key, entry] : moved) entries_.insert_or_assign(key, entry);
  if (changed) ChangedLocked();
}

HostStatus AttribStore::WriteBack() {
  std::lock_guard lock(mutex_);
  if (!dirty_) return {};
  const std::string where = HostJoin(dir_, kAttribStoreName);
  auto failed = [&](const char* what, SysError why) {
    if (tempFd_ >= 0) {
      close(tempFd_);
      unlinkat(dirFd_, tempName_.c_str(), 0);
      tempFd_ = -1;
    }
    return CallFailed(what, where, why, DosError::PathNotFound);
  };
  if (SysError refused = PrepareLocked(); !refused.Ok()) return failed("cannot write", refused);
  for (auto it = entries_.begin(); it != entries_.end();) {
    struct stat st;
    if (fstatat(dirFd_, it->first.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  if (entries_.empty() && !existed_) {
    close(tempFd_);
    unlinkat(dirFd_, tempName_.c_str(), 0);
    tempFd_ = -1;
    dirty_ = false;
    return {};
  }
  const std::string bytes = FormatAttribStore(entries_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(tempFd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return failed("cannot write", n == 0 ? SysError{ENOSPC} : LastError());
    done += static_cast<std::size_t>(n);
  }
  if (fsync(tempFd_) != 0) return failed("cannot write", LastError());
  if (close(tempFd_) != 0) {
    tempFd_ = -1;
    return failed("cannot write", LastError());
  }
  tempFd_ = -1;
  if (renameat(dirFd_, tempName_.c_str(), dirFd_, std::string(kAttribStoreName).c_str()) != 0) {
    const SysError why = LastError();
    unlinkat(dirFd_, tempName_.c_str(), 0);
    return CallFailed("cannot replace", where, why, DosError::PathNotFound);
  }
  // The rename itself lasts once the directory is on the disk.
  fsync(dirFd_);
  existed_ = true;
  dirty_ = false;
  return {};
}

// --- the stores of the service ---------------------------------------------------

AttribStores::DirInfo AttribStores::LookLocked(const std::string& root, const std::string& dir) {
  if (const auto it = dirs_.find(dir); it != dirs_.end()) return it->second;
  DirInfo info;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return info;  // not kept: the next look tries again
  info.dev = st.st_dev;
  auto known = keepsXattrs_.find(st.st_dev);
  if (known == keepsXattrs_.end()) {
    const bool keeps =
        !(getxattr(dir.c_str(), "user.gleamypolish.probe", nullptr, 0) < 0 && NoXattrSupport(errno));
    known = keepsXattrs_.emplace(st.st_dev, keeps).first;
  }
  if (!known->second) info.store = StoreForLocked(root, dir, st.st_dev);
  dirs_.emplace(dir, info);
  return info;
}

AttribStore* AttribStores::StoreForLocked(const std::string& root, const std::string& dir, dev_t dev) {
  // The topmost directory of that file system from the root down to dir.
  std::string top = dir;
  std::string at = root;
  for (;;) {
    struct stat st;
    if (stat(at.c_str(), &st) == 0 && st.st_dev == dev) {
      top = at;
      break;
    }
    if (at.size() >= dir.size()) break;
    const std::size_t from = at.size() + (at == "/" ? 0 : 1);
    const std::size_t slash = dir.find('/', from);
    at = slash == std::string::npos ? dir : dir.substr(0, slash);
  }
  for (const auto& s : stores_) {
    if (s->Dir() == top) return s.get();
  }
  stores_.push_back(
      std::make_unique<AttribStore>(top, TimePrecision(top, dev), StableInodeNumbers(top)));
  return stores_.back().get();
}

AttribStore* AttribStores::For(const std::string& root, const std::string& dir, dev_t dev) {
  std::lock_guard lock(mutex_);
  const DirInfo info = LookLocked(root, dir);
  return info.dev == dev ? info.store : nullptr;
}

AttribStore* AttribStores::InDir(const std::string& root, const std::string& dir) {
  std::lock_guard lock(mutex_);
  return LookLocked(root, dir).store;
}

AttribStore* AttribStores::Adopt(const std::string& root, const std::string& dir, dev_t dev) {
  std::lock_guard lock(mutex_);
  keepsXattrs_[dev] = false;
  for (auto it = dirs_.begin(); it != dirs_.end();) {
    it = it->second.dev == dev ? dirs_.erase(it) : std::next(it);
  }
  const DirInfo info = LookLocked(root, dir);
  return info.dev == dev ? info.store : nullptr;
}

HostStatus AttribStores::WriteBack() {
  std::vector<AttribStore*> all;
  {
    std::lock_guard lock(mutex_);
    for (const auto& s : stores_) all.push_back(s.get());
  }
  HostStatus first;
  for (AttribStore* s : all) {
    HostStatus written = s->WriteBack();
    if (!written.Ok() && first.Ok()) first = std::move(written);
  }
  return first;
}

bool IsAttribStoreName(const std::string& root, const std::string& dir, std::string_view name) {
  const bool store = SameName(name, kAttribStoreName) ||
                     (name.size() > kAttribStoreTempPrefix.size() &&
                      SameName(name.substr(0, kAttribStoreTempPrefix.size()), kAttribStoreTempPrefix));
  if (!store) return false;
  if (dir == root) return true;
  // The top of a file system inside the drive: another device than above it.
  struct stat here, above;
  return stat(dir.c_str(), &here) == 0 && stat(HostJoin(dir, "..").c_str(), &above) == 0 &&
         here.st_dev != above.st_dev;
}

}  // namespace gp
