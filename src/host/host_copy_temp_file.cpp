#include "host/host_copy_temp_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/host_attributes.h"

namespace gp {

int OpenUnnamedCopy(int dirFd, mode_t mode, bool& unsupported) {
  const int fd = openat(dirFd, ".", O_RDWR | O_TMPFILE | O_CLOEXEC | O_NOCTTY, mode);
  const int why = fd < 0 ? errno : 0;
  // Kernels and file systems without it say so in one of these.
  unsupported = why == EOPNOTSUPP || why == EISDIR || why == EINVAL || why == ENOSYS;
  return fd;
}

namespace {

// The temporary as it was made: its descriptor and name, whether it has
// no entry, and its place in the live copies.
struct MadeTemp {
  int fd = -1;
  std::string name;
  bool unnamed = false;
  LiveCopy live;
  SysError refused;
};

MadeTemp MakeTemp(const CopyStart& start, mode_t mode, const std::function<std::string()>& nextName,
                  int tries, bool& unnamedRefused) {
  MadeTemp made;
  const int dirFd = start.dir->fd;
  // A copy that replaces nothing needs no name until it is whole: no entry
  // to make and rename, none to leave behind.
  if (start.unnamed && !start.replaces) {
    bool unsupported = false;
    made.fd = OpenUnnamedCopy(dirFd, mode, unsupported);
    if (unsupported) unnamedRefused = true;
    if (made.fd >= 0) {
      made.unnamed = true;
      made.name = nextName();
      return made;
    }
  }
  // A name left by an earlier process of the same number, still locked or
  // not, is passed over.
  for (int i = 0; made.fd < 0 && i < tries; ++i) {
    made.name = nextName();
    made.live.Enter(dirFd, made.name.c_str());
    made.fd = openat(dirFd, made.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (made.fd < 0) {
      made.refused = LastError();
      made.live.Leave();  // the name is another's
      if (made.refused.code != EEXIST) break;
    }
  }
  if (made.fd < 0) return made;
  // Not every file system keeps locks; the writer's number in the name
  // stands in for the lock there.
  made.live.Made();
  flock(made.fd, LOCK_EX | LOCK_NB);
  return made;
}

}  // namespace

HostStatus StartCopyFile(const CopyStart& start, const struct stat& source,
                         const std::function<std::string()>& nextName, int tries, bool& unnamedRefused,
                         std::unique_ptr<OpenFile>& copy) {
  const mode_t sourceMode = source.st_mode & 0777;
  MadeTemp made = MakeTemp(start, start.modeGiven ? sourceMode : 0600, nextName, tries, unnamedRefused);
  if (made.fd < 0) {
    return CallFailed("cannot create a copy in", start.dirPath, made.refused, DosError::PathNotFound);
  }
  // Stored at once where Samba and the DOS emulators look (they read a
  // file without a value by its mode instead); the commit writes any other
  // value. (A drive with a store has no such place: a file without an
  // entry reads as archive set.)
  if (SysError unmarked = start.store != nullptr ? SysError{} : MarkArchiveStored(made.fd, true);
      !unmarked.Ok()) {
    close(made.fd);
    if (!made.unnamed) unlinkat(start.dir->fd, made.name.c_str(), 0);
    return CallFailed("cannot set the archive bit of", HostJoin(start.dirPath, made.name), unmarked);
  }
  // The copy's blocks are reserved at once rather than found write by write;
  // a copy removed half-way gives them back. Only a help: a file system
  // without it still copies. A copy that fits the write buffer goes out in
  // at most two writes, which delayed allocation places together anyway.
  const auto size = static_cast<std::uint64_t>(source.st_size);
  const bool sparse = static_cast<std::uint64_t>(source.st_blocks) * 512 < size;
  if (!sparse && size > kWriteBuffer) fallocate(made.fd, FALLOC_FL_KEEP_SIZE, 0, source.st_size);
  copy = std::make_unique<OpenFile>();
  OpenFile& f = *copy;
  f.fd = made.fd;
  f.unit = start.unitSize;
  f.archiveMarked = true;  // a new file without a stored value reads as archive set
  f.size = 0;
  f.drive = start.drive;
  f.copyDir = start.dir;
  f.copyDirPath = start.dirPath;
  f.tempName = std::move(made.name);
  f.live = std::move(made.live);
  f.unnamed = made.unnamed;
  f.finalName = start.finalName;
  f.replaces = start.replaces;
  f.noReplace = start.noReplace;
  f.sourceMode = sourceMode;
  f.modeGiven = start.modeGiven;
  f.copyDev = start.dev;
  f.sparse = sparse;
  f.store = start.store;
  f.storeKey = start.storeKey;
  return {};
}

}  // namespace gp
