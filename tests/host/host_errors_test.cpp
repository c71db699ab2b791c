// The DOS error each host reason is reported as.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "dos/dos_types.h"
#include "host/host_errors.h"

namespace gp {
namespace {

TEST(HostErrors, EachReasonAsTheDosErrorThatNamesIt) {
  struct Case {
    int e;
    int dos;      // a failed call on an entry
    int written;  // a failed write or close
  };
  const Case cases[] = {
      {ENOENT, doserr::FileNotFound, doserr::WriteFault},
      {ENOTDIR, doserr::FileNotFound, doserr::WriteFault},
      {ENAMETOOLONG, doserr::PathNotFound, doserr::WriteFault},
      {ELOOP, doserr::PathNotFound, doserr::WriteFault},
      {EACCES, doserr::AccessDenied, doserr::WriteFault},
      {EPERM, doserr::FileProtected, doserr::FileProtected},
      {ENOTSUP, doserr::NotSupported, doserr::WriteFault},
      {ENOSYS, doserr::NotSupported, doserr::WriteFault},
      {EXDEV, doserr::AccessDenied, doserr::WriteFault},
      {EEXIST, doserr::AccessDenied, doserr::WriteFault},
      {EISDIR, doserr::IsDirectory, doserr::WriteFault},
      {ETXTBSY, doserr::SharingViolation, doserr::WriteFault},
      {EROFS, doserr::WriteProtect, doserr::WriteProtect},
      {ENOSPC, doserr::DiskFull, doserr::DiskFull},
      {EDQUOT, doserr::DiskFull, doserr::DiskFull},
      {EFBIG, doserr::FileTooLarge, doserr::FileTooLarge},
      {EMFILE, doserr::TooManyOpenFiles, doserr::WriteFault},
      {ENOMEM, doserr::InsufficientMemory, doserr::WriteFault},
      {ENXIO, doserr::NotReady, doserr::NotReady},
      {ENOMEDIUM, doserr::NotReady, doserr::NotReady},
      {ENOTCONN, doserr::NotReady, doserr::NotReady},
      {EIO, doserr::GeneralFailure, doserr::WriteFault},
      {EBADF, doserr::GeneralFailure, doserr::AccessDenied},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::strerror(k.e));
    EXPECT_EQ(DosErrorOf(k.e), k.dos);
    EXPECT_EQ(WriteErrorOf(k.e), k.written);
  }
  // A missing entry means what the caller looked for.
  EXPECT_EQ(DosErrorOf(ENOENT, doserr::PathNotFound), doserr::PathNotFound);
}

}  // namespace
}  // namespace gp
