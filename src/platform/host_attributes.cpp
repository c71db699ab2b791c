#include "platform/host_attributes.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "platform/dos_attrib.h"
#include "platform/dos_types.h"
#include "platform/host_xattr.h"

namespace gp {
namespace {

constexpr std::uint8_t kStoredBits = attr::ReadOnly | attr::Hidden | attr::System | attr::Archive;

bool NoXattrSupport(int e) { return e == ENOTSUP || e == EOPNOTSUPP; }

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

bool Unhex(std::string_view hex, std::string& out) {
  if (hex.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned v = 0;
    auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
    if (r.ec != std::errc() || r.ptr != hex.data() + i + 2) return false;
    out.push_back(static_cast<char>(v));
  }
  return true;
}

template <typename T>
bool Field(std::string_view& text, T& value) {
  std::size_t blank = text.find(' ');
  std::string_view f = text.substr(0, blank);
  auto r = std::from_chars(f.data(), f.data() + f.size(), value);
  if (f.empty() || r.ec != std::errc() || r.ptr != f.data() + f.size()) return false;
  text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  return blank != std::string_view::npos;
}

}  // namespace

std::string FormatChangeRecord(const ChangeRecord& record) {
  char head[96];
  int n = std::snprintf(head, sizeof head, "1 %lld %lld %llu ", static_cast<long long>(record.mtimeSec),
                        static_cast<long long>(record.mtimeNsec),
                        static_cast<unsigned long long>(record.size));
  return std::string(head, static_cast<std::size_t>(n)) + Hex(record.dosAttrib);
}

std::optional<ChangeRecord> ParseChangeRecord(std::string_view text) {
  ChangeRecord r;
  int version = 0;
  if (!Field(text, version) || version != 1) return std::nullopt;
  if (!Field(text, r.mtimeSec) || !Field(text, r.mtimeNsec) || !Field(text, r.size)) return std::nullopt;
  if (!Unhex(text, r.dosAttrib) || r.dosAttrib.empty()) return std::nullopt;
  return r;
}

namespace {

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
    if (record && record->dosAttrib == *raw &&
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
                                  const struct stat& st, bool follow) {
  return DeriveAttributes([&](const char* name) { return GetXattrAt(dirFd, dir, hostName, follow, name); },
                          hostName, st);
}

bool WriteHostAttributes(const std::string& path, const struct stat& st, std::uint8_t attributes) {
  bool directory = S_ISDIR(st.st_mode);
  attributes &= kStoredBits;
  std::optional<std::string> raw = GetXattr(path, kDosAttribXattr);
  std::optional<DosAttribValue> stored = raw ? ParseDosAttrib(*raw) : std::nullopt;
  std::string value = BuildDosAttrib(stored, attributes, directory);

  mode_t mode = st.st_mode & 07777;
  mode_t wanted = (attributes & attr::ReadOnly) ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
  // Without owner write permission the extended attributes cannot be set
  // (except by a privileged user): lend it for the moment.
  bool lent = (mode & S_IWUSR) == 0;
  if (lent && chmod(path.c_str(), mode | S_IWUSR) != 0) return false;

  // The same value again changes nothing but the file's change time.
  bool ok = (raw && *raw == value) || SetXattr(path, kDosAttribXattr, value);
  if (ok) {
    if (!directory && (attributes & attr::Archive) == 0) {
      ChangeRecord record{st.st_mtim.tv_sec, st.st_mtim.tv_nsec, static_cast<std::uint64_t>(st.st_size), value};
      ok = SetXattr(path, kChangeRecordXattr, FormatChangeRecord(record));
    } else {
      ok = RemoveXattr(path, kChangeRecordXattr);
    }
  }
  int saved = errno;
  if (!ok) {
    if (lent) chmod(path.c_str(), mode);
    errno = saved;
    return false;
  }
  if (wanted != (lent ? (mode | S_IWUSR) : mode) && chmod(path.c_str(), wanted) != 0) return false;
  return true;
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
