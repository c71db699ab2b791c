#pragma once
// DOS data as the file services hand it to the program: attribute bits,
// packed date and time, directory entries and the DOS error numbers.

#include <cstdint>
#include <string>

namespace gp {

// Attribute byte bits.
namespace attr {
inline constexpr std::uint8_t ReadOnly = 0x01;
inline constexpr std::uint8_t Hidden = 0x02;
inline constexpr std::uint8_t System = 0x04;
inline constexpr std::uint8_t Volume = 0x08;
inline constexpr std::uint8_t Directory = 0x10;
inline constexpr std::uint8_t Archive = 0x20;
inline constexpr std::uint8_t AllEntries = 0x3F;  // a search mask that lets every entry through
}  // namespace attr

// The four attributes a user can choose, each on or off: the display filter
// selects files by them, the attribute change gives them to files.
struct AttributeFlags {
  bool Arc = false;
  bool Sys = false;
  bool Hid = false;
  bool ReadOnly = false;

  // The attribute byte holding exactly the flags that are on.
  constexpr std::uint8_t Bits() const {
    return static_cast<std::uint8_t>((Arc ? attr::Archive : 0) | (Sys ? attr::System : 0) |
                                     (Hid ? attr::Hidden : 0) | (ReadOnly ? attr::ReadOnly : 0));
  }
};

// Error numbers as DOS reports them; IoErrorCode returns one of these.
// None is success. The numbers are DOS's own, and the host reasons above
// them this program's; DosErrorNumber gives the number where one is wanted.
enum class DosError : int {
  None = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InsufficientMemory = 8,
  InvalidDrive = 15,
  CurrentDirectory = 16,  // removing the current directory
  NotSameDevice = 17,
  NoMoreFiles = 18,
  WriteProtect = 19,
  NotReady = 21,
  WriteFault = 29,
  ReadFault = 30,
  GeneralFailure = 31,
  SharingViolation = 32,
  DiskFull = 39,
  FileExists = 80,
  CannotMake = 82,
  InvalidName = 123,
  // Reasons a host gives that DOS had no number for; above every DOS number.
  FileTooLarge = 0x101,    // larger than the file system holds
  LinkOutOfDrive = 0x102,  // the name is a link leading out of the drive
  IsDirectory = 0x103,     // a directory holds the name of the file
  SameFile = 0x104,        // the destination is the source itself
  FileProtected = 0x105,   // an immutable or otherwise protected file
  TimeNotKept = 0x106,     // the destination did not keep the copied time
  NotSupported = 0x107,    // the file system cannot do what was asked
  // The destination directory of the copies is no longer the one they were
  // made in under its path (the medium unmounted or pulled, the directory
  // removed or replaced): nothing written there since counts.
  DestinationGone = 0x108,
};

// The number of an error, for the places that show or keep one.
constexpr int DosErrorNumber(DosError error) { return static_cast<int>(error); }

// Packed DOS date and time: date in the high 16 bits (year-1980 << 9 |
// month << 5 | day), time in the low 16 bits (hour << 11 | minute << 5 |
// seconds / 2).
using PackedTime = std::uint32_t;

// A file's time stamp as the services carry it between two files. `dos` is
// what the program sees and compares. The host fields hold the modification
// time at full precision when it came from a host file (hostNsec >= 0); a
// stamp set from it reproduces that time exactly, while a stamp with only the
// packed value (hostNsec < 0) is converted from local time.
struct FileStamp {
  PackedTime dos = 0;
  std::int64_t hostSec = 0;
  std::int32_t hostNsec = -1;
  // The access time, where the stamp came from a host file (accessNsec >=
  // 0); a stamp without it gives the modification time as access time too.
  std::int64_t accessSec = 0;
  std::int32_t accessNsec = -1;
  // The change time, where the stamp came from a host file (changeNsec >=
  // 0): no program can set it back, so a write whose modification time was
  // put back afterwards still shows in it.
  std::int64_t changeSec = 0;
  std::int32_t changeNsec = -1;
};

// One directory entry as a search returns it.
struct DirEntry {
  std::string name;  // DOS 8.3 name, upper case, at most 12 characters
  // The host's own name of the entry: where it differs from `name` beyond
  // case, `name` is an alias, and what the alias says (its extension, above
  // all) need not hold for the file.
  std::string hostName;
  std::uint8_t attr = 0;   // attribute byte
  std::uint64_t size = 0;  // bytes; 64-bit on a host
  PackedTime time = 0;     // packed local modification time
  // A symbolic link inside the drive, listed as what it leads to: attr,
  // size and time are its target's. The archive bit is the target's mark,
  // counted where the target itself is listed, never as a change of the
  // link's own directory.
  bool link = false;
};

// Capacity of a drive, in bytes, 64-bit throughout.
// A file system that reports no blocks at all (ramfs, some network and
// user-space mounts) has no fixed size: sizeUnknown is set, totalBytes is 0
// and freeBytes the largest value, so that only a write that fails tells
// of a lack of space; a report shows its figures as unknown.
struct DiskInfo {
  std::uint64_t freeBytes = 0;
  std::uint64_t totalBytes = 0;
  std::uint32_t bytesPerCluster = 0;
  bool sizeUnknown = false;
};

}  // namespace gp
