#include "host/host_attributes.h"

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string_view>
#include <utility>

#include "dos/dos_attrib.h"
#include "dos/dos_types.h"
#include "host/host_attrib_store.h"
#include "host/host_xattr.h"

namespace gp {
namespace {

constexpr std::uint8_t kStoredBits = attr::ReadOnly | attr::Hidden | attr::System | attr::Archive;

bool NoXattrSupport(int e) { return e == ENOTSUP || e == EOPNOTSUPP; }

}  // namespace

namespace {

// Whether the file's change time lies so far behind the coarse clock, which
// the file systems' change times come from, that a change made from now on
// moves it.
bool Settled(const struct stat& st) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  const auto at = [](const timespec& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  return at(st.st_ctim) + XattrMemo::kSettleAge < at(now);
}

// Reads through the memo, where there is one. Only values that were read
// (present or absent) are kept, never a failure to read.
template <typename Get>
auto Remembering(Get get, XattrMemo* memo, const struct stat& st) {
  return [get, memo, &st](const char* name) -> std::optional<std::string> {
    if (memo == nullptr) return get(name).value;
    if (const std::optional<std::string>* known = memo->Find(st, name)) return *known;
    XattrValue read = get(name);
    if (read.error.Ok() || read.error.code == ENODATA) memo->Keep(st, name, read.value);
    return std::move(read.value);
  };
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0 && a < 0) ? 1 : 0);
}

// Whether the file's modification time is the recorded one, at the
// resolution its file system keeps (precisionSec 1: to the nanosecond).
bool SameTime(const ChangeRecord& r, const struct stat& st, int precisionSec) {
  if (precisionSec <= 1) return r.mtimeSec == st.st_mtim.tv_sec && r.mtimeNsec == st.st_mtim.tv_nsec;
  return FloorDiv(r.mtimeSec, precisionSec) == FloorDiv(st.st_mtim.tv_sec, precisionSec);
}

// Every attribute but read-only, which only the permissions tell. get(name)
// reads one extended attribute of the entry; changed(record) tells whether
// the file is no longer as its change record saw it, and is asked only where
// a record decides the archive bit.
template <typename Get, typename Changed>
std::uint8_t DeriveMarks(Get get, std::string_view hostName, bool directory, Changed changed) {
  std::optional<std::string> raw = get(kDosAttribXattr);
  std::optional<DosAttribValue> stored = raw ? ParseDosAttrib(*raw) : std::nullopt;

  std::uint8_t a = stored ? static_cast<std::uint8_t>(stored->attrib & kStoredBits) : 0;
  if (directory) {
    a |= attr::Directory;
  } else if (!stored) {
    a |= attr::Archive;
  } else if ((a & attr::Archive) == 0) {
    std::optional<std::string> text = get(kChangeRecordXattr);
    std::optional<ChangeRecord> record = text ? ParseChangeRecord(*text) : std::nullopt;
    if (record && record->key == ChangeRecordKey(*raw) && changed(*record)) a |= attr::Archive;
  }
  if (!hostName.empty() && hostName.front() == '.') a |= attr::Hidden;
  return a;
}

// How a change record is held against a file: the resolution of its
// file system's times, and whether that file system's inode numbers name
// its files for good (a FAT driver's change with a rename or a remount, so
// there a record tells the file by its path alone).
struct RecordCheck {
  int precisionSec = 1;
  bool identity = true;
};

// birth() gives the file's birth time; it is asked last, only where all
// else matches, since it may cost a call of its own.
template <typename Birth>
bool ChangedSince(const ChangeRecord& record, const struct stat& st, RecordCheck check, Birth birth) {
  if (!SameTime(record, st, check.precisionSec) ||
      record.size != static_cast<std::uint64_t>(st.st_size))
    return true;
  if (!check.identity) return false;
  if (!record.identified || record.ino != static_cast<std::uint64_t>(st.st_ino)) return true;
  return record.birth && birth() != record.birth;
}

template <typename Get, typename Birth>
std::uint8_t DeriveAttributes(Get get, std::string_view hostName, const struct stat& st, Birth birth,
                              RecordCheck check = {}) {
  std::uint8_t a = DeriveMarks(get, hostName, S_ISDIR(st.st_mode), [&](const ChangeRecord& record) {
    return ChangedSince(record, st, check, birth);
  });
  if ((st.st_mode & S_IWUSR) == 0) a |= attr::ReadOnly;
  return a;
}

