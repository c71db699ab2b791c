/*
 * Turns errno values into the DOS errors and texts that a HostStatus carries. DosErrorOf is the
 * base table; WriteErrorOf hands it only the codes that keep their meaning for a write. CallFailed
 * and WriteFailed differ in which of the two they ask.
 */
#include "host/host_errors.h"

#include <cerrno>
#include <cstring>

#include "dos/dos_types.h"

namespace gp {

SysError LastError() { return SysError{errno != 0 ? errno : EIO}; }

std::string DescribeFailure(std::string_view what, std::string_view where, SysError why) {
  std::string text(what);
  // strerror may reuse its buffer on a later call, so its words are copied at once.
  text.append(" ").append(where).append(": ").append(std::strerror(why.code));
  return text;
}

DosError DosErrorOf(int e, DosError notFound) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      // The one answer that depends on the caller; the codes below mean the same for files and
      // directories.
      return notFound;
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::PathNotFound;
    case EACCES:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case EINVAL:
    case EXDEV:
      return DosError::AccessDenied;
    // Refused whatever the permissions say: an immutable or append-only
    // file (chattr +i), or a file system that protects it.
    case EPERM:
      return DosError::FileProtected;
    case ENOTSUP:
    case ENOSYS:
      return DosError::NotSupported;
    case EISDIR:
      return DosError::IsDirectory;
    case ETXTBSY:
      return DosError::SharingViolation;
    case EROFS:
      return DosError::WriteProtect;
    case ENOSPC:
    case EDQUOT:
      return DosError::DiskFull;
    case EFBIG:
      return DosError::FileTooLarge;
    case EMFILE:
    case ENFILE:
      return DosError::TooManyOpenFiles;
    case ENOMEM:
      return DosError::InsufficientMemory;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case ENOTCONN:
      return DosError::NotReady;
    case EIO:
    // 0 ends here too, so a caller must test Ok() first or success is reported as a failure.
    default:
      return DosError::GeneralFailure;
  }
}

DosError DosErrorOf(int e) { return DosErrorOf(e, DosError::FileNotFound); }

DosError WriteErrorOf(int e) {
  switch (e) {
    // write gives this for a descriptor not open for writing; DosErrorOf would make it
    // GeneralFailure.
    case EBADF:
      return DosError::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EROFS:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case ENOTCONN:
    case EPERM:
      return DosErrorOf(e);
    default:
      // EIO, for one, becomes WriteFault here but GeneralFailure in DosErrorOf.
      return DosError::WriteFault;
  }
}

HostStatus CallFailed(std::string_view what, std::string_view where, SysError why, DosError notFound) {
  // Both halves come from why, so a changed errno does no harm.
  return HostStatus::Failed(DosErrorOf(why.code, notFound), DescribeFailure(what, where, why));
}

HostStatus WriteFailed(std::string_view what, std::string_view where, SysError why) {
  return HostStatus::Failed(WriteErrorOf(why.code), DescribeFailure(what, where, why));
}

}  // namespace gp
