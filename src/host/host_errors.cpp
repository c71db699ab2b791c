#include "host/host_errors.h"

#include <cerrno>
#include <cstring>

#include "dos/dos_types.h"

namespace gp {

SysError LastError() { return SysError{errno != 0 ? errno : EIO}; }

std::string DescribeFailure(std::string_view what, std::string_view where, SysError why) {
  std::string text(what);
  text.append(" ").append(where).append(": ").append(std::strerror(why.code));
  return text;
}

int DosErrorOf(int e, int notFound) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return notFound;
    case ENAMETOOLONG:
    case ELOOP:
      return doserr::PathNotFound;
    case EACCES:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case EINVAL:
    case EXDEV:
      return doserr::AccessDenied;
    // Refused whatever the permissions say: an immutable or append-only
    // file (chattr +i), or a file system that protects it.
    case EPERM:
      return doserr::FileProtected;
    case ENOTSUP:
    case ENOSYS:
      return doserr::NotSupported;
    case EISDIR:
      return doserr::IsDirectory;
    case ETXTBSY:
      return doserr::SharingViolation;
    case EROFS:
      return doserr::WriteProtect;
    case ENOSPC:
    case EDQUOT:
      return doserr::DiskFull;
    case EFBIG:
      return doserr::FileTooLarge;
    case EMFILE:
    case ENFILE:
      return doserr::TooManyOpenFiles;
    case ENOMEM:
      return doserr::InsufficientMemory;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case ENOTCONN:
      return doserr::NotReady;
    case EIO:
    default:
      return doserr::GeneralFailure;
  }
}

int DosErrorOf(int e) { return DosErrorOf(e, doserr::FileNotFound); }

int WriteErrorOf(int e) {
  switch (e) {
    case EBADF:
      return doserr::AccessDenied;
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
      return doserr::WriteFault;
  }
}

HostStatus CallFailed(std::string_view what, std::string_view where, SysError why, int notFound) {
  return HostStatus::Failed(DosErrorOf(why.code, notFound), DescribeFailure(what, where, why));
}

HostStatus WriteFailed(std::string_view what, std::string_view where, SysError why) {
  return HostStatus::Failed(WriteErrorOf(why.code), DescribeFailure(what, where, why));
}

}  // namespace gp
