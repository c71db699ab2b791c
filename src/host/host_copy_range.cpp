// The copy of a file's bytes by the kernel: copy_file_range over the
// source's data, its holes left as holes.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "host/host_file_handles.h"

namespace gp {
namespace {

// Errors that say these two files cannot be copied between this way (a
// kernel without the call, two file systems it will not cross, a file
// system that refuses it), as opposed to a copy that went wrong.
// Asked for at most a FileService::kKernelPiece at a time.
constexpr auto kCopyChunk = static_cast<off_t>(FileService::kKernelPiece);

bool Unsupported(int e) {
  return e == ENOSYS || e == EXDEV || e == EINVAL || e == EOPNOTSUPP || e == ENOTSUP;
}

HostStatus NotSupportedHere(SysError why) {
  return HostStatus::Failed(DosError::NotSupported,
                            DescribeFailure("cannot copy by the kernel", "file", why));
}

// The source's position, put back however the copy ends: finding its holes
// moves it. pos < 0: nothing to put back.
struct PutBack {
  int fd;
  off_t pos;
  ~PutBack() {
    if (pos >= 0) lseek(fd, pos, SEEK_SET);
  }
};

// The next run of the source's data at or after `at`: [data, hole), no
// further than `end`. Only the source's data is copied: a hole stays a hole,
// the file's length given by the cut to its size. A file system that cannot
// tell its holes (or a copy that keeps none) has data everywhere. False
// where only holes are left.
bool NextDataRun(int fd, bool sparse, off_t at, off_t end, off_t& data, off_t& hole) {
  data = at;
  if (sparse) {
    data = lseek(fd, at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) return false;  // holes alone up to the end
      data = at;
    }
    if (data >= end) return false;
  }
  hole = sparse ? lseek(fd, data, SEEK_HOLE) : end;
  if (hole < 0 || hole > end) hole = end;
  return true;
}

}  // namespace

HostStatus HostFileHandles::CopyRange(FileHandle from, FileHandle to, std::uint64_t offset,
                                      std::uint64_t bytes, std::uint64_t& copied) {
  copied = 0;
  OpenFile* in = Find(from);
  OpenFile* out = Find(to);
  if (in == nullptr || out == nullptr)
    return HostStatus::Failed(DosError::InvalidHandle, "no such file handle");
  return CopyRangeBetween(*in, *out, offset, bytes, copied);
}

HostStatus CopyRangeBetween(OpenFile& inFile, OpenFile& outFile, std::uint64_t offset,
                            std::uint64_t bytes, std::uint64_t& copied) {
  copied = 0;
  OpenFile* in = &inFile;
  OpenFile* out = &outFile;
  // Whatever is read from here on may differ from the last look.
  in->lookFresh = false;
  out->lookFresh = false;
  if (!out->writable) return HostStatus::Failed(DosError::AccessDenied, "file opened for reading");
  if (HostStatus flushed = out->Flush(); !flushed.Ok()) return flushed;
  if (HostStatus marked = out->MarkArchive(); !marked.Ok()) return marked;
  const auto first = static_cast<off_t>(offset);
  const off_t end = first + static_cast<off_t>(bytes);
  // The copy's own position follows the bytes put in it, as writes move
  // it (whoever watches the copy grow sees it so); the source's stays.
  off_t outPos = out->at >= 0 ? out->at : lseek(out->fd, 0, SEEK_CUR);
  if (outPos < 0)
    return HostStatus::Failed(DosError::GeneralFailure,
                              DescribeFailure("cannot seek in", "file", LastError()));
  const PutBack putBack{in->fd, out->sparse ? lseek(in->fd, 0, SEEK_CUR) : -1};
  auto movedTo = [&](off_t pos) {
    out->at = pos;
    if (out->size >= 0) out->size = std::max<std::int64_t>(out->size, pos);
  };
  off_t at = first;
  off_t data = 0, hole = 0;
  while (at < end && NextDataRun(in->fd, out->sparse, at, end, data, hole)) {
    if (outPos != data) {
      outPos = lseek(out->fd, data, SEEK_SET);
      if (outPos < 0) {
        out->at = -1;
        return HostStatus::Failed(DosError::GeneralFailure,
                                  DescribeFailure("cannot seek in", "file", LastError()));
      }
    }
    while (data < hole) {
      off_t inAt = data;
      const auto want = static_cast<std::size_t>(std::min<off_t>(hole - data, kCopyChunk));
      const ssize_t n = copy_file_range(in->fd, &inAt, out->fd, nullptr, want, 0);
      if (n < 0) {
        const SysError why = LastError();
        if (why.code == EINTR) continue;
        // A copy by blocks does the rest, from where this call started:
        // the bytes already put in the copy are written again, the same.
        if (Unsupported(why.code)) {
          out->at = lseek(out->fd, first, SEEK_SET);
          if (out->at < 0) return WriteFailed("cannot seek in", "file", LastError());
          return NotSupportedHere(why);
        }
        movedTo(outPos);
        return WriteFailed("cannot copy", "file", why);
      }
      // The source ended before it was thought to: short of `bytes`.
      if (n == 0) {
        movedTo(outPos);
        copied = static_cast<std::uint64_t>(data - first);
        return {};
      }
      // Its write-back is begun at once, so that it goes on beside the rest
      // of the copy rather than all in the sync that ends the batch.
      (void)sync_file_range(out->fd, outPos, n, SYNC_FILE_RANGE_WRITE);
      data += n;
      outPos += n;
    }
    at = hole;
  }
  movedTo(outPos);
  copied = bytes;
  return {};
}

}  // namespace gp
