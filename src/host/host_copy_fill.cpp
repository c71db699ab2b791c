#include "host/host_copy_fill.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/host_stamp.h"

namespace gp {
namespace {

using Fill = FileService::CopyFill;
using Moved = std::function<void(std::uint64_t, std::uint64_t)>;

CopyFillResult Filled() { return {}; }
CopyFillResult FailedWith(Fill fill, HostStatus status) { return {fill, std::move(status)}; }

// Errors that say these two files cannot be copied between by the kernel
// (a kernel without the call, two file systems it will not cross), as
// opposed to a copy that went wrong.
bool KernelRefuses(int e) {
  return e == ENOSYS || e == EXDEV || e == EINVAL || e == EOPNOTSUPP || e == ENOTSUP;
}

enum class Way { Done, Short, Refused, Failed };

// All `size` bytes of `in` into `out`, both from their start, by the kernel
// in as few calls as it takes (one, as a rule).
Way SmallByKernel(const OpenFile& in, OpenFile& out, std::uint64_t size, HostStatus& failed) {
  off_t inAt = 0;
  off_t outAt = 0;
  while (static_cast<std::uint64_t>(inAt) < size) {
    const auto want = static_cast<std::size_t>(size - static_cast<std::uint64_t>(inAt));
    const ssize_t n = copy_file_range(in.fd, &inAt, out.fd, &outAt, want, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const SysError why = LastError();
      // The blocks start over from the first byte, writing the same again.
      if (KernelRefuses(why.code)) return Way::Refused;
      failed = WriteFailed("cannot copy", "file", why);
      return Way::Failed;
    }
    if (n == 0) return Way::Short;  // the source ended sooner
  }
  out.size = static_cast<std::int64_t>(size);
  return Way::Done;
}

// The copy by the kernel a FileService::kKernelPiece at a time, the
// progress told between the pieces.
Way ByKernelPieces(OpenFile& in, OpenFile& out, std::uint64_t size, const Moved& moved,
                   HostStatus& failed) {
  std::uint64_t done = 0;
  while (done < size) {
    const std::uint64_t want = std::min(FileService::kKernelPiece, size - done);
    std::uint64_t got = 0;
    HostStatus piece = CopyRangeBetween(in, out, done, want, got);
    if (piece.dosError == DosError::NotSupported) return Way::Refused;
    if (!piece.Ok()) {
      failed = std::move(piece);
      return Way::Failed;
    }
    done += got;
    if (moved) moved(done, size);
    if (got != want) return Way::Short;
  }
  return Way::Done;
}

bool AllZero(const unsigned char* bytes, std::size_t size) {
  return size == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, size - 1) == 0);
}

