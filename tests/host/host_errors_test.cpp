// The DOS error each host reason is reported as.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "dos/dos_types.h"
#include "host/host_errors.h"

namespace gp {
namespace {

// Puts one errno through both mappings, since the same reason is reported differently for a call
// on an entry and for a write or close: EACCES is AccessDenied for the first and WriteFault for
// the second.
TEST(HostErrors, EachReasonAsTheDosErrorThatNamesIt) {
  struct Case {
    int e;
    DosError dos;      // a failed call on an entry
    DosError written;  // a failed write or close
  };
  // In the write column WriteFault is the general answer. Reasons that tell the user more keep
  // their own code there too: a protected file or disk, a full disk, a file too large, a drive not
  // ready. EBADF becomes AccessDenied because write gives it for a descriptor not opened for
  // writing.
  const Case cases[] = {
      {ENOENT, DosError::FileNotFound, DosError::WriteFault},
      {ENOTDIR, DosError::FileNotFound, DosError::WriteFault},
      {ENAMETOOLONG, DosError::PathNotFound, DosError::WriteFault},
      {ELOOP, DosError::PathNotFound, DosError::WriteFault},
      {EACCES, DosError::AccessDenied, DosError::WriteFault},
      {EPERM, DosError::FileProtected, DosError::FileProtected},
      {ENOTSUP, DosError::NotSupported, DosError::WriteFault},
      {ENOSYS, DosError::NotSupported, DosError::WriteFault},
      {EXDEV, DosError::AccessDenied, DosError::WriteFault},
      {EEXIST, DosError::AccessDenied, DosError::WriteFault},
      {EISDIR, DosError::IsDirectory, DosError::WriteFault},
      {ETXTBSY, DosError::SharingViolation, DosError::WriteFault},
      {EROFS, DosError::WriteProtect, DosError::WriteProtect},
      {ENOSPC, DosError::DiskFull, DosError::DiskFull},
      {EDQUOT, DosError::DiskFull, DosError::DiskFull},
      {EFBIG, DosError::FileTooLarge, DosError::FileTooLarge},
      {EMFILE, DosError::TooManyOpenFiles, DosError::WriteFault},
      {ENOMEM, DosError::InsufficientMemory, DosError::WriteFault},
      {ENXIO, DosError::NotReady, DosError::NotReady},
      {ENOMEDIUM, DosError::NotReady, DosError::NotReady},
      {ENOTCONN, DosError::NotReady, DosError::NotReady},
      {EIO, DosError::GeneralFailure, DosError::WriteFault},
      {EBADF, DosError::GeneralFailure, DosError::AccessDenied},
  };
  for (const Case& k : cases) {
    // The trace names the errno in words, as the two checks below would otherwise show bare codes.
    SCOPED_TRACE(std::strerror(k.e));
    EXPECT_EQ(DosErrorOf(k.e), k.dos);
    EXPECT_EQ(WriteErrorOf(k.e), k.written);
  }
  // A missing entry means what the caller looked for.
  EXPECT_EQ(DosErrorOf(ENOENT, DosError::PathNotFound), DosError::PathNotFound);
}

}  // namespace
}  // namespace gp
