#pragma once
// The change record: what the host drive layer writes beside a file's
// attributes when it stores them without the archive bit, so that a later
// write, or another file in its place, shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gp {

// When a file was made, where its file system keeps that: with the inode
// number, what tells one file from another put in its place.
struct BirthTime {
  std::int64_t sec = 0;
  std::uint32_t nsec = 0;
  bool operator==(const BirthTime&) const = default;
};

// Written whenever the layer stores attributes without the archive bit,
// little-endian: the modification time's seconds (8 bytes) and nanoseconds
// (4), the size (8), the inode number (8), the birth time's seconds (8) and
// nanoseconds (4, all ones where the file system keeps no birth time), then
// the key of the user.DOSATTRIB value written with it (ChangeRecordKey):
// 41 to 48 bytes, small enough to sit in an ext4 inode beside
// user.DOSATTRIB, so setting it allocates no block of its own. Records of
// earlier versions have no inode number and birth time (21 to 28 bytes):
// they name no file, so the file they sit on reads as changed.
inline constexpr const char* kChangeRecordXattr = "user.gleamypolish";

struct ChangeRecord {
  std::int64_t mtimeSec = 0;
  std::int64_t mtimeNsec = 0;
  std::uint64_t size = 0;
  std::string key;  // ChangeRecordKey of the user.DOSATTRIB value
  // The file it was written for; none in a record of an earlier version.
  bool identified = false;
  std::uint64_t ino = 0;
  std::optional<BirthTime> birth;
};

// The value itself when it has at most 7 bytes (the layer's own text values
// have 4 or 5), else its 64-bit FNV-1a hash in 8 bytes.
std::string ChangeRecordKey(std::string_view dosAttrib);
std::string FormatChangeRecord(const ChangeRecord& record);
std::optional<ChangeRecord> ParseChangeRecord(std::string_view text);

// Whether an extended attribute's name is the change record's.
inline bool IsChangeRecordName(std::string_view name) { return name == kChangeRecordXattr; }

}  // namespace gp
