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
//     record names another file (its inode number or birth time differ, or
//     it names none) or the file's modification time or size differs from
//     the record, clear otherwise;
//   - stored bit clear and no such record: clear, as stored.
// A directory has the archive bit only when it is stored.

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "dos/change_record.h"
#include "host/host_errors.h"
#include "host/host_identity.h"
#include "host/xattr_memo.h"

namespace gp {

class AttribStore;

inline constexpr const char* kDosAttribXattr = "user.DOSATTRIB";

// Attribute byte of the entry at path (links already checked and followed);
// st is its stat, hostName its last component.
// With a store (a file system without extended attributes), the values
// are the store's entry for the file instead, and the change record's time
// is compared at the resolution the file system keeps.
std::uint8_t ReadHostAttributes(const std::string& path, std::string_view hostName,
                                const struct stat& st, AttribStore* store = nullptr);
// The same for the entry hostName of the directory dir, open as dirFd; a
// symbolic link is followed only when follow is set (the caller has checked
// where it leads).
// With a memo, what it knows is not read again and what is read is kept.
std::uint8_t ReadHostAttributesAt(int dirFd, const std::string& dir, const std::string& hostName,
                                  const struct stat& st, bool follow, XattrMemo* memo = nullptr,
                                  AttribStore* store = nullptr);
// The attributes but read-only of the regular file hostName of the directory
// dir, open as dirFd, on a drive with extended attributes, reading the
// file's status only where a change record must be held against it. Empty
// where the file could not be read so (it is gone, it is no longer a regular
// file, or its file system keeps no extended attributes): the whole look
// tells why.
std::optional<std::uint8_t> ReadHostMarksAt(int dirFd, const std::string& dir,
                                            const std::string& hostName);
// The user.DOSATTRIB value a read found of a file (none: it has none), for
// a later write to the same file that would read it again first. It holds
// while the file's change time has not moved, where that time lay well
// behind the clock when it was read (as the memo's values).
struct SeenDosAttrib {
  bool seen = false;
  dev_t dev = 0;
  ino_t ino = 0;
  timespec ctime{};
  std::optional<std::string> value;
  // Whether it is still the value of the file st describes.
  bool HoldsFor(const struct stat& st) const;
};

// The same for an open file of a drive with extended attributes, reached
// through its descriptor alone; hostName is the name it was opened by.
// With `seen`, the user.DOSATTRIB value read is told there.
std::uint8_t ReadHostAttributesOf(int fd, std::string_view hostName, const struct stat& st,
                                  XattrMemo* memo = nullptr, SeenDosAttrib* seen = nullptr);

// Stores read-only, hidden, system and archive as given (other bits ignored)
// and maps read-only onto the owner's write permission. On failure leaves
// the permissions as they were. With a store, the values go to its entry
// for the file; a file system without permission bits keeps read-only
// there alone.
SysError WriteHostAttributes(const std::string& path, const struct stat& st, std::uint8_t attributes,
                             AttribStore* store = nullptr);
// The same for the entry hostName of the directory dir, open as dirFd; a
// user.DOSATTRIB value seen of the file, where it still holds, is not read
// again.
SysError WriteHostAttributesAt(int dirFd, const std::string& dir, const std::string& hostName,
                               const struct stat& st, bool follow, std::uint8_t attributes,
                               XattrMemo* memo = nullptr, AttribStore* store = nullptr,
                               const std::optional<BirthTime>* birth = nullptr,
                               const SeenDosAttrib* seen = nullptr);

// The same for an open file, reached through its descriptor alone.
SysError WriteHostAttributesOf(int fd, const struct stat& st, std::uint8_t attributes);

// Sets the stored archive bit of an open file if it is not set already. A
// file system without extended attributes counts as success: with nothing
// stored the file reads as archive set anyway.
// fresh: the file was just created by the caller (O_EXCL), so it carries no
// attributes yet and there is nothing to read first.
SysError MarkArchiveStored(int fd, bool fresh = false);

// The same two for a file whose attributes a store keeps, by its key: a
// copy just put in place under key (whatever the store knew of an older
// file of that name goes), and the stored archive bit of a file written
// (fresh: made just now, so an entry left of an older file goes).
SysError PutCopyAttributes(AttribStore& store, const std::string& key, std::uint8_t attributes);
SysError MarkArchiveInStore(AttribStore& store, const std::string& key, bool fresh = false);

}  // namespace gp
