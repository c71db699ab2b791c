#include "host/host_backup_copies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dos/dos_types.h"
#include "host/host_copy_temp_file.h"
#include "host/host_entries.h"

namespace gp {
namespace {

// A failed call on the destination directory or an entry in it.
HostStatus DestinationFailed(const char* what, const std::string& where, SysError why) {
  return CallFailed(what, where, why, DosError::PathNotFound);
}

// The file system type of every user-space driver (statfs).
constexpr unsigned long kFuseMagic = 0x65735546;

// FAT keeps modification times to 2 seconds; a time off by less is kept.
constexpr std::int64_t kTimeKeptNs = 2'000'000'000;

// Whether the entry `name` of the directory open as dirFd has the
// modification time `given`, to that precision.
bool TimeKept(int dirFd, const std::string& name, const timespec& given) {
  struct stat kept;
  if (fstatat(dirFd, name.c_str(), &kept, AT_SYMLINK_NOFOLLOW) != 0) return false;
  const std::int64_t off =
      (static_cast<std::int64_t>(kept.st_mtim.tv_sec) - given.tv_sec) * 1'000'000'000 +
      (kept.st_mtim.tv_nsec - given.tv_nsec);
  return off > -kTimeKeptNs && off < kTimeKeptNs;
}

}  // namespace

namespace {

// The process's umask as /proc tells it (umask(2) cannot read it without
// changing it for every thread a moment); -1 where it cannot be read.
int ReadUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<int>(std::strtol(line.c_str() + 6, nullptr, 8));
  }
  return -1;
}

}  // namespace

HostBackupCopies::HostBackupCopies(AttribStores& stores) : stores_(stores), umask_(ReadUmask()) {}

// Copies made ahead go only to drives with extended attributes (a drive
// with an attribute store is copied to one file at a time), so theirs is
// the long form.
std::string HostBackupCopies::NextTempName() { return CopyTempName(pid_, ++copySerial_, false); }

bool HostBackupCopies::UnnamedOn(dev_t dev) const {
  return std::find(noUnnamed_.begin(), noUnnamed_.end(), dev) == noUnnamed_.end();
}

void HostBackupCopies::NoUnnamedOn(dev_t dev) {
  if (UnnamedOn(dev)) noUnnamed_.push_back(dev);
}