bool Unsupported(int e) { return e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS; }

// The text value an entry of a store stands for, as user.DOSATTRIB would
// hold it.
std::string StoredText(const StoredAttrib& e) { return BuildDosAttrib(std::nullopt, e.attrib, false); }

// An entry of an attribute store seen as the two extended attributes it
// stands for; the permissions are set through `inner`, where a file system
// that has none (a FAT driver in user space) is no failure: read-only is
// kept in the store as well.
template <typename Inner>
struct ByStore {
  Inner& inner;
  AttribStore& store;
  std::string key;

  std::optional<std::string> get(const char* name) {
    const std::optional<StoredAttrib> e = store.Find(key);
    if (!e) return std::nullopt;
    if (!IsChangeRecordName(name)) return StoredText(*e);
    if (!e->record) return std::nullopt;
    return FormatChangeRecord(ChangeRecord{e->mtimeSec, e->mtimeNsec, e->size,
                                           ChangeRecordKey(StoredText(*e)), e->identified, e->ino,
                                           std::nullopt});
  }
  SysError set(const char* name, const std::string& value) {
    StoredAttrib e = store.Find(key).value_or(StoredAttrib{});
    if (!IsChangeRecordName(name)) {
      const std::optional<DosAttribValue> parsed = ParseDosAttrib(value);
      const auto bits = static_cast<std::uint8_t>(parsed ? parsed->attrib & kStoredBits : 0);
      // A record holds only beside the value it was written with.
      if (bits != e.attrib) e.record = false;
      e.attrib = bits;
    } else {
      const std::optional<ChangeRecord> record = ParseChangeRecord(value);
      if (!record) return SysError{EINVAL};
      e.record = true;
      e.mtimeSec = record->mtimeSec;
      e.mtimeNsec = static_cast<std::int32_t>(record->mtimeNsec);
      e.size = record->size;
      e.identified = record->identified;
      e.ino = record->ino;
    }
    return store.Put(key, e);
  }
  SysError remove(const char* name) {
    std::optional<StoredAttrib> e = store.Find(key);
    if (!e) return {};
    if (!IsChangeRecordName(name)) return store.Put(key, std::nullopt);
    e->record = false;
    return store.Put(key, e);
  }
  SysError mode(mode_t m) {
    const SysError refused = inner.mode(m);
    return Unsupported(refused.code) ? SysError{} : refused;
  }
  // The store keeps the inode number only, and only where it names the
  // file for good.
  ChangeRecord identity(const struct stat& st) {
    ChangeRecord r;
    r.identified = store.StableIds();
    if (r.identified) r.ino = static_cast<std::uint64_t>(st.st_ino);
    return r;
  }
};

std::string DirOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::optional<BirthTime> NoBirth() { return std::nullopt; }

template <typename Inner>
std::uint8_t DeriveFromStore(Inner& inner, AttribStore& store, const std::string& key,
                             std::string_view hostName, const struct stat& st) {
  ByStore<Inner> at{inner, store, key};
  return DeriveAttributes([&](const char* name) { return at.get(name); }, hostName, st, NoBirth,
                          RecordCheck{store.PrecisionSec(), store.StableIds()});
}

struct NoMode {
  SysError mode(mode_t) { return SysError{ENOTSUP}; }
};

}  // namespace

std::uint8_t ReadHostAttributes(const std::string& path, std::string_view hostName,
                                const struct stat& st, AttribStore* store) {
  if (store != nullptr) {
    NoMode none;
    return DeriveFromStore(none, *store, store->KeyOf(DirOf(path), hostName), hostName, st);
  }
  return DeriveAttributes([&](const char* name) { return GetXattr(path, name).value; }, hostName, st,
                          [&] { return BirthTimeByPath(path, st); });
}

