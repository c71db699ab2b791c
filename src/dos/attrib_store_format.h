#pragma once
// The file `.gpattrib`: what a drive without user extended attributes keeps
// in place of user.DOSATTRIB and the change record, one line per file.
//
//   gleamypolish attributes 2
//   <attributes, hex> <mtime seconds> <nanoseconds> <size> <inode> <path>
//   <attributes, hex> - <path>                      (no change record)
//
// <inode> is '-' where the file system's inode numbers do not last. A file
// of version 1 (the same lines without <inode>) is read too: its records
// name no file.
//
// The path is the file's host path relative to the directory the store sits
// in, '/' between components; bytes below 0x20, 0x7F and '%' are written as
// %XX. Anything else (another first line, a malformed line, a truncated
// last line) reads as no entry: the file is never an error, only replaced at
// the next write.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace gp {

inline constexpr std::string_view kAttribStoreName = ".gpattrib";
inline constexpr std::string_view kAttribStoreTempPrefix = ".gpattrib.tmp-";

struct StoredAttrib {
  std::uint8_t attrib = 0;  // read-only, hidden, system, archive as stored
  bool record = false;      // a change record: the file as it was when stored
  std::int64_t mtimeSec = 0;
  std::int32_t mtimeNsec = 0;
  std::uint64_t size = 0;
  // The record names the file by its inode number (where the file
  // system's inode numbers last; elsewhere by its path alone).
  bool identified = false;
  std::uint64_t ino = 0;
  bool operator==(const StoredAttrib&) const = default;
};

using AttribEntries = std::map<std::string, StoredAttrib>;

AttribEntries ParseAttribStore(std::string_view bytes);
std::string FormatAttribStore(const AttribEntries& entries);

}  // namespace gp
