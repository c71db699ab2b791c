#include "host/host_copy_job.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "dos/dos_types.h"
#include "host/host_attributes.h"
#include "host/host_backup_copies.h"
#include "host/host_stamp.h"
#include "host/live_copies.h"

namespace gp {
namespace {

struct CloseAtEnd {
  explicit CloseAtEnd(int d) : fd(d) {}
  CloseAtEnd(const CloseAtEnd&) = delete;
  CloseAtEnd& operator=(const CloseAtEnd&) = delete;
  ~CloseAtEnd() { close(fd); }
  int fd;
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

enum class SmallCopy { Copied, Refused, Failed };

// All `size` bytes of `in` into `out`, both from their start, by the kernel
// in as few calls as it takes (one, as a rule).
SmallCopy CopySmallByKernel(int in, int out, std::uint64_t size) {
  off_t inAt = 0;
  off_t outAt = 0;
  while (static_cast<std::uint64_t>(inAt) < size) {
    const ssize_t n = copy_file_range(
        in, &inAt, out, &outAt, static_cast<std::size_t>(size - static_cast<std::uint64_t>(inAt)), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      // The blocks start over from the first byte, writing the same again.
      const bool refused = e == ENOSYS || e == EXDEV || e == EINVAL || e == EOPNOTSUPP || e == ENOTSUP;
      return refused ? SmallCopy::Refused : SmallCopy::Failed;
    }
    if (n == 0) return SmallCopy::Failed;  // the source ended sooner
  }
  return SmallCopy::Copied;
}

// Writes all of `bytes` at `at`.
bool WriteAllAt(int fd, const unsigned char* bytes, std::size_t want, off_t at) {
  for (std::size_t done = 0; done < want;) {
    const ssize_t n = pwrite(fd, bytes + done, want - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

HostCopyJob::~HostCopyJob() {
  if (!copy_) return;
  if (copy_->fd >= 0) close(copy_->fd);
  if (!copy_->tempName.empty() && !copy_->unnamed)
    unlinkat(plan_.destDir->fd, copy_->tempName.c_str(), 0);
}

std::unique_ptr<OpenFile> HostCopyJob::TakeCopy() {
  if (!copied) return nullptr;
  return std::move(copy_);
}

void HostCopyJob::Run(const std::function<void(std::uint64_t, std::uint64_t)>& moved) {
  copied = false;
  const int in = openat(plan_.sourceDir->fd, plan_.sourceName.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return;
  const CloseAtEnd closeSource{in};
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return;
  sourceAttributes = ReadHostAttributesOf(in, plan_.sourceName, st, nullptr, &sourceValue_);
  size = static_cast<std::uint64_t>(st.st_size);
  stamp = StampOf(st);

  // The older back-up, of exactly the source's host name, is replaced only
  // where it is a plain writable file that is not the source itself.
  target = FileService::CopyTarget{};
  const int dirFd = plan_.destDir->fd;
  if (!plan_.targetUnchecked) {
    struct stat ts;
    if (fstatat(dirFd, plan_.sourceName.c_str(), &ts, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISREG(ts.st_mode) || (ts.st_dev == st.st_dev && ts.st_ino == st.st_ino)) return;
      target.exists = true;
      target.attributes =
          ReadHostAttributesAt(dirFd, plan_.destDirPath, plan_.sourceName, ts, false, nullptr, nullptr);
      if ((target.attributes & attr::ReadOnly) != 0) return;
    } else if (errno != ENOENT) {
      return;
    }
  }

  // Made with the source's permission bits where the umask leaves them
  // whole and no default ACL has a say; elsewhere private until the commit.
  const mode_t sourceMode = st.st_mode & 0777;
  const bool modeGiven =
      plan_.umask >= 0 && (sourceMode & static_cast<mode_t>(plan_.umask)) == 0 && !plan_.defaultAcl;
  // As HostBackupCopies::Create: a copy that replaces nothing is made
  // without a name; a named one is locked, which tells a live writer's.
  const mode_t createMode = modeGiven ? sourceMode : 0600;
  bool unnamed = plan_.unnamed && !target.exists;
  int fd = unnamed ? OpenUnnamedCopy(dirFd, createMode, unnamedRefused_) : -1;
  unnamed = fd >= 0;
  LiveCopy live;
  if (!unnamed) {
    live.Enter(dirFd, plan_.tempName.c_str());
    fd = openat(dirFd, plan_.tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                createMode);
    if (fd < 0) return;
    live.Made();
    flock(fd, LOCK_EX | LOCK_NB);
  }
  copy_ = std::make_unique<OpenFile>();
  OpenFile& copy = *copy_;
  copy.fd = fd;
  copy.unit = plan_.unitSize;
  copy.archiveMarked = true;
  copy.size = 0;
  copy.drive = plan_.drive;
  copy.copyDir = plan_.destDir;
  copy.copyDirPath = plan_.destDirPath;
  copy.tempName = plan_.tempName;
  copy.live = std::move(live);
  copy.unnamed = unnamed;
  copy.finalName = plan_.sourceName;
  copy.replaces = target.exists;
  copy.noReplace = plan_.targetUnchecked;
  copy.sourceMode = sourceMode;
  copy.modeGiven = modeGiven;
  copy.copyDev = plan_.destDev;
  copy.sparse = static_cast<std::uint64_t>(st.st_blocks) * 512 < size;
  if (!MarkArchiveStored(fd, true).Ok()) return;
  if (!copy.sparse && size > kWriteBuffer) fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, st.st_size);

  OpenFile source;
  source.fd = in;
  source.writable = false;
  if (!MoveBytes(source, st, moved)) return;
  // A source that changed under the copy is not what the copy holds; the
  // change time tells a write whose modification time was put back.
  struct stat now;
  if (fstat(in, &now) != 0 || now.st_size != st.st_size || !SameTime(now.st_mtim, st.st_mtim) ||
      !SameTime(now.st_ctim, st.st_ctim)) {
    return;
  }
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (futimens(fd, times) != 0) return;
  copy.timeSet = true;
  copy.timesGiven[0] = times[0];
  copy.timesGiven[1] = times[1];
  copied = true;
}

bool HostCopyJob::MoveBytes(OpenFile& in, const struct stat& st,
                            const std::function<void(std::uint64_t, std::uint64_t)>& moved) {
  OpenFile& out = *copy_;
  const auto total = static_cast<std::uint64_t>(st.st_size);
  std::uint64_t done = 0;
  bool byKernel = total > kWriteBuffer;
  while (byKernel && done < total) {
    const std::uint64_t want = std::min(FileService::kKernelPiece, total - done);
    std::uint64_t got = 0;
    const HostStatus piece = CopyRangeBetween(in, out, done, want, got);
    if (piece.dosError == DosError::NotSupported) {
      byKernel = false;
      break;
    }
    if (!piece.Ok()) return false;
    done += got;
    if (moved) moved(done, total);
    if (got != want) return false;  // the source ended sooner
  }
  if (byKernel) {
    // Holes at the end: the length comes from the cut.
    if (out.size != static_cast<std::int64_t>(total) && ftruncate(out.fd, st.st_size) != 0)
      return false;
    out.size = static_cast<std::int64_t>(total);
    return true;
  }
  // By blocks; the copy of a sparse file by blocks is left to the whole way.
  if (out.sparse) return false;
  // A small file by the kernel too, in one call where it can: where the
  // two file systems refuse it, the rest of the run goes by blocks.
  if (done == 0 && total > 0 && plan_.smallByKernel && !kernelRefused_) {
    switch (CopySmallByKernel(in.fd, out.fd, total)) {
      case SmallCopy::Copied:
        out.size = static_cast<std::int64_t>(total);
        if (moved) moved(total, total);
        return true;
      case SmallCopy::Failed:
        return false;
      case SmallCopy::Refused:
        kernelRefused_ = true;
        break;
    }
  }
  std::vector<unsigned char> buffer(static_cast<std::size_t>(
      std::min<std::uint64_t>(std::max<std::uint64_t>(total - done, 1), kWriteBuffer)));
  while (done < total) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), total - done));
    const ssize_t n = pread(in.fd, buffer.data(), want, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!WriteAllAt(out.fd, buffer.data(), static_cast<std::size_t>(n), static_cast<off_t>(done)))
      return false;
    done += static_cast<std::uint64_t>(n);
    if (moved) moved(done, total);
  }
  if (total == 0 && moved) moved(0, 0);
  out.size = static_cast<std::int64_t>(total);
  return true;
}

}  // namespace gp