std::uint8_t ReadHostAttributesAt(int dirFd, const std::string& dir, const std::string& hostName,
                                  const struct stat& st, bool follow, XattrMemo* memo,
                                  AttribStore* store) {
  if (store != nullptr) {
    NoMode none;
    return DeriveFromStore(none, *store, store->KeyOf(dir, hostName), hostName, st);
  }
  auto get = [&](const char* name) { return GetXattrAt(dirFd, dir, hostName, follow, name); };
  return DeriveAttributes(Remembering(get, memo, st), hostName, st,
                          [&] { return BirthTimeAt(dirFd, dir, hostName, follow, st); });
}

std::optional<std::uint8_t> ReadHostMarksAt(int dirFd, const std::string& dir,
                                            const std::string& hostName) {
  XattrValue value = GetXattrAt(dirFd, dir, hostName, false, kDosAttribXattr);
  if (!value.error.Ok() && value.error.code != ENODATA) return std::nullopt;
  bool looked = true;
  auto get = [&](const char* name) -> std::optional<std::string> {
    if (!IsChangeRecordName(name)) return std::move(value.value);
    return GetXattrAt(dirFd, dir, hostName, false, name).value;
  };
  const std::uint8_t a = DeriveMarks(get, hostName, false, [&](const ChangeRecord& record) {
    struct stat st;
    std::optional<BirthTime> birth;
    looked = StatWithBirthAt(dirFd, hostName, st, birth) && S_ISREG(st.st_mode);
    return looked && ChangedSince(record, st, RecordCheck{}, [&] { return birth; });
  });
  if (!looked) return std::nullopt;
  return a;
}

bool SeenDosAttrib::HoldsFor(const struct stat& st) const {
  return seen && st.st_dev == dev && st.st_ino == ino && st.st_ctim.tv_sec == ctime.tv_sec &&
         st.st_ctim.tv_nsec == ctime.tv_nsec;
}

std::uint8_t ReadHostAttributesOf(int fd, std::string_view hostName, const struct stat& st,
                                  XattrMemo* memo, SeenDosAttrib* seen) {
  if (seen != nullptr) *seen = SeenDosAttrib{};
  auto get = [fd, seen, &st](const char* name) {
    XattrValue read = GetXattr(fd, name);
    if (seen != nullptr && name == std::string_view(kDosAttribXattr) &&
        (read.error.Ok() || read.error.code == ENODATA) && Settled(st)) {
      *seen = SeenDosAttrib{true, st.st_dev, st.st_ino, st.st_ctim, read.value};
    }
    return read;
  };
  return DeriveAttributes(Remembering(get, memo, st), hostName, st,
                          [&] { return BirthTimeOf(fd, st); });
}

