#include "dos/change_record.h"

namespace gp {
namespace {

// The record names the user.DOSATTRIB value it goes with by the value itself
// where it is short, as the layer's own text values always are, else by a
// 64-bit FNV-1a of it; the length tells which.
constexpr std::size_t kRawKeyMax = 7;
constexpr std::size_t kOldRecordHead = 20;  // seconds, nanoseconds, size
constexpr std::size_t kRecordHead = 40;     // and inode number, birth time
constexpr std::uint32_t kNoBirth = 0xFFFFFFFF;

void PutLittle(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

std::uint64_t GetLittle(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  return v;
}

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

std::string FormatChangeRecord(const ChangeRecord& record) {
  std::string out;
  out.reserve(kRecordHead + 8);
  PutLittle(out, static_cast<std::uint64_t>(record.mtimeSec), 8);
  PutLittle(out, static_cast<std::uint64_t>(record.mtimeNsec), 4);
  PutLittle(out, record.size, 8);
  if (record.identified) {
    PutLittle(out, record.ino, 8);
    PutLittle(out, record.birth ? static_cast<std::uint64_t>(record.birth->sec) : 0, 8);
    PutLittle(out, record.birth ? record.birth->nsec : kNoBirth, 4);
  }
  out += record.key;
  return out;
}

std::optional<ChangeRecord> ParseChangeRecord(std::string_view bytes) {
  // The two layouts cannot be taken for each other: their lengths differ.
  const bool identified = bytes.size() > kRecordHead;
  const std::size_t head = identified ? kRecordHead : kOldRecordHead;
  if (bytes.size() <= head || bytes.size() > head + 8) return std::nullopt;
  ChangeRecord r;
  r.mtimeSec = static_cast<std::int64_t>(GetLittle(bytes, 0, 8));
  r.mtimeNsec = static_cast<std::int64_t>(GetLittle(bytes, 8, 4));
  r.size = GetLittle(bytes, 12, 8);
  if (r.mtimeNsec >= 1000000000) return std::nullopt;
  if (identified) {
    r.identified = true;
    r.ino = GetLittle(bytes, 20, 8);
    const auto birthSec = static_cast<std::int64_t>(GetLittle(bytes, 28, 8));
    const auto birthNsec = static_cast<std::uint32_t>(GetLittle(bytes, 36, 4));
    if (birthNsec == kNoBirth) {
      if (birthSec != 0) return std::nullopt;
    } else {
      if (birthNsec >= 1000000000) return std::nullopt;
      r.birth = BirthTime{birthSec, birthNsec};
    }
  }
  r.key = std::string(bytes.substr(head));
  return r;
}

}  // namespace gp
