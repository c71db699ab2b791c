/*
 * Copies one regular file into a temporary in the destination directory, following a plan set
 * beforehand. Run opens the source, looks at the back-up to be replaced, starts the temporary and
 * fills it; a step that fails ends it with copied still false. TakeCopy then hands over the open
 * temporary, and one not taken goes with the job.
 */
#include "host/host_copy_job.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "dos/dos_types.h"
#include "host/host_attributes.h"
#include "host/host_copy_fill.h"
#include "host/host_copy_temp_file.h"
#include "host/host_stamp.h"

namespace gp {
namespace {

struct CloseAtEnd {
  explicit CloseAtEnd(int d) : fd(d) {}
  CloseAtEnd(const CloseAtEnd&) = delete;
  CloseAtEnd& operator=(const CloseAtEnd&) = delete;
  ~CloseAtEnd() { close(fd); }
  int fd;
};

}  // namespace

// An unnamed copy has no directory entry, so closing it is enough; a named one must be unlinked
// too. After a successful TakeCopy copy_ is null and nothing is removed.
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

bool HostCopyJob::LookAtTarget(const struct stat& source) {
  // The older back-up, of exactly the source's host name, is replaced only
  // where it is a plain writable file that is not the source itself.
  target = FileService::CopyTarget{};
  if (plan_.targetUnchecked) return true;
  const int dirFd = plan_.destDir->fd;
  struct stat ts;
  // A missing entry is the one failure that lets the job go on, with target.exists false.
  if (fstatat(dirFd, plan_.sourceName.c_str(), &ts, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISREG(ts.st_mode) || (ts.st_dev == source.st_dev && ts.st_ino == source.st_ino)) return false;
  target.exists = true;
  target.attributes =
      ReadHostAttributesAt(dirFd, plan_.destDirPath, plan_.sourceName, ts, false, nullptr, nullptr);
  return (target.attributes & attr::ReadOnly) == 0;
}

void HostCopyJob::Run(const std::function<void(std::uint64_t, std::uint64_t)>& moved) {
  copied = false;
  // O_NONBLOCK keeps the open from waiting on a FIFO with no writer, and O_NOFOLLOW makes a
  // symbolic link fail.
  const int in = openat(plan_.sourceDir->fd, plan_.sourceName.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return;
  const CloseAtEnd closeSource{in};
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return;
  sourceAttributes = ReadHostAttributesOf(in, plan_.sourceName, st, nullptr, &sourceValue_);
  size = static_cast<std::uint64_t>(st.st_size);
  stamp = StampOf(st);
  if (!LookAtTarget(st)) return;

  CopyStart start;
  start.dir = plan_.destDir;
  start.dirPath = plan_.destDirPath;
  start.dev = plan_.destDev;
  start.drive = plan_.drive;
  start.finalName = plan_.sourceName;
  start.replaces = target.exists;
  start.noReplace = plan_.targetUnchecked;
  start.unnamed = plan_.unnamed;
  // True only where the umask would take no bit from the source's mode: 0644 under 022 passes,
  // 0664 does not, since 020 would be lost.
  start.modeGiven = plan_.umask >= 0 && (st.st_mode & 0777 & static_cast<mode_t>(plan_.umask)) == 0 &&
                    !plan_.defaultAcl;
  start.unitSize = plan_.unitSize;
  if (!StartCopyFile(
           start, st, [&] { return plan_.tempName; }, 1, unnamedRefused_, copy_)
           .Ok())
    return;

  // Borrows the descriptor, which closeSource closes on return.
  OpenFile source;
  source.fd = in;
  source.writable = false;
  // Blocks of zeros are found read by read, so a sparse source is read in
  // small steps; any other in as few reads as the write buffer allows.
  const CopyFillWay way{copy_->sparse ? std::size_t{FileService::kCopyBlock} : kWriteBuffer,
                        plan_.smallByKernel};
  copied = FillCopyFile(source, *copy_, size, stamp, way, kernelRefused_, moved).fill ==
           FileService::CopyFill::Filled;
}

}  // namespace gp