// Writes all of `bytes` at `at`.
SysError WriteAllAt(int fd, const unsigned char* bytes, std::size_t want, off_t at) {
  for (std::size_t done = 0; done < want;) {
    const ssize_t n = pwrite(fd, bytes + done, want - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastError();
    if (n == 0) return SysError{ENOSPC};
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// The copy by blocks: reads of way.readStep, gathered into writes of up to
// a write buffer. A read of zeros from a sparse source is left a hole.
CopyFillResult ByBlocks(const OpenFile& in, OpenFile& out, std::uint64_t size, const CopyFillWay& way,
                        const Moved& moved) {
  std::vector<unsigned char> buffer(static_cast<std::size_t>(
      std::min<std::uint64_t>(std::max<std::uint64_t>(size, 1), kWriteBuffer)));
  const std::size_t step = std::clamp<std::size_t>(way.readStep, 1, buffer.size());
  std::uint64_t done = 0;      // bytes read
  std::uint64_t gathered = 0;  // of them, from here on in the buffer
  std::size_t held = 0;
  auto writeOut = [&]() -> SysError {
    const SysError why = WriteAllAt(out.fd, buffer.data(), held, static_cast<off_t>(gathered));
    if (why.Ok() && held > 0) out.size = static_cast<std::int64_t>(gathered + held);
    held = 0;
    return why;
  };
  while (done < size) {
    if (held + step > buffer.size()) {
      if (SysError why = writeOut(); !why.Ok())
        return FailedWith(Fill::CopyFailed, WriteFailed("cannot write", "file", why));
    }
    if (held == 0) gathered = done;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(step, size - done));
    const ssize_t n = pread(in.fd, buffer.data() + held, want, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const SysError why = LastError();
      return FailedWith(
          Fill::SourceFailed,
          HostStatus::Failed(DosError::ReadFault, DescribeFailure("cannot read", "file", why)));
    }
    if (n == 0) return FailedWith(Fill::SourceChanged, {});  // the source ended sooner
    if (out.sparse && AllZero(buffer.data() + held, static_cast<std::size_t>(n))) {
      if (SysError why = writeOut(); !why.Ok())
        return FailedWith(Fill::CopyFailed, WriteFailed("cannot write", "file", why));
    } else {
      held += static_cast<std::size_t>(n);
    }
    done += static_cast<std::uint64_t>(n);
    if (moved) moved(done, size);
  }
  if (SysError why = writeOut(); !why.Ok())
    return FailedWith(Fill::CopyFailed, WriteFailed("cannot write", "file", why));
  if (size == 0 && moved) moved(0, 0);
  return Filled();
}

// The bytes, by the kernel where it can, else by blocks.
CopyFillResult MoveBytes(OpenFile& in, OpenFile& out, std::uint64_t size, const CopyFillWay& way,
                         bool& kernelRefused, const Moved& moved) {
  HostStatus failed;
  Way kernel = Way::Refused;
  if (size >= FileService::kKernelCopyFrom) {
    kernel = ByKernelPieces(in, out, size, moved, failed);
  } else if (size > 0 && way.smallByKernel && !kernelRefused && !out.sparse) {
    kernel = SmallByKernel(in, out, size, failed);
    if (kernel == Way::Refused) kernelRefused = true;
    if (kernel == Way::Done && moved) moved(size, size);
  }
  switch (kernel) {
    case Way::Done:
      return Filled();
    case Way::Short:
      return FailedWith(Fill::SourceChanged, {});
    case Way::Failed:
      return FailedWith(Fill::CopyFailed, std::move(failed));
    case Way::Refused:
      break;
  }
  return ByBlocks(in, out, size, way, moved);
}

}  // namespace

bool SourceStill(int fd, std::uint64_t size, const FileStamp& stamp, HostStatus& failed) {
  struct stat now;
  if (fstat(fd, &now) != 0) {
    failed =
        HostStatus::Failed(DosError::ReadFault, DescribeFailure("cannot look at", "file", LastError()));
    return false;
  }
  const FileStamp seen = StampOf(now);
  return static_cast<std::uint64_t>(now.st_size) == size && seen.hostSec == stamp.hostSec &&
         seen.hostNsec == stamp.hostNsec && seen.changeSec == stamp.changeSec &&
         seen.changeNsec == stamp.changeNsec;
}

CopyFillResult FillCopyFile(OpenFile& in, OpenFile& out, std::uint64_t size, const FileStamp& stamp,
                            const CopyFillWay& way, bool& kernelRefused, const Moved& moved) {
  // Whatever is read from here on may differ from the last look.
  in.lookFresh = false;
  out.lookFresh = false;
  if (CopyFillResult bytes = MoveBytes(in, out, size, way, kernelRefused, moved);
      bytes.fill != Fill::Filled) {
    return bytes;
  }
  // A source that changed under the copy is not what the copy holds.
  HostStatus failed;
  if (!SourceStill(in.fd, size, stamp, failed)) {
    return FailedWith(failed.Ok() ? Fill::SourceChanged : Fill::SourceFailed, std::move(failed));
  }
  // Holes at the end: the length comes from the cut.
  if (out.size != static_cast<std::int64_t>(size)) {
    if (ftruncate(out.fd, static_cast<off_t>(size)) != 0) {
      return FailedWith(Fill::CopyFailed, WriteFailed("cannot cut", "file", LastError()));
    }
    out.size = static_cast<std::int64_t>(size);
  }
  out.at = -1;  // moved by the kernel, or not at all: not known
  timespec times[2];
  if (!TimesOf(stamp, times)) {
    return FailedWith(Fill::TimeFailed,
                      HostStatus::Failed(DosError::GeneralFailure, "not a DOS date and time"));
  }
  // A copy to a drive without extended attributes, whose renames may stamp
  // the file anew, gets its times once it is in place
  // (HostBackupCopies::Commit).
  if (out.store == nullptr && futimens(out.fd, times) != 0) {
    return FailedWith(Fill::TimeFailed, CallFailed("cannot set the time of", "file", LastError()));
  }
  out.timeSet = true;
  out.timesGiven[0] = times[0];
  out.timesGiven[1] = times[1];
  return Filled();
}

}  // namespace gp
