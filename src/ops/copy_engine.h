#pragma once
// The per-file work of the batches: the back-up copy, erase, clearing the
// archive bit and setting new attributes. Every operation keeps the archive
// counts of the loaded trees in step with the disk: a DirNode's ArchiveCount
// moves by one exactly when an archive bit of one of its entries changed on
// disk.
//
// Errors are shown to the user inside the operation (message box, beep, wait
// for a key) and reach the caller only through the result. No operation asks
// a question; none keeps state between calls.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gp {

struct Program;
struct DirNode;

// Longest path the engine acts on. A longer one is refused, never cut: a cut
// path can name another existing file.
inline constexpr std::size_t kCopyPathLimit = 80;
// Longest destination directory of a copy.
inline constexpr std::size_t kCopyDirectoryLimit = 70;
// The copy moves 75 units of 512 bytes at a time.
inline constexpr std::uint32_t kCopyUnitSize = 512;
inline constexpr std::uint32_t kCopyBlockUnits = 75;
inline constexpr std::uint32_t kCopyBufferSize = kCopyUnitSize * kCopyBlockUnits;

// Where the copies of one batch go; the batch holds its own copy.
struct CopyDestination {
  char DriveLetter = ' ';  // upper case, the letter typed at the copy prompt
  std::string Directory;   // at most 70 characters, ending in a backslash
  // The directory's node in a loaded tree, whose ArchiveCount follows the
  // copies; none when that drive's tree is not loaded.
  DirNode* Node = nullptr;
};

// Owned by the running batch and cleared when it starts. The engine raises
// it when going on with further files is pointless (the destination is full,
// a destination cannot be created, a copy went wrong part way); it never
// lowers it.
struct BatchStop {
  bool Raised = false;
};

// The four attributes of the change-attribute batch; each on or off.
struct NewAttributes {
  bool Arc = false;
  bool Sys = false;
  bool Hid = false;
  bool ReadOnly = false;
};

// Copies `name` from the source directory to the destination: the exact
// bytes, the source's time stamp at full host precision, its host name and
// its attributes plus the archive bit; afterwards the source's archive bit is
// cleared. True only when the copy is good. On every failure the source keeps
// its attributes and its count, and no partial destination is left behind.
bool CopyOneFile(Program& p, DirNode& source, std::string_view name,
                 const CopyDestination& destination, BatchStop& stop);

// Deletes `name`; true when the file is gone. A read-only file is refused
// with a message; any other failure is silent.
bool EraseOneFile(Program& p, DirNode& source, std::string_view name);

// Clears the archive bit and keeps read-only, hidden and system. True when
// the attributes were written.
bool ClearArchiveBit(Program& p, DirNode& source, std::string_view name);

// Gives the file exactly the chosen attributes. True when they were written;
// failures are not shown.
bool SetFileAttributes(Program& p, DirNode& source, std::string_view name,
                       const NewAttributes& attributes);

// Size in bytes; 0 when the file cannot be opened (nothing is shown and no
// failure is left pending).
std::uint64_t FileSizeOf(Program& p, std::string_view path);

// The delete call: 0 when the file was deleted, else the DOS error number.
int DeleteFile(Program& p, std::string_view path);

}  // namespace gp
