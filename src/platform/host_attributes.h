#pragma once
// The DOS attribute byte of a host file or directory.
//
// Stored in user.DOSATTRIB (dos_attrib.h). Read-only is the stored bit or a
// missing owner write permission; hidden is the stored bit or a name that
// starts with a dot; the directory bit is the file type. The archive bit of
// a file is derived:
//   - no (or a malformed) user.DOSATTRIB: set, the file was never backed up;
//   - stored bit set: set;
//   - stored bit clear with a change record (kChangeRecordXattr) that was
//     written together with the present user.DOSATTRIB value: set when the
//     file's modification time or size differs from the record, clear
//     otherwise;
//   - stored bit clear and no such record: clear, as stored.
// A directory has the archive bit only when it is stored.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gp {

inline constexpr const char* kDosAttribXattr = "user.DOSATTRIB";
// Written whenever the layer stores attributes without the archive bit:
// "1 <mtime seconds> <mtime nanoseconds> <size> <hex of the user.DOSATTRIB
// value written with it>", plain ASCII, one blank between fields.
inline constexpr const char* kChangeRecordXattr = "user.gleamypolish.cleared";

struct ChangeRecord {
  std::int64_t mtimeSec = 0;
  std::int64_t mtimeNsec = 0;
  std::uint64_t size = 0;
  std::string dosAttrib;  // the raw user.DOSATTRIB value
};

std::string FormatChangeRecord(const ChangeRecord& record);
std::optional<ChangeRecord> ParseChangeRecord(std::string_view text);

// Attribute byte of the entry at path (links already checked and followed);
// st is its stat, hostName its last component.
std::uint8_t ReadHostAttributes(const std::string& path, std::string_view hostName,
                                const struct stat& st);
// The same for the entry hostName of the directory dir, open as dirFd; a
// symbolic link is followed only when follow is set (the caller has checked
// where it leads).
std::uint8_t ReadHostAttributesAt(int dirFd, const std::string& dir, const std::string& hostName,
                                  const struct stat& st, bool follow);

// Stores read-only, hidden, system and archive as given (other bits ignored)
// and maps read-only onto the owner's write permission. On failure returns
// false with errno set and leaves the permissions as they were.
bool WriteHostAttributes(const std::string& path, const struct stat& st, std::uint8_t attributes);

// Sets the stored archive bit of an open file if it is not set already. A
// file system without extended attributes counts as success: with nothing
// stored the file reads as archive set anyway.
// fresh: the file was just created by the caller (O_EXCL), so it carries no
// attributes yet and there is nothing to read first.
bool MarkArchiveStored(int fd, bool fresh = false);

}  // namespace gp