namespace {

// The attribute writing, wherever the entry is reached from: at(name) reads,
// set(name, value) and remove(name) change an extended attribute, mode(m)
// sets the permissions.
template <typename Place>
SysError StoreAttributes(Place& at, const struct stat& st, std::uint8_t attributes) {
  bool directory = S_ISDIR(st.st_mode);
  attributes &= kStoredBits;
  std::optional<std::string> raw = at.get(kDosAttribXattr);
  std::optional<DosAttribValue> stored = raw ? ParseDosAttrib(*raw) : std::nullopt;
  std::string value = BuildDosAttrib(stored, attributes, directory);

  mode_t mode = st.st_mode & 07777;
  mode_t wanted = (attributes & attr::ReadOnly) ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
  // Without owner write permission the extended attributes cannot be set
  // (except by a privileged user): lend it for the moment.
  bool lent = (mode & S_IWUSR) == 0;
  if (lent) {
    if (SysError failed = at.mode(mode | S_IWUSR); !failed.Ok()) return failed;
  }

  // The same value again changes nothing but the file's change time.
  const bool same = raw && *raw == value;
  // A mode change comes last, once the extended attributes are set, and can
  // still be refused (a file of another owner): what it would leave behind
  // is put back, so the change is all or nothing. The old record is read
  // only where such a change follows.
  const bool modeLast = wanted != (lent ? (mode | S_IWUSR) : mode);
  const std::optional<std::string> oldRecord = modeLast ? at.get(kChangeRecordXattr) : std::nullopt;
  bool recordTouched = false;
  SysError failed = same ? SysError{} : at.set(kDosAttribXattr, value);
  if (failed.Ok()) {
    if (!directory && (attributes & attr::Archive) == 0) {
      ChangeRecord record = at.identity(st);
      record.mtimeSec = st.st_mtim.tv_sec;
      record.mtimeNsec = st.st_mtim.tv_nsec;
      record.size = static_cast<std::uint64_t>(st.st_size);
      record.key = ChangeRecordKey(value);
      recordTouched = true;
      failed = at.set(kChangeRecordXattr, FormatChangeRecord(record));
    } else if (!same) {
      // A record holds only beside the value without the archive bit it was
      // written with. A value that stays as it was (with the bit, or a
      // directory's, which never gets a record) leaves any record as dead as
      // it was; a value that changes could bring one back to life later.
      recordTouched = true;
      failed = at.remove(kChangeRecordXattr);
    }
  }
  if (failed.Ok() && modeLast) {
    failed = at.mode(wanted);
    if (!failed.Ok()) {
      // Put back as found; the failure told is the mode change's.
      auto restore = [&at](const char* name, const std::optional<std::string>& old) {
        static_cast<void>(old ? at.set(name, *old) : at.remove(name));
      };
      // The value first: a store drops a record whose value changes.
      if (!same) restore(kDosAttribXattr, raw);
      if (recordTouched) restore(kChangeRecordXattr, oldRecord);
    }
  }
  if (!failed.Ok()) {
    // The permission lent is given back; the failure told is the one above.
    if (lent) static_cast<void>(at.mode(mode));
    return failed;
  }
  return {};
}

// The identity part of a change record for the file st describes.
ChangeRecord Identified(const struct stat& st, std::optional<BirthTime> birth) {
  ChangeRecord r;
  r.identified = true;
  r.ino = static_cast<std::uint64_t>(st.st_ino);
  r.birth = birth;
  return r;
}

struct ByPath {
  const std::string& path;
  std::optional<std::string> get(const char* name) { return GetXattr(path, name).value; }
  SysError set(const char* name, const std::string& value) { return SetXattr(path, name, value); }
  SysError remove(const char* name) { return RemoveXattr(path, name); }
  SysError mode(mode_t m) { return chmod(path.c_str(), m) == 0 ? SysError{} : LastError(); }
  ChangeRecord identity(const struct stat& st) { return Identified(st, BirthTimeByPath(path, st)); }
};

struct ByDirectory {
  int dirFd;
  const std::string& dir;
  const std::string& entry;
  bool follow;
  const struct stat& st;
  XattrMemo* memo;
  // The file's birth time where the caller looked at it just now; null:
  // asked of the file.
  const std::optional<BirthTime>* birth = nullptr;
  const SeenDosAttrib* seen = nullptr;  // holds for the file
  // What is known is used; nothing read is kept, since it is about to change.
  std::optional<std::string> get(const char* name) {
    if (seen != nullptr && name == std::string_view(kDosAttribXattr)) {
      if (memo != nullptr) memo->Forget(st);
      return seen->value;
    }
    const std::optional<std::string>* known = memo != nullptr ? memo->Find(st, name) : nullptr;
    std::optional<std::string> value =
        known != nullptr ? *known : GetXattrAt(dirFd, dir, entry, follow, name).value;
    if (memo != nullptr) memo->Forget(st);
    return value;
  }
  SysError set(const char* name, const std::string& value) {
    return SetXattrAt(dirFd, dir, entry, follow, name, value);
  }
  SysError remove(const char* name) { return RemoveXattrAt(dirFd, dir, entry, follow, name); }
  // An entry that was no link when it was looked up is not followed should
  // it have become one since.
  // (The C library may do that through /proc; where it cannot, an entry
  // that is still no link is changed as it is.)
  SysError mode(mode_t m) {
    if (fchmodat(dirFd, entry.c_str(), m, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0) return {};
    const SysError refused = LastError();
    if (follow || (refused.code != EOPNOTSUPP && refused.code != ENOTSUP && refused.code != ENOSYS))
      return refused;
    struct stat now;
    if (fstatat(dirFd, entry.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
    if (S_ISLNK(now.st_mode)) return refused;
    return fchmodat(dirFd, entry.c_str(), m, 0) == 0 ? SysError{} : LastError();
  }
  ChangeRecord identity(const struct stat& s) {
    return Identified(s, birth != nullptr ? *birth : BirthTimeAt(dirFd, dir, entry, follow, s));
  }
};

struct ByDescriptor {
  int fd;
  std::optional<std::string> get(const char* name) { return GetXattr(fd, name).value; }
  SysError set(const char* name, const std::string& value) { return SetXattr(fd, name, value); }
  SysError remove(const char* name) { return RemoveXattr(fd, name); }
  SysError mode(mode_t m) { return fchmod(fd, m) == 0 ? SysError{} : LastError(); }
  ChangeRecord identity(const struct stat& st) { return Identified(st, BirthTimeOf(fd, st)); }
};

}  // namespace

SysError WriteHostAttributesOf(int fd, const struct stat& st, std::uint8_t attributes) {
  ByDescriptor at{fd};
  return StoreAttributes(at, st, attributes);
}

SysError WriteHostAttributes(const std::string& path, const struct stat& st, std::uint8_t attributes,
                             AttribStore* store) {
  ByPath at{path};
  if (store != nullptr) {
    ByStore<ByPath> kept{at, *store,
                         store->KeyOf(DirOf(path), path.substr(path.find_last_of('/') + 1))};
    return StoreAttributes(kept, st, attributes);
  }
  return StoreAttributes(at, st, attributes);
}

SysError WriteHostAttributesAt(int dirFd, const std::string& dir, const std::string& hostName,
                               const struct stat& st, bool follow, std::uint8_t attributes,
                               XattrMemo* memo, AttribStore* store,
                               const std::optional<BirthTime>* birth, const SeenDosAttrib* seen) {
  ByDirectory at{dirFd, dir,  hostName, follow,
                 st,    memo, birth,    seen != nullptr && seen->HoldsFor(st) ? seen : nullptr};
  if (store != nullptr) {
    ByStore<ByDirectory> kept{at, *store, store->KeyOf(dir, hostName)};
    return StoreAttributes(kept, st, attributes);
  }
  return StoreAttributes(at, st, attributes);
}

SysError PutCopyAttributes(AttribStore& store, const std::string& key, std::uint8_t attributes) {
  attributes &= kStoredBits;
  // A new file without an entry reads as archive set.
  if (attributes == attr::Archive) return store.Put(key, std::nullopt);
  StoredAttrib e;
  e.attrib = attributes;
  return store.Put(key, e);
}

SysError MarkArchiveInStore(AttribStore& store, const std::string& key, bool fresh) {
  if (fresh) return store.Put(key, std::nullopt);
  std::optional<StoredAttrib> e = store.Find(key);
  if (!e || ((e->attrib & attr::Archive) != 0 && !e->record)) return {};
  e->attrib |= attr::Archive;
  e->record = false;
  return store.Put(key, e);
}

SysError MarkArchiveStored(int fd, bool fresh) {
  std::optional<std::string> raw;
  if (!fresh) {
    XattrValue read = GetXattr(fd, kDosAttribXattr);
    if (NoXattrSupport(read.error.code)) return {};
    raw = std::move(read.value);
  }
  std::optional<DosAttribValue> stored = raw ? ParseDosAttrib(*raw) : std::nullopt;
  if (stored && (stored->attrib & attr::Archive) != 0) return {};
  std::uint8_t bits = stored ? static_cast<std::uint8_t>(stored->attrib & kStoredBits) : 0;
  std::string value = BuildDosAttrib(stored, bits | attr::Archive, false);
  if (SysError refused = SetXattr(fd, kDosAttribXattr, value); !refused.Ok()) {
    if (NoXattrSupport(refused.code)) return {};
    if (refused.code != EACCES && refused.code != EPERM) return refused;
    struct stat st;
    if (fstat(fd, &st) != 0) return LastError();
    if ((st.st_mode & S_IWUSR) != 0) return refused;
    mode_t mode = st.st_mode & 07777;
    if (fchmod(fd, mode | S_IWUSR) != 0) return LastError();
    const SysError retried = SetXattr(fd, kDosAttribXattr, value);
    // The permission lent is given back; the failure told is the setting's.
    static_cast<void>(fchmod(fd, mode));
    if (!retried.Ok()) return retried;
  }
  // A record that stays behind is dead: it names the value without the
  // archive bit, which is gone.
  if (raw) static_cast<void>(RemoveXattr(fd, kChangeRecordXattr));
  return {};
}

}  // namespace gp
