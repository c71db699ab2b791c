#pragma once
// The bytes of a back-up copy: how a source's bytes go into the temporary
// of its copy, the check that the source did not change under the copy,
// and the copy's times. The one way of it, for the copy made through the
// service's handles and for the copies made ahead on other threads alike.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "dos/dos_types.h"
#include "dos/file_service.h"
#include "host/host_errors.h"
#include "host/host_file_handles.h"

namespace gp {

// How one copy's bytes are to go.
struct CopyFillWay {
  // A copy by blocks reads this much at a time and tells its progress
  // after each read; what it read goes out a write buffer at a time.
  std::size_t readStep = kWriteBuffer;
  // A file smaller than FileService::kKernelCopyFrom goes by the kernel
  // too, in one call, where the two file systems have not refused it.
  bool smallByKernel = false;
};

// What the fill gives: the service's CopyFill, and the failure behind one
// that failed (the source's or the copy's).
struct CopyFillResult {
  FileService::CopyFill fill = FileService::CopyFill::Filled;
  HostStatus status;
};

// Fills the copy `out` (a temporary just made, nothing in it) with the
// `size` bytes of `in`, from their start: by the kernel from
// FileService::kKernelCopyFrom on, else by blocks (holes of a sparse
// source left as holes), cut to `size`; then checks that `in` still has
// that size and the times of `stamp`, and gives `out` the times of
// `stamp`. kernelRefused: told true where the two file systems refuse a
// copy by the kernel, which then goes by blocks. `moved`, where given, is
// told the bytes in the copy so far and `size`.
CopyFillResult FillCopyFile(OpenFile& in, OpenFile& out, std::uint64_t size, const FileStamp& stamp,
                            const CopyFillWay& way, bool& kernelRefused,
                            const std::function<void(std::uint64_t, std::uint64_t)>& moved);

// Whether the file open as fd still has `size` bytes and the modification
// and change times of `stamp`: a write whose modification time was put
// back still moves the change time. Where the look fails, `failed` is set.
bool SourceStill(int fd, std::uint64_t size, const FileStamp& stamp, HostStatus& failed);

}  // namespace gp
