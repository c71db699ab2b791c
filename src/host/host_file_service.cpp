/*
 * Carries out DOS-style file calls on host files: searches, attributes, opening, creating, and
 * reads and writes by handle. A path call first has the resolver turn the DOS path into a host
 * directory or entry, then hands the result to the name cache, the attribute stores or the handle
 * table. Calls on an open handle mostly pass straight to that table. Failures are turned by Report
 * into the DOS error the program sees, except in the quick read path, which fails silently so that
 * the long way can be tried. Attribute changes held in the stores are written back by
 * FinishCommand, and once more at destruction.
 */
#include "host/host_file_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "dos/dos_names.h"
#include "host/host_copy_job.h"
#include "host/host_entries.h"

namespace gp {

// The whole value has to be a decimal number from 1 to 64, or the default of 4 holds. So "8" gives
// 8, while "8x" stops at the x, and "0" and "65" are out of range. A number too large for a long
// comes back from strtol as the largest long and is refused by the same range check.
unsigned CopyThreadsFromEnvironment() {
  constexpr unsigned kDefault = 4;
  const char* value = std::getenv("GP_COPY_THREADS");
  if (value == nullptr || *value == '\0') return kDefault;
  char* end = nullptr;
  const long n = std::strtol(value, &end, 10);
  return *end == '\0' && n >= 1 && n <= 64 ? static_cast<unsigned>(n) : kDefault;
}

// The two settle ages go to different caches: the one for listings to the name cache, the one for
// attributes to the attribute memo. The drive table is moved into the resolver, which also works
// with that name cache, while the search and the copies share one set of stores.
HostFileService::HostFileService(DriveTable drives, unsigned copyThreads, SettleAges settle)
    : names_(settle.listings),
      resolver_(std::move(drives), names_),
      search_(stores_),
      copies_(stores_),
      memo_(settle.attributes) {
  SetCopyThreads(copyThreads);
}

// Nobody is left to hear of a failure: what is not written reads as changed.
HostFileService::~HostFileService() { static_cast<void>(stores_.WriteBack()); }

// Gives the attribute store that serves the entry's directory and device, or null where there is
// none. The root is turned away first because it has no last host name to build a key from. The
// key is written only when a store is found, so a caller has to test the store before using it.
AttribStore* HostFileService::StoreOf(const ResolvedPath& r, std::string* key) {
  if (r.AtRoot()) return nullptr;
  const std::string dir = r.ParentPath();
  AttribStore* store = stores_.For(r.root, dir, r.st.st_dev);
  if (store != nullptr && key != nullptr) *key = store->KeyOf(dir, r.host.back());
  return store;
}

bool HostFileService::FinishCommand() {
  copies_.Release();
  return Report(stores_.WriteBack());
}

// An Ok status short-circuits to true and never reaches Fail, so an earlier failure is not
// overwritten by a success. Callers rely on Fail giving false, which lets them return this result
// directly.
bool HostFileService::Report(HostStatus status) {
  return status.Ok() || Fail(status.dosError, std::move(status.reason));
}

// For methods that return a handle: the bool from Report is dropped because kNoFile already tells
// the caller. It is meant for failures only, since an Ok status would return kNoFile with no error
// recorded.
FileHandle HostFileService::Refuse(HostStatus failure) {
  Report(std::move(failure));
  return kNoFile;
}

// --- searching --------------------------------------------------------------

bool HostFileService::StartSearch(std::string_view pattern, std::uint8_t mask, SearchLooks looks,
                                  FindState& state, DirEntry& entry) {
  state = FindState{};  // a failed start leaves no search under way
  ResolvedPath where;
  // Passing true leaves the last part of the path unmatched in `last` and makes HostPath the
  // directory, so a pattern with wildcards gets through. With false the last part has to be found
  // too and becomes the last element of `host`.
  if (!Report(resolver_.Resolve(pattern, true, where))) return false;
  return Report(search_.First(where, mask, looks, state, entry));
}

bool HostFileService::FindFirst(std::string_view pattern, std::uint8_t mask, FindState& state,
                                DirEntry& entry) {
  return StartSearch(pattern, mask, SearchLooks::Everything, state, entry);
}

bool HostFileService::FindFirstMarks(std::string_view pattern, std::uint8_t mask, FindState& state,
                                     DirEntry& entry) {
  return StartSearch(pattern, mask, SearchLooks::Marks, state, entry);
}

bool HostFileService::FindFirstChanged(std::string_view pattern, std::uint8_t mask, FindState& state,
                                       DirEntry& entry) {
  return StartSearch(pattern, mask, SearchLooks::ChangedSizes, state, entry);
}

// Whatever makes the search stop, the program sees it as the ordinary end of the listing.
bool HostFileService::FindNext(FindState& state, DirEntry& entry) {
  if (search_.Next(state, entry)) return true;
  return Fail(DosError::NoMoreFiles, "no more files");
}

// --- attributes ---------------------------------------------------------------

std::uint8_t HostFileService::AttributesOf(const ResolvedPath& r) {
  // With the directory held open the entry is looked at through its descriptor and the memo can
  // answer; without one the full host path is used and the memo is not involved.
  AttribStore* store = StoreOf(r);
  return r.dir ? ReadHostAttributesAt(r.dir->fd, r.ParentPath(), r.host.back(), r.st, r.link, &memo_,
                                      store)
               : ReadHostAttributes(r.HostPath(), r.host.back(), r.st, store);
}

SysError HostFileService::StoreAttributesOf(const ResolvedPath& r, bool follow,
                                            std::uint8_t attributes) {
  AttribStore* store = StoreOf(r);
  // The lambda captures `store` by reference, so the second call further down writes to the store
  // adopted in between rather than repeating the attempt that was refused.
  auto write = [&] {
    return r.dir ? WriteHostAttributesAt(r.dir->fd, r.ParentPath(), r.host.back(), r.st, follow,
                                         attributes, &memo_, store)
                 : WriteHostAttributes(r.HostPath(), r.st, attributes, store);
  };
  SysError refused = write();
  // A file system that turned out to keep no extended attributes after all
  // gets a store from now on.
  if (store == nullptr && (refused.code == ENOTSUP || refused.code == EOPNOTSUPP)) {
    store = stores_.Adopt(r.root, r.ParentPath(), r.st.st_dev);
    // When no store can be adopted, the first refusal stands and is what the caller reports.
    if (store != nullptr) refused = write();
  }
  return refused;
}

bool HostFileService::GetAttributes(std::string_view path, std::uint8_t& attributes) {
  ResolvedPath r;
  if (!Report(resolver_.Resolve(path, false, r))) return false;
  if (r.AtRoot()) return Fail(DosError::FileNotFound, "the root has no attributes");
  attributes = AttributesOf(r);
  return true;
}

bool HostFileService::SetAttributes(std::string_view path, std::uint8_t attributes) {
  ResolvedPath r;
  if (!Report(resolver_.Resolve(path, false, r))) return false;
  if (r.AtRoot()) return Fail(DosError::AccessDenied, "the root has no attributes");
  // `r.link` is passed as the follow flag, so that for an entry reached through a link the write
  // goes to what the link leads to.
  if (SysError refused = StoreAttributesOf(r, r.link, attributes); !refused.Ok()) {
    return Report(CallFailed("cannot set attributes of", r.HostPath(), refused));
  }
  return true;
}

// --- files ------------------------------------------------------------------------

bool HostFileService::TrustedEntry(std::string_view path, ResolvedPath& r, std::string& host) {
  // Finds the host name of a file from what the name cache already vouches for. It needs a trusted
  // resolution and an open directory descriptor. False means only that the quick way is closed,
  // not that the file is absent, so nothing is reported here.
  if (!resolver_.Resolve(path, true, r).Ok() || !r.trusted || !r.dir) return false;
  switch (names_.NameTrusted(r.HostPath(), r.dirDev, r.dirIno, r.last, host)) {
    case HostNameCache::Trusted::Found:
      return true;
    case HostNameCache::Trusted::Missing:
      return false;
    case HostNameCache::Trusted::NoTable:
      // With no table to consult, the upper-cased DOS name is only a guess at the host name. The
      // caller's openat settles it: if no such entry exists the open fails and the long way
      // searches properly.
      if (!IsValidDosName(r.last)) return false;
      host = DosUpper(r.last);
      return true;
  }
  return false;
}

// The quick way to open a file for reading. On any false the handle is untouched, no descriptor is
// left open and no failure is reported, so Open can start again from the path.
bool HostFileService::OpenForReading(std::string_view path, std::uint32_t unitSize,
                                     FileHandle& handle) {
  ResolvedPath r;
  std::string host;
  if (!TrustedEntry(path, r, host)) return false;
  // Taken while `r` still names the directory; once the file name is pushed onto `r.host` below,
  // HostPath would include the file.
  const std::string dir = r.HostPath();
  // Not through a link: one inside the drive is checked the long way.
  // Non-blocking, so that an entry swapped for a FIFO cannot hang the open;
  // on a regular file the flag changes nothing.
  const int fd =
      openat(r.dir->fd, host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  // The check is made on the descriptor, so it judges the entry that was really opened and not
  // what a listing said earlier.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->unit = unitSize;
  f->writable = false;
  // This look is kept as fresh, which spares GetOpenAttributes another fstat as long as nothing
  // has changed through the handle.
  f->looked = st;
  f->lookFresh = true;
  f->entryDir = dir;
  f->entryName = host;
  // Completes `r` as if the whole path had been resolved, because StoreOf works from the parent
  // path, the last host name and `st`. The name is moved from here on, so `entryName` has to be
  // copied before this.
  r.host.push_back(std::move(host));
  r.dos.push_back(r.last);
  r.st = st;
  f->store = StoreOf(r, &f->storeKey);
  handle = handles_.Add(std::move(f));
  return true;
}

FileHandle HostFileService::Open(std::string_view path, OpenMode mode, std::uint32_t unitSize) {
  // Tested before the quick way, which does not look at the unit size itself.
  if (unitSize == 0) return Refuse(DosError::GeneralFailure, "unit size 0");
  // A file read from a watched directory is opened straight from its
  // table; anything else, and every failure, takes the long way, which
  // tells the failure.
  if (FileHandle quick = kNoFile; mode == OpenMode::Read && OpenForReading(path, unitSize, quick))
    return quick;
  ResolvedPath r;
  if (!Report(resolver_.Resolve(path, false, r))) return kNoFile;
  std::string host = r.HostPath();
  if (r.AtRoot() || !S_ISREG(r.st.st_mode))
    return Refuse(DosError::AccessDenied, host + ": not a file");
  // The attributes matter only for the read-only bit, which does not hinder reading, so a read
  // saves the lookup.
  const std::uint8_t attributes = mode == OpenMode::Read ? 0 : AttributesOf(r);
  if ((attributes & attr::ReadOnly) != 0) return Refuse(DosError::AccessDenied, host + ": read-only");
  FileHandle handle = kNoFile;
  // The result of Report is not needed: on failure `handle` keeps kNoFile, and that is what is
  // tested and returned.
  Report(handles_.Open(r.DirFdOr(), r.host.back(), host, mode, unitSize, handle));
  if (handle != kNoFile) {
    OpenFile* f = handles_.Find(handle);
    f->store = StoreOf(r, &f->storeKey);
    f->entryDir = r.ParentPath();
    f->entryName = r.host.back();
  }
  return handle;
}

// Creates the file or empties an existing one, and returns its handle. `where` has to be resolved
// to the directory with the DOS name in `where.last`; `hostName` is used only when no entry has
// that DOS name, since an existing file keeps the host name it has. The checks for file type and
// the read-only bit come before the cut, so a refused file keeps its contents.
FileHandle HostFileService::CreateHost(const ResolvedPath& where, const std::string& hostName,
                                       std::uint32_t unitSize) {
  if (unitSize == 0) return Refuse(DosError::GeneralFailure, "unit size 0");
  std::string dir = where.HostPath();
  std::string existing;
  struct stat st;
  int fd = -1;
  std::string host;
  bool cut = false;    // an existing file, to be cut once it is known not to be the source
  bool fresh = false;  // made just now by the open below
  using Trusted = HostNameCache::Trusted;
  Trusted known = where.trusted ? names_.FindTrusted(where.root, dir, where.dirDev, where.dirIno,
                                                     where.last, existing, st)
                                : Trusted::NoTable;
  // Starts as "not there" so that a trusted answer of Missing goes to the creating branch without
  // another lookup.
  SysError missing{ENOENT};
  if (known == Trusted::NoTable) {
    missing = names_.Find(where.root, dir, where.last, existing, st);
    // Any failure of the lookup counts as Missing here, and the code kept in `missing` tells the
    // cases apart: ENOENT leads to creating the file, while something like EACCES is refused as a
    // directory that cannot be read.
    known = missing.Ok() ? Trusted::Found : Trusted::Missing;
  }
  SysError unopened;
  if (known == Trusted::Found) {
    host = HostJoin(dir, existing);
    if (!S_ISREG(st.st_mode)) return Refuse(DosError::AccessDenied, host + ": not a file");
    if ((ReadHostAttributes(host, existing, st, stores_.For(where.root, dir, st.st_dev)) &
         attr::ReadOnly) != 0) {
      return Refuse(DosError::AccessDenied, host + ": read-only");
    }
    // O_RDWR never waits, even on a FIFO swapped in since the lookup.
    fd = open(host.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) unopened = LastError();
    cut = true;
  } else if (!missing.Missing()) {
    return Refuse(CallFailed("cannot read", dir, missing, DosError::PathNotFound));
  } else {
    host = HostJoin(dir, hostName);
    // O_EXCL: an entry of that host name that has no such DOS name (another
    // file whose alias moved, a FIFO, a link out of the drive) is left alone.
    const int how = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY;
    fd = where.dir ? openat(where.dir->fd, hostName.c_str(), how, 0666) : open(host.c_str(), how, 0666);
    if (fd < 0) unopened = LastError();
    fresh = fd >= 0;
    // The name cache is told at once, so that the next lookup in this directory finds the new
    // entry; the failure path below has to take it back.
    if (fd >= 0) names_.Added(dir, hostName);
  }
  if (fd < 0) return Refuse(CallFailed("cannot create", host, unopened, DosError::PathNotFound));
  // A file made just now with O_EXCL is a new regular file, so neither
  // another kind of entry nor the source.
  if (!fresh && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return Refuse(DosError::AccessDenied, host + ": not a file");
  }
  if (cut && ftruncate(fd, 0) != 0) {
    const SysError why = LastError();
    close(fd);
    return Refuse(CallFailed("cannot cut", host, why));
  }
  AttribStore* store = stores_.For(where.root, dir, st.st_dev);
  // Cuts the directory and its slash off the host path. For "/data/c/A.TXT" in "/data/c" that
  // drops 7 + 1 characters and leaves "A.TXT". The directory "/" already ends in the slash, so
  // only 1 is dropped.
  const std::string name = host.substr(dir.size() + (dir == "/" ? 0 : 1));
  const std::string key = store != nullptr ? store->KeyOf(dir, name) : std::string();
  // The archive bit goes to the store where there is one and otherwise to the open file itself. A
  // handle is made only once this has succeeded.
  if (SysError unmarked =
          store != nullptr ? MarkArchiveInStore(*store, key, fresh) : MarkArchiveStored(fd, fresh);
      !unmarked.Ok()) {
    close(fd);
    // Only a file made by this call is removed again. One that existed before stays, though it has
    // already been cut to nothing.
    if (fresh) {
      unlink(host.c_str());
      names_.Removed(dir, name);
    }
    return Refuse(CallFailed("cannot set the archive bit of", host, unmarked));
  }
  auto f = std::make_unique<OpenFile>();
  f->store = store;
  f->storeKey = key;
  f->fd = fd;
  f->unit = unitSize;
  // The bit has just been set, so the first write through the handle need not set it again.
  f->archiveMarked = true;
  f->size = 0;  // made or cut just now
  f->drive = where.drive;
  return handles_.Add(std::move(f));
}

FileHandle HostFileService::Create(std::string_view path, std::uint32_t unitSize) {
  ResolvedPath r;
  if (!Report(resolver_.Resolve(path, true, r))) return kNoFile;
  // The resolver leaves the last part unmatched, so wildcards or a malformed name have to be
  // caught here before they become a host file name.
  if (!IsValidDosName(r.last)) return Refuse(DosError::InvalidName, "not a DOS name: " + r.last);
  if (IsPrivateHostName(r.last))
    return Refuse(DosError::AccessDenied, r.last + ": a name kept for copies");
  return CreateHost(r, r.last, unitSize);
}

bool HostFileService::GetOpenAttributes(FileHandle file, std::uint8_t& attributes) {
  OpenFile* f = handles_.Find(file);
  if (f == nullptr) return Fail(DosError::InvalidHandle, "no such file handle");
  // Handles from CreateHost carry no entry name, so they are refused here; only the two ways of
  // opening by path fill it in.
  if (f->entryName.empty()) return Fail(DosError::InvalidHandle, "not opened by path");
  // The last look is used again while it is fresh. If fstat fails the flag stays false, so the
  // next call asks again.
  if (!f->lookFresh) {
    if (fstat(f->fd, &f->looked) != 0)
      return Report(CallFailed("cannot stat", f->entryName, LastError()));
    f->lookFresh = true;
  }
  // The descriptor reaches what a link inside the drive leads to, as a
  // look by path follows it; a store keeps the values by the name.
  attributes = f->store != nullptr ? ReadHostAttributesAt(-1, f->entryDir, f->entryName, f->looked,
                                                          false, &memo_, f->store)
                                   : ReadHostAttributesOf(f->fd, f->entryName, f->looked, &memo_);
  return true;
}

bool HostFileService::SetUnitSize(FileHandle file, std::uint32_t unitSize) {
  return Report(handles_.SetUnitSize(file, unitSize));
}

bool HostFileService::BlockRead(FileHandle file, void* buffer, std::uint32_t units,
                                std::uint32_t& unitsRead) {
  return Report(handles_.BlockRead(file, buffer, units, unitsRead));
}

// True can mean that the bytes were only collected for the handle. A failure to write them out may
// therefore show up in a later call, at the latest in Close.
bool HostFileService::BlockWrite(FileHandle file, const void* buffer, std::uint32_t units,
                                 std::uint32_t& unitsWritten) {
  return Report(handles_.BlockWrite(file, buffer, units, unitsWritten));
}

bool HostFileService::Seek(FileHandle file, std::uint64_t unit) {
  return Report(handles_.Seek(file, unit));
}

bool HostFileService::Truncate(FileHandle file) { return Report(handles_.Truncate(file)); }

bool HostFileService::FileSize(FileHandle file, std::uint64_t& units) {
  return Report(handles_.FileSize(file, units));
}

bool HostFileService::GetFileTime(FileHandle file, FileStamp& stamp) {
  return Report(handles_.GetFileTime(file, stamp));
}

bool HostFileService::SetFileTime(FileHandle file, const FileStamp& stamp) {
  return Report(handles_.SetFileTime(file, stamp));
}

// False covers both a failure and the end of the text, but only a failure is reported, so the end
// leaves no new error behind.
bool HostFileService::ReadTextByte(FileHandle file, std::uint8_t& byte) {
  bool end = false;
  return Report(handles_.ReadTextByte(file, byte, end)) && !end;
}

// The result matters after writing: it also tells of collected bytes that could not be written,
// even if each BlockWrite returned true.
bool HostFileService::Close(FileHandle file) { return Report(handles_.Close(file)); }

// --- entries looked at as they are (host_whole_file.cpp) ---------------------

bool HostFileService::LocateEntry(std::string_view path, HostEntry& out) {
  out = HostEntry{};
  ResolvedPath r;
  if (!Report(resolver_.Resolve(path, true, r))) return false;
  if (!IsValidDosName(r.last)) return Fail(DosError::InvalidName, "not a DOS name: " + r.last);
  out.root = r.root;
  out.dir = r.HostPath();
  struct stat followed;  // where a link leads: not what the caller asks
  if (const SysError found = names_.Find(r.root, out.dir, r.last, out.name, followed); !found.Ok()) {
    if (!found.Missing())
      return Report(CallFailed("cannot read", out.dir, found, DosError::PathNotFound));
    // A FIFO, or a link out of the drive or to nowhere, has no DOS name but
    // holds the host name the program would give the file.
    out.name = r.last;
  }
  const std::string host = HostJoin(out.dir, out.name);
  // lstat describes a link itself and not its target, unlike the `followed` result above. `out.st`
  // means something only when `exists` is true.
  out.exists = lstat(host.c_str(), &out.st) == 0;
  if (!out.exists) {
    const SysError why = LastError();
    if (!why.Missing()) return Report(CallFailed("cannot look at", host, why));
  }
  return true;
}

}  // namespace gp
