#include "platform/host_attributes.h"

#include <fcntl.h>

#include <cerrno>
#include <ctime>

#include "platform/dos_attrib.h"
#include "platform/dos_types.h"
#include "platform/host_xattr.h"

namespace gp {
namespace {

constexpr std::uint8_t kStoredBits = attr::ReadOnly | attr::Hidden | attr::System | attr::Archive;

bool NoXattrSupport(int e) { return e == ENOTSUP || e == EOPNOTSUPP; }

// The record names the user.DOSATTRIB value it goes with by the value itself
// where it is short, as the layer's own text values always are, else by a
// 64-bit FNV-1a of it; the length tells which.
constexpr std::size_t kRawKeyMax = 7;
constexpr std::size_t kRecordHead = 20;  // seconds, nanoseconds, size

}  // namespace

std::string ChangeRecordKey(std::string_view dosAttrib) {
  if (dosAttrib.size() <= kRawKeyMax) return std::string(dosAttrib);
  std::uint64_t h = 14695981039346656037ull;
  for (char c : dosAttrib) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  std::string key(8, '\0');
  for (int i = 0; i < 8; ++i) key[static_cast<std::size_t>(i)] = static_cast<char>(h >> (8 * i));
  return key;
}

namespace {

void PutLittle(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

std::uint64_t GetLittle(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace

std::string FormatChangeRecord(const ChangeRecord& record) {
  std::string out;
  out.reserve(kRecordHead + 8);
  PutLittle(out, static_cast<std::uint64_t>(record.mtimeSec), 8);
  PutLittle(out, static_cast<std::uint64_t>(record.mtimeNsec), 4);
  PutLittle(out, record.size, 8);
  out += record.key;
  return out;
}

std::optional<ChangeRecord> ParseChangeRecord(std::string_view bytes) {
  if (bytes.size() <= kRecordHead || bytes.size() > kRecordHead + 8) return std::nullopt;
  ChangeRecord r;
  r.mtimeSec = static_cast<std::int64_t>(GetLittle(bytes, 0, 8));
  r.mtimeNsec = static_cast<std::int64_t>(GetLittle(bytes, 8, 4));
  r.size = GetLittle(bytes, 12, 8);
  r.key = std::string(bytes.substr(kRecordHead));
  if (r.mtimeNsec >= 1000000000) return std::nullopt;
  return r;
}

namespace {

int Slot(const char* name) { return std::string_view(name) == kChangeRecordXattr ? 1 : 0; }

bool SameFile(const struct stat& a, dev_t dev, ino_t ino, const timespec& ctime) {
  return a.st_dev == dev && a.st_ino == ino && a.st_ctim.tv_sec == ctime.tv_sec && a.st_ctim.tv_nsec == ctime.tv_nsec;
}

}  // namespace

const std::optional<std::string>* XattrMemo::Find(const struct stat& st, const char* name) const {
  const int slot = Slot(name);
  for (const Entry& e : entries_) {
    if (e.known[slot] && SameFile(st, e.dev, e.ino, e.ctime)) return &e.value[slot];
  }
  return nullptr;
}

void XattrMemo::Keep(const struct stat& st, const char* name, const std::optional<std::string>& value) {
  // A change made in the same tick of the clock as the one the change time
  // shows could leave it as it is; a change time a second old is past that.
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  const bool settled = st.st_ctim.tv_sec + 1 < now.tv_sec ||
                       (st.st_ctim.tv_sec + 1 == now.tv_sec && st.st_ctim.tv_nsec < now.tv_nsec);
  if (!settled) return;
  Entry* entry = nullptr;
  for (Entry& e : entries_) {
    if (e.dev == st.st_dev && e.ino == st.st_ino) entry = &e;
  }
  if (entry == nullptr) {
    entry = &entries_[next_];
    next_ = (next_ + 1) % kEntries;
    *entry = Entry{};
  }
  if (!SameFile(st, entry->dev, entry->ino, entry->ctime)) *entry = Entry{st.st_dev, st.st_ino, st.st_ctim, {}, {}};
  const int slot = Slot(name);
  entry->known[slot] = true;
  entry->value[slot] = value;
}

void XattrMemo::Forget(const struct stat& st) {
  for (Entry& e : entries_) {
    if (e.dev == st.st_dev && e.ino == st.st_ino) e = Entry{};
  }
}

namespace {

// Reads through the memo, where there is one. Only values that were read
// (present or absent) are kept, never a failure to read.
template <typename Get>
auto Remembering(Get get, XattrMemo* memo, const struct stat& st) {
  return [get, memo, &st](const char* name) -> std::optional<std::string> {
    if (memo == nullptr) return get(name);
    if (const std::optional<std::string>* known = memo->Find(st, name)) return *known;
    std::optional<std::string> value = get(name);
    if (value || errno == ENODATA) memo->Keep(st, name, value);
    return value;
  };
}

// get(name) reads one extended attribute of the entry.
template <typename Get>
std::uint8_t DeriveAttributes(Get get, std::string_view hostName, const struct stat& st) {
  bool directory = S_ISDIR(st.st_mode);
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
    if (record && record->key == ChangeRecordKey(*raw) &&
        (record->mtimeSec != st.st_mtim.tv_sec || record->mtimeNsec != st.st_mtim.tv_nsec ||
         record->size != static_cast<std::uint64_t>(st.st_size))) {
      a |= attr::Archive;
    }
  }
  if ((st.st_mode & S_IWUSR) == 0) a |= attr::ReadOnly;
  if (!hostName.empty() && hostName.front() == '.') a |= attr::Hidden;
  return a;
}

}  // namespace

std::uint8_t ReadHostAttributes(const std::string& path, std::string_view hostName,
                                const struct stat& st) {
  return DeriveAttributes([&](const char* name) { return GetXattr(path, name); }, hostName, st);
}

std::uint8_t ReadHostAttributesAt(int dirFd, const std::string& dir, const std::string& hostName,
                                  const struct stat& st, bool follow, XattrMemo* memo) {
  auto get = [&](const char* name) { return GetXattrAt(dirFd, dir, hostName, follow, name); };
  return DeriveAttributes(Remembering(get, memo, st), hostName, st);
}

namespace {

// The attribute writing, wherever the entry is reached from: at(name) reads,
// set(name, value) and remove(name) change an extended attribute, mode(m)
// sets the permissions.
template <typename Place>
bool StoreAttributes(Place& at, const struct stat& st, std::uint8_t attributes) {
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
  if (lent && !at.mode(mode | S_IWUSR)) return false;

  // The same value again changes nothing but the file's change time.
  const bool same = raw && *raw == value;
  bool ok = same || at.set(kDosAttribXattr, value);
  if (ok) {
    if (!directory && (attributes & attr::Archive) == 0) {
      ChangeRecord record{st.st_mtim.tv_sec, st.st_mtim.tv_nsec, static_cast<std::uint64_t>(st.st_size),
                          ChangeRecordKey(value)};
      ok = at.set(kChangeRecordXattr, FormatChangeRecord(record));
    } else if (!same) {
      // A record holds only beside the value without the archive bit it was
      // written with. A value that stays as it was (with the bit, or a
      // directory's, which never gets a record) leaves any record as dead as
      // it was; a value that changes could bring one back to life later.
      ok = at.remove(kChangeRecordXattr);
    }
  }
  int saved = errno;
  if (!ok) {
    if (lent) at.mode(mode);
    errno = saved;
    return false;
  }
  if (wanted != (lent ? (mode | S_IWUSR) : mode) && !at.mode(wanted)) return false;
  return true;
}

struct ByPath {
  const std::string& path;
  std::optional<std::string> get(const char* name) { return GetXattr(path, name); }
  bool set(const char* name, const std::string& value) { return SetXattr(path, name, value); }
  bool remove(const char* name) { return RemoveXattr(path, name); }
  bool mode(mode_t m) { return chmod(path.c_str(), m) == 0; }
};

struct ByDirectory {
  int dirFd;
  const std::string& dir;
  const std::string& entry;
  bool follow;
  const struct stat& st;
  XattrMemo* memo;
  // What is known is used; nothing read is kept, since it is about to change.
  std::optional<std::string> get(const char* name) {
    const std::optional<std::string>* known = memo != nullptr ? memo->Find(st, name) : nullptr;
    std::optional<std::string> value = known != nullptr ? *known : GetXattrAt(dirFd, dir, entry, follow, name);
    if (memo != nullptr) memo->Forget(st);
    return value;
  }
  bool set(const char* name, const std::string& value) { return SetXattrAt(dirFd, dir, entry, follow, name, value); }
  bool remove(const char* name) { return RemoveXattrAt(dirFd, dir, entry, follow, name); }
  // An entry that was no link when it was looked up is not followed should
  // it have become one since.
  // (The C library may do that through /proc; where it cannot, an entry
  // that is still no link is changed as it is.)
  bool mode(mode_t m) {
    if (fchmodat(dirFd, entry.c_str(), m, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0) return true;
    struct stat now;
    if (follow || (errno != EOPNOTSUPP && errno != ENOTSUP && errno != ENOSYS) ||
        fstatat(dirFd, entry.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(now.st_mode)) {
      return false;
    }
    return fchmodat(dirFd, entry.c_str(), m, 0) == 0;
  }
};

struct ByDescriptor {
  int fd;
  std::optional<std::string> get(const char* name) { return GetXattr(fd, name); }
  bool set(const char* name, const std::string& value) { return SetXattr(fd, name, value); }
  bool remove(const char* name) { return RemoveXattr(fd, name); }
  bool mode(mode_t m) { return fchmod(fd, m) == 0; }
};

}  // namespace

bool WriteHostAttributesOf(int fd, const struct stat& st, std::uint8_t attributes) {
  ByDescriptor at{fd};
  return StoreAttributes(at, st, attributes);
}

bool WriteHostAttributes(const std::string& path, const struct stat& st, std::uint8_t attributes) {
  ByPath at{path};
  return StoreAttributes(at, st, attributes);
}

bool WriteHostAttributesAt(int dirFd, const std::string& dir, const std::string& hostName, const struct stat& st,
                           bool follow, std::uint8_t attributes, XattrMemo* memo) {
  ByDirectory at{dirFd, dir, hostName, follow, st, memo};
  return StoreAttributes(at, st, attributes);
}

bool MarkArchiveStored(int fd, bool fresh) {
  std::optional<std::string> raw;
  if (!fresh) {
    raw = GetXattr(fd, kDosAttribXattr);
    if (!raw && NoXattrSupport(errno)) return true;
  }
  std::optional<DosAttribValue> stored = raw ? ParseDosAttrib(*raw) : std::nullopt;
  if (stored && (stored->attrib & attr::Archive) != 0) return true;
  std::uint8_t bits = stored ? static_cast<std::uint8_t>(stored->attrib & kStoredBits) : 0;
  std::string value = BuildDosAttrib(stored, bits | attr::Archive, false);
  if (!SetXattr(fd, kDosAttribXattr, value)) {
    if (NoXattrSupport(errno)) return true;
    struct stat st;
    if ((errno != EACCES && errno != EPERM) || fstat(fd, &st) != 0 || (st.st_mode & S_IWUSR) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    if (fchmod(fd, mode | S_IWUSR) != 0) return false;
    bool ok = SetXattr(fd, kDosAttribXattr, value);
    int saved = errno;
    fchmod(fd, mode);
    errno = saved;
    if (!ok) return false;
  }
  if (raw) RemoveXattr(fd, kChangeRecordXattr);
  return true;
}

}  // namespace gp
