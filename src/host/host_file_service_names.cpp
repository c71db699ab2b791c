// The host file service's calls on names and directories: delete, rename,
// make and remove a directory, the current directory and the free space.

#include "host/host_file_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "dos/dos_names.h"
#include "host/host_entries.h"

namespace gp {

// Removes a file in a fixed order: resolve the entry, refuse directories and read-only files,
// unlink, and after success bring the name cache and the attribute store up to date. A failed
// unlink leaves both as they were.
bool HostFileService::Delete(std::string_view path) {
  ResolvedPath r;
  if (!Report(resolver_.Resolve(path, false, r))) return false;
  std::string host = r.HostPath();
  if (r.AtRoot() || S_ISDIR(r.st.st_mode)) return Fail(DosError::AccessDenied, host + ": a directory");
  // unlink asks for write permission on the directory, not on the file, so the DOS read-only bit
  // has to be enforced here.
  if ((AttributesOf(r) & attr::ReadOnly) != 0) {
    return Fail(DosError::AccessDenied, host + ": read-only");
  }
  std::string key;
  AttribStore* store = StoreOf(r, &key);
  if (unlink(host.c_str()) != 0) return Report(CallFailed("cannot delete", host, LastError()));
  names_.Removed(r.ParentPath(), r.host.back());
  // Extended attributes go with the file itself, but a store's record is kept by key and would
  // pass to a later file of the same name.
  if (store != nullptr) store->Drop(key);
  return true;
}

// Renames or moves an entry, file or directory, within one drive. The old path is resolved to the
// entry itself, the new one to its parent directory plus a last name that need not exist yet.
bool HostFileService::Rename(std::string_view oldPath, std::string_view newPath) {
  ResolvedPath from;
  if (!Report(resolver_.Resolve(oldPath, false, from))) return false;
  ResolvedPath to;
  if (!Report(resolver_.Resolve(newPath, true, to))) return false;
  if (from.drive != to.drive) return Fail(DosError::NotSameDevice, "not the same drive");
  if (from.AtRoot()) return Fail(DosError::AccessDenied, "cannot rename a root");
  if (!IsValidDosName(to.last)) return Fail(DosError::InvalidName, "not a DOS name: " + to.last);
  if (IsPrivateHostName(to.last))
    return Fail(DosError::AccessDenied, to.last + ": a name kept for copies");
  std::string fromHost = from.HostPath();
  std::string dir = to.HostPath();
  std::string existing;
  struct stat st;
  // The lookup goes by DOS name, so it also finds a host entry spelled differently. Renaming
  // readme.txt to README.TXT finds readme.txt itself, whose path equals fromHost, and goes on; any
  // other owner of the name stops the rename.
  if (SysError missing = names_.Find(to.root, dir, to.last, existing, st); missing.Ok()) {
    // Only the entry itself may hold the new name (a change of case).
    if (HostJoin(dir, existing) != fromHost) return Fail(DosError::AccessDenied, to.last + " exists");
  } else if (!missing.Missing()) {
    // With the directory unreadable, nobody knows whether the name is free, so the rename stops.
    return Report(CallFailed("cannot read", dir, missing, DosError::PathNotFound));
  }
  std::string toHost = HostJoin(dir, to.last);
  // The entry already has exactly this name; a no-replace rename onto itself would fail with
  // EEXIST.
  if (toHost == fromHost) return true;
  // A plain rename would silently replace a file that took the name after the lookup above; with
  // this flag the kernel refuses instead.
  if (renameat2(AT_FDCWD, fromHost.c_str(), AT_FDCWD, toHost.c_str(), RENAME_NOREPLACE) != 0) {
    const SysError refused = LastError();
    // EINVAL also comes from moving a directory into its own subtree; the plain rename below then
    // fails the same way and reports it.
    if (refused.code != EINVAL && refused.code != ENOSYS) {
      return Report(CallFailed("cannot rename", fromHost, refused));
    }
    // A file system without no-replace renames: check, then rename.
    if (lstat(toHost.c_str(), &st) == 0) return Fail(DosError::AccessDenied, toHost + " exists");
    if (rename(fromHost.c_str(), toHost.c_str()) != 0)
      return Report(CallFailed("cannot rename", fromHost, LastError()));
  }
  names_.Removed(from.ParentPath(), from.host.back());
  names_.Added(dir, to.last);
  std::string fromKey;
  // The record follows the entry where the same store serves the new directory, and is otherwise
  // dropped. Without a store there is nothing to move, as extended attributes stay with the inode.
  if (AttribStore* store = StoreOf(from, &fromKey)) {
    if (stores_.InDir(to.root, dir) == store)
      store->Move(fromKey, store->KeyOf(dir, to.last));
    else
      store->Drop(fromKey);
  }
  return true;
}

bool HostFileService::MakeDir(std::string_view path) {
  ResolvedPath r;
  if (!Report(resolver_.Resolve(path, true, r))) return false;
  if (!IsValidDosName(r.last)) return Fail(DosError::InvalidName, "not a DOS name: " + r.last);
  if (IsPrivateHostName(r.last))
    return Fail(DosError::AccessDenied, r.last + ": a name kept for copies");
  std::string dir = r.HostPath();
  std::string existing;
  struct stat st;
  // mkdir compares exact host names: beside an existing docs it could make DOCS, leaving two
  // entries for one DOS name. This lookup catches that.
  const SysError missing = names_.Find(r.root, dir, r.last, existing, st);
  if (missing.Ok()) return Fail(DosError::AccessDenied, r.last + " exists");
  if (!missing.Missing()) {
    return Report(CallFailed("cannot read", dir, missing, DosError::PathNotFound));
  }
  std::string host = HostJoin(dir, r.last);
  if (mkdir(host.c_str(), 0777) != 0) {
    const SysError why = LastError();
    return Report(CallFailed("cannot make", host, why, DosError::PathNotFound));
  }
  names_.Added(dir, r.last);
  // Whatever the store knew of an older entry of that name is not the new
  // directory's.
  if (AttribStore* store = stores_.InDir(r.root, dir)) store->Drop(store->KeyOf(dir, r.last));
  return true;
}

bool HostFileService::RemoveDir(std::string_view path) {
  ResolvedPath r;
  if (!Report(resolver_.Resolve(path, false, r, DosError::PathNotFound))) return false;
  std::string host = r.HostPath();
  if (!S_ISDIR(r.st.st_mode)) return Fail(DosError::PathNotFound, host + ": not a directory");
  if (r.AtRoot()) return Fail(DosError::AccessDenied, "cannot remove a root");
  // The current directory is a record in the resolver, unknown to rmdir, so it is checked here.
  // With A\B current, A\B is refused at this point, while A is refused by rmdir as not empty.
  if (resolver_.Current(r.drive).host == r.host) {
    return Fail(DosError::CurrentDirectory, host + ": the current directory");
  }
  std::string key;
  AttribStore* store = StoreOf(r, &key);
  if (rmdir(host.c_str()) != 0)
    return Report(CallFailed("cannot remove", host, LastError(), DosError::PathNotFound));
  names_.Removed(r.ParentPath(), r.host.back());
  if (store != nullptr) store->Drop(key);
  return true;
}

bool HostFileService::ChangeDir(std::string_view path) {
  ResolvedPath r;
  if (!Report(resolver_.Resolve(path, false, r, DosError::PathNotFound))) return false;
  if (!S_ISDIR(r.st.st_mode)) return Fail(DosError::PathNotFound, r.HostPath() + ": not a directory");
  resolver_.SetCurrent(r.drive, CurrentDir{std::move(r.host), std::move(r.dos)});
  // Unlike the DOS CD command, a path with a drive letter also makes that drive the default.
  if (path.size() >= 2 && path[1] == ':') resolver_.SetDefaultDrive(r.drive);
  return true;
}

bool HostFileService::GetCurrentDir(char drive, std::string& path) {
  const char d = drive == '\0' ? resolver_.DefaultDrive() : UpperDriveLetter(drive);
  if (!resolver_.Drives().HasDrive(d))
    return Fail(DosError::InvalidDrive, std::string("no drive ") + d + ":");
  const CurrentDir& cur = resolver_.Current(d);
  // A root gives "C:\" with its backslash; deeper directories give "C:\A\B" with none at the end.
  path = std::string(1, d) + ":\\";
  for (std::size_t i = 0; i < cur.dos.size(); ++i) {
    if (i > 0) path += '\\';
    path += cur.dos[i];
  }
  return true;
}

bool HostFileService::DiskFree(char drive, DiskInfo& info) {
  const char d = drive == '\0' ? resolver_.DefaultDrive() : UpperDriveLetter(drive);
  const DriveTable& drives = resolver_.Drives();
  if (!drives.HasDrive(d)) return Fail(DosError::InvalidDrive, std::string("no drive ") + d + ":");
  // A drive whose directory is missing reports the file system it would be on.
  std::string at = drives.Root(d);
  struct statvfs vfs;
  // Climbs one directory per failure: for a missing /data/dos/c it tries /data/dos, then /data,
  // then /. A failure at / ends the loop.
  while (statvfs(at.c_str(), &vfs) != 0) {
    const SysError why = LastError();
    if (at == "/" || at.empty()) {
      return Fail(DosError::NotReady, DescribeFailure("cannot read the space of", drives.Root(d), why));
    }
    std::size_t slash = at.find_last_of('/');
    // For "/x" the part before the slash is empty, so the root is named outright.
    at = slash == 0 || slash == std::string::npos ? std::string("/") : at.substr(0, slash);
  }
  // statvfs counts blocks in f_frsize units; f_bsize stands in where that is zero.
  std::uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  if (vfs.f_blocks == 0) {
    // No fixed size: only a write that fails can tell there is no room.
    info = DiskInfo{};
    info.freeBytes = UINT64_MAX;
    info.bytesPerCluster = static_cast<std::uint32_t>(unit);
    info.sizeUnknown = true;
    handles_.SawFreeSpace(d, 0);
    return true;
  }
  info.sizeUnknown = false;
  // f_bavail leaves out blocks reserved for the superuser. The cast keeps the product in 64 bits:
  // 1000 blocks of 4096 give 4096000 bytes.
  info.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
  handles_.SawFreeSpace(d, info.freeBytes);
  info.totalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
  info.bytesPerCluster = static_cast<std::uint32_t>(unit);
  return true;
}

}  // namespace gp