SysError HostBackupCopies::LinkUnnamed(const OpenFile& f, const std::string& name) {
  const int dirFd = f.copyDir->fd;
  if (!linkByProc_) {
    if (linkat(f.fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0) return {};
    const SysError why = LastError();
    if (why.code != ENOENT && why.code != EPERM) return why;
    linkByProc_ = true;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(f.fd);
  return linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? SysError{}
                                                                                     : LastError();
}

bool HostBackupCopies::TimesAfterRename(const OpenFile& f) {
  if (f.store != nullptr) return true;
  for (const auto& [dev, fuse] : fuseDevs_) {
    if (dev == f.copyDev) return fuse;
  }
  struct statfs fs;
  const bool fuse =
      fstatfs(f.copyDir->fd, &fs) == 0 && static_cast<unsigned long>(fs.f_type) == kFuseMagic;
  if (fuseDevs_.size() >= 64) fuseDevs_.clear();
  fuseDevs_.emplace_back(f.copyDev, fuse);
  return fuse;
}

bool HostBackupCopies::DefaultAclIn(int dirFd, dev_t dev, ino_t ino) {
  const std::pair<dev_t, ino_t> id{dev, ino};
  for (const auto& [dir, acl] : aclDirs_) {
    if (dir == id) return acl;
  }
  // Not known is as good as there: the mode is given at the commit.
  const bool acl = fgetxattr(dirFd, "system.posix_acl_default", nullptr, 0) >= 0 || errno != ENODATA;
  if (aclDirs_.size() >= 64) aclDirs_.clear();
  aclDirs_.emplace_back(id, acl);
  return acl;
}

void HostBackupCopies::RemoveLeftCopies(int dirFd, dev_t dev, ino_t ino) {
  const std::pair<dev_t, ino_t> id{dev, ino};
  if (std::find(swept_.begin(), swept_.end(), id) != swept_.end()) return;
  swept_.push_back(id);
  const int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* stream = fdopendir(listFd);
  if (stream == nullptr) {
    close(listFd);
    return;
  }
  while (dirent* e = readdir(stream)) {
    // Only the writer named in a temporary's name knows whether it is still
    // at work: a process of that number that is there, or one this process
    // may not signal, is taken to be it. (A writer's lock alone does not
    // tell: it is taken a moment after the temporary is made, and no lock
    // is kept where the file system keeps none.)
    pid_t writer = 0;
    if (!ParseCopyTempName(e->d_name, writer) || kill(writer, 0) == 0 || errno != ESRCH) continue;
    // A writer of another pid namespace (a container sharing the directory)
    // has a number that means nothing here; its lock, where there are
    // locks, still tells that it is at work.
    const int fd = openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) unlinkat(dirFd, e->d_name, 0);
    close(fd);
  }
  closedir(stream);
}

HostStatus HostBackupCopies::LookAtOldBackUp(const std::string& sourceName, const struct stat& source,
                                             const ResolvedPath& dest, int dirFd,
                                             FileService::CopyTarget& target, XattrMemo& memo) {
  // Only the entry of exactly the source's host name is the old back-up;
  // names that differ in case are other files with other contents.
  const std::string dir = dest.HostPath();
  const std::string host = HostJoin(dir, sourceName);
  struct stat st;
  if (fstatat(dirFd, sourceName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    const SysError why = LastError();
    return why.Missing() ? HostStatus{} : DestinationFailed("cannot look at", host, why);
  }
  bool link = S_ISLNK(st.st_mode);
  if (link && !HostEntryExistsAt(dirFd, dest.root, dir, sourceName, st, link)) {
    return HostStatus::Failed(DosError::LinkOutOfDrive, host + ": a link that leads out of the drive");
  }
  if (S_ISDIR(st.st_mode)) return HostStatus::Failed(DosError::IsDirectory, host + ": a directory");
  if (!S_ISREG(st.st_mode)) return HostStatus::Failed(DosError::AccessDenied, host + ": not a file");
  // Replacing the source itself (one directory under two drive letters,
  // or a hard link of it) would lose the very data being copied.
  if (st.st_dev == source.st_dev && st.st_ino == source.st_ino) {
    return HostStatus::Failed(DosError::SameFile, host + ": the source file itself");
  }
  target.exists = true;
  target.attributes = ReadHostAttributesAt(dirFd, dir, sourceName, st, link, &memo,
                                           stores_.For(dest.root, dir, st.st_dev));
  if ((target.attributes & attr::ReadOnly) != 0) {
    return HostStatus::Failed(DosError::AccessDenied, host + ": read-only");
  }
  return {};
}

HostStatus HostBackupCopies::Create(const std::string& sourceName, const struct stat& source,
                                    const ResolvedPath& dest, std::uint32_t unitSize,
                                    FileService::CopyTarget& target, XattrMemo& memo,
                                    std::unique_ptr<OpenFile>& copy) {
  const std::string dir = dest.HostPath();
  std::shared_ptr<const DirFd> dirFd = dest.dir;
  if (!dirFd) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return DestinationFailed("cannot open", dir, LastError());
    dirFd = std::make_shared<const DirFd>(fd);
  }
  // A directory taken on trust is known by its identity already.
  struct stat ds;
  ds.st_dev = dest.dirDev;
  ds.st_ino = dest.dirIno;
  if (!(dest.trusted && dest.dir) && fstat(dirFd->fd, &ds) != 0) {
    return DestinationFailed("cannot stat", dir, LastError());
  }
  if (HostStatus old = LookAtOldBackUp(sourceName, source, dest, dirFd->fd, target, memo); !old.Ok())
    return old;
  RemoveLeftCopies(dirFd->fd, ds.st_dev, ds.st_ino);
  CopyStart start;
  start.store = stores_.InDir(dest.root, dir);
  if (start.store != nullptr) start.storeKey = start.store->KeyOf(dir, sourceName);
  // Made with the source's permission bits where the umask leaves them
  // whole and no default ACL of the directory has a say, so that it needs
  // no fchmod.
  const mode_t sourceMode = source.st_mode & 0777;
  start.modeGiven = start.store == nullptr && umask_ >= 0 &&
                    (sourceMode & static_cast<mode_t>(umask_)) == 0 &&
                    !DefaultAclIn(dirFd->fd, ds.st_dev, ds.st_ino);
  start.dir = std::move(dirFd);
  start.dirPath = dir;
  start.dev = ds.st_dev;
  start.drive = dest.drive;
  start.finalName = sourceName;
  start.replaces = target.exists;
  start.unnamed = UnnamedOn(ds.st_dev);
  start.unitSize = unitSize;
  // Drives without extended attributes get the short form of the name:
  // their FAT drivers keep it in a single directory entry.
  const bool shortName = start.store != nullptr;
  bool unnamedRefused = false;
  HostStatus started = StartCopyFile(
      start, source, [&] { return CopyTempName(pid_, ++copySerial_, shortName); }, 16, unnamedRefused,
      copy);
  // A file system that makes no unnamed files is told once.
  if (unnamedRefused) NoUnnamedOn(ds.st_dev);
  return started;
}

HostStatus HostBackupCopies::GiveModeAndValue(OpenFile& f, std::uint8_t attributes, struct stat& st) {
  const std::string host = HostJoin(f.copyDirPath, f.finalName);
  const bool storesValue = attributes != attr::Archive && f.store == nullptr;
  // The copy is looked at only where its size is not known from its writes
  // or a value is to be stored beside its mode.
  st.st_dev = f.copyDev;
  st.st_size = f.size;
  st.st_mode = S_IFREG | f.sourceMode;
  if ((f.size < 0 || storesValue) && fstat(f.fd, &st) != 0) {
    return HostStatus::Failed(DosError::GeneralFailure,
                              DescribeFailure("cannot stat the copy of", host, LastError()));
  }
  const bool modes = f.store == nullptr || !f.store->NoModes();
  if (modes && !f.modeGiven && fchmod(f.fd, f.sourceMode) != 0) {
    const SysError why = LastError();
    // A file system without permission bits (a FAT driver in user space)
    // keeps read-only in the attribute store alone.
    const bool noModes =
        f.store != nullptr && (why.code == ENOSYS || why.code == ENOTSUP || why.code == EOPNOTSUPP);
    if (!noModes) return CallFailed("cannot set the mode of", host, why);
    f.store->SetNoModes();
  }
  st.st_mode = (st.st_mode & ~mode_t{07777}) | f.sourceMode;
  if (storesValue) {
    if (SysError refused = WriteHostAttributesOf(f.fd, st, attributes); !refused.Ok()) {
      return CallFailed("cannot set the attributes of", host, refused);
    }
  }
  return {};
}

HostStatus HostBackupCopies::LinkInPlace(OpenFile& f) {
  // It never takes a name something has; where something took it since the
  // copy looked (and found it free), that is replaced, as a named copy's
  // rename would.
  const int dirFd = f.copyDir->fd;
  SysError refused = LinkUnnamed(f, f.finalName);
  if (refused.code == EEXIST && !f.noReplace) {
    // Named for a moment, and so entered and locked as any named copy is.
    f.live.Enter(dirFd, f.tempName.c_str());
    flock(f.fd, LOCK_EX | LOCK_NB);
    refused = LinkUnnamed(f, f.tempName);
    f.live.Made();
    if (refused.Ok() && renameat(dirFd, f.tempName.c_str(), dirFd, f.finalName.c_str()) != 0) {
      refused = LastError();
      unlinkat(dirFd, f.tempName.c_str(), 0);
    }
    f.replaces = refused.Ok();
  }
  if (refused.Ok()) return {};
  f.replaceRefused = refused.code == EEXIST;
  return CallFailed("cannot put the copy in place as", HostJoin(f.copyDirPath, f.finalName), refused);
}

HostStatus HostBackupCopies::CloseInPlace(OpenFile& f, HostStatus status) {
  const std::string host = HostJoin(f.copyDirPath, f.finalName);
  const int dirFd = f.copyDir->fd;
  // An unnamed copy is linked into place while it is open.
  bool linked = false;  // by this commit, as a new entry
  if (status.Ok() && f.unnamed) {
    status = LinkInPlace(f);
    linked = status.Ok() && !f.replaces;
  }
  // A failure to write back that only the close reports is still the copy's.
  const SysError unclosed = close(f.fd) == 0 ? SysError{} : LastError();
  f.fd = -1;
  if (!unclosed.Ok() && status.Ok()) {
    status = WriteFailed("cannot close", host, unclosed);
    if (linked) unlinkat(dirFd, f.finalName.c_str(), 0);
  }
  if (f.unnamed || !status.Ok()) return status;  // in place already, or nowhere
  if (f.noReplace &&
      renameat2(dirFd, f.tempName.c_str(), dirFd, f.finalName.c_str(), RENAME_NOREPLACE) != 0) {
    // Something has the name after all, or the file system cannot tell:
    // the copy is made again the whole way, which looks.
    const SysError why = LastError();
    f.replaceRefused = true;
    return CallFailed("cannot put the copy in place as", host, why);
  }
  if (!f.noReplace && renameat(dirFd, f.tempName.c_str(), dirFd, f.finalName.c_str()) != 0) {
    const SysError why = LastError();
    return CallFailed("cannot put the copy in place as", host, why);
  }
  return status;
}

HostStatus HostBackupCopies::KeepInPlace(OpenFile& f, std::uint8_t attributes) {
  const std::string host = HostJoin(f.copyDirPath, f.finalName);
  const int dirFd = f.copyDir->fd;
  // A drive without extended attributes or in user space may stamp a file
  // with the present as it renames it, as fusefat does at every rename; a
  // time seen kept once says nothing of the next copy's. So each copy there
  // is given its times once it is in place, and they are read back from the
  // entry that holds it: a time kept to the drive's own precision (FAT: 2
  // seconds) is a good copy, any other is no back-up. On a local disk with
  // extended attributes, the time given to the open copy is the copy's.
  if (f.timeSet && TimesAfterRename(f)) {
    if (utimensat(dirFd, f.finalName.c_str(), f.timesGiven, AT_SYMLINK_NOFOLLOW) != 0) {
      const SysError why = LastError();
      return CallFailed("cannot set the time of", host, why);
    }
    if (!TimeKept(dirFd, f.finalName, f.timesGiven[1])) {
      return HostStatus::Failed(DosError::TimeNotKept,
                                host + ": the drive did not keep the file's time");
    }
  }
  if (f.store != nullptr) {
    if (SysError refused = PutCopyAttributes(*f.store, f.storeKey, attributes); !refused.Ok()) {
      return CallFailed("cannot keep the attributes of", host, refused);
    }
  }
  return {};
}

HostStatus HostBackupCopies::CountUnsynced(const OpenFile& f, const struct stat& st) {
  const int dirFd = f.copyDir->fd;
  writeback_.Committed(dirFd, st.st_dev);
  if (unsynced_.empty()) clock_gettime(CLOCK_MONOTONIC_COARSE, &unsyncedSince_);
  unsyncedBytes_ += static_cast<std::uint64_t>(st.st_size);
  const bool known = std::any_of(unsynced_.begin(), unsynced_.end(),
                                 [&](const Unsynced& u) { return u.dev == st.st_dev; });
  if (known) return {};
  const int keep = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (keep < 0) {
    return HostStatus::Failed(DosError::TooManyOpenFiles,
                              DescribeFailure("cannot keep the directory of",
                                              HostJoin(f.copyDirPath, f.finalName), LastError()));
  }
  unsynced_.push_back(Unsynced{st.st_dev, keep});
  return {};
}

HostStatus HostBackupCopies::Commit(OpenFile& f, std::uint8_t attributes, HostNameCache& names) {
  HostStatus status = f.Flush();
  if (status.Ok()) status = CheckHeld(f);
  // A new file without a stored value already reads as archive set.
  attributes = static_cast<std::uint8_t>(
      attributes & (attr::ReadOnly | attr::Hidden | attr::System | attr::Archive));
  struct stat st {};
  if (status.Ok()) status = GiveModeAndValue(f, attributes, st);
  status = CloseInPlace(f, std::move(status));
  // In place from here on, even where what follows fails: the copy then
  // does not count, but its entry is there.
  const bool inPlace = status.Ok();
  if (inPlace) status = KeepInPlace(f, attributes);
  if (!inPlace && !f.unnamed) unlinkat(f.copyDir->fd, f.tempName.c_str(), 0);
  if (inPlace) {
    if (f.replaces)
      names.Replaced(f.copyDirPath, f.finalName);
    else
      names.Added(f.copyDirPath, f.finalName);
  }
  if (status.Ok()) status = CountUnsynced(f, st);
  f.tempName.clear();
  f.live.Leave();
  return status;
}

}  // namespace gp
