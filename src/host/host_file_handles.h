#pragma once
// The files the host file service has open: the handles the program holds,
// block and text reads and writes counted in units, and the collecting of
// writes into one buffer per file.
//
// A handle's calls keep one order of events on the file: collected bytes
// belong at the handle's position and every call but another write, a
// Seek inside them or a cut writes them out first; a text read's buffer is
// given back to the file position before any other call.

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_types.h"
#include "dos/file_service.h"
#include "host/host_entries.h"
#include "host/host_errors.h"
#include "host/live_copies.h"

namespace gp {

class AttribStore;

// Writes collected up to this size go out in one call: one 38,400-byte write
// at a time costs ext4 more in page bookkeeping than the copying itself.
inline constexpr std::size_t kWriteBuffer = std::size_t{1} << 20;

struct OpenFile {
  int fd = -1;
  std::uint32_t unit = 1;
  bool archiveMarked = false;  // the stored archive bit was set through this handle
  bool writable = true;        // opened for writing
  // Bytes BlockWrite took but has not written yet; they belong at the file
  // position, since every other call on the handle writes them out first.
  // A Seek that lands inside them only moves `pendingPos`, so that the cut
  // of a copy to its exact size drops the tail before it is ever written.
  std::vector<unsigned char> pending;
  std::size_t pendingPos = 0;  // the handle's position, as an offset into pending
  // The descriptor's own position, and the host file's size as far as this
  // handle made it (a file it created or cut); -1 where not known.
  std::int64_t at = 0;
  std::int64_t size = -1;
  // What the last look at the file found (the open's, FileSize's or
  // GetFileTime's), which those two give again until anything reads,
  // writes, moves or stamps through the handle: asked again a moment later
  // the file could only say the same, or what changed in that moment.
  struct stat looked {};
  bool lookFresh = false;
  char drive = 0;  // of a file this handle created
  // Where the file's attributes are kept when its file system has no
  // extended attributes; null otherwise.
  AttribStore* store = nullptr;
  std::string storeKey;
  // Of a file opened by path: the entry it was opened by (a link's own
  // name where it came through a link inside the drive), for the
  // attributes read through the handle and a back-up copy made of it.
  std::string entryDir;
  std::string entryName;
  // The times SetFileTime gave the file (access, modification), for the
  // check that the file system kept them (timeSet).
  bool timeSet = false;
  timespec timesGiven[2]{};
  // A back-up copy, written under tempName in its directory until
  // CommitCopy renames it to finalName; any other end removes it. An
  // unnamed one (O_TMPFILE) has no entry at all until the commit links it
  // as finalName, and none is left if the program dies before.
  bool unnamed = false;
  std::shared_ptr<const DirFd> copyDir;
  std::string copyDirPath;
  std::string tempName;
  // tempName in the table of what a terminating signal removes; let go
  // before copyDir, whose descriptor the table names.
  LiveCopy live;
  std::string finalName;
  bool replaces = false;   // finalName exists and is renamed over
  mode_t sourceMode = 0;   // permission bits the copy gets
  bool modeGiven = false;  // made with them already
  dev_t copyDev = 0;       // the file system the copy is on
  bool sparse = false;     // the source has holes: blocks of zeros are left as holes
  // The copy takes finalName only where nothing has it (an entry the copy
  // did not look at), and noReplace is set where the commit found one.
  bool noReplace = false;
  bool replaceRefused = false;
  // The first failure met writing them out: the file is not what the writes
  // said, so later writes and the close fail with it too.
  DosError failure = DosError::None;
  // Text reads go through a buffer; any other call on the handle first gives
  // the unread bytes back to the file position.
  std::vector<unsigned char> text;
  std::size_t textPos = 0;
  bool textEnd = false;

  void Wrote(std::size_t bytes);
  // Writes out what BlockWrite collected; fails when that or an earlier
  // writing out failed.
  HostStatus Flush();
  // Sets the stored archive bit the first time the handle writes or cuts.
  HostStatus MarkArchive();
};

// The FileService::CopyRange of two open files, reached directly
// (host_copy_range.cpp); `in` and `out` belong to one thread for the call.
HostStatus CopyRangeBetween(OpenFile& in, OpenFile& out, std::uint64_t offset, std::uint64_t bytes,
                            std::uint64_t& copied);

class HostFileHandles {
 public:
  HostFileHandles() = default;
  // Writes out what the files still open collected, closes them and removes
  // the back-up copies never committed. Nobody is left to hear of a failure.
  ~HostFileHandles();
  HostFileHandles(const HostFileHandles&) = delete;
  HostFileHandles& operator=(const HostFileHandles&) = delete;

  // Opens the existing regular file `name` of the directory open as dirFd
  // (-1: by its host path, `path`). Never waits, even on an entry swapped
  // for a FIFO since it was looked up.
  HostStatus Open(int dirFd, const std::string& name, const std::string& path, OpenMode mode,
                  std::uint32_t unitSize, FileHandle& handle);
  FileHandle Add(std::unique_ptr<OpenFile> file);
  // The file of a handle, with what a text read took ahead given back, so
  // that block calls see the position the program expects; null for no
  // open handle.
  OpenFile* Find(FileHandle file);
  // Forgets a handle whose descriptor is closed; its memory for collecting
  // writes serves the next file.
  void Release(FileHandle file);
  // The free space just found on a drive: for a moment, a figure as good as
  // asking again whether there is room to collect writes.
  void SawFreeSpace(char drive, std::uint64_t freeBytes);

  HostStatus SetUnitSize(FileHandle file, std::uint32_t unitSize);
  HostStatus BlockRead(FileHandle file, void* buffer, std::uint32_t units, std::uint32_t& unitsRead);
  HostStatus BlockWrite(FileHandle file, const void* buffer, std::uint32_t units,
                        std::uint32_t& unitsWritten);
  HostStatus Seek(FileHandle file, std::uint64_t unit);
  HostStatus Truncate(FileHandle file);
  HostStatus FileSize(FileHandle file, std::uint64_t& units);
  HostStatus GetFileTime(FileHandle file, FileStamp& stamp);
  HostStatus SetFileTime(FileHandle file, const FileStamp& stamp);
  // end: no byte, at the physical end or at the first byte 26 (no failure).
  HostStatus ReadTextByte(FileHandle file, std::uint8_t& byte, bool& end);
  HostStatus Close(FileHandle file);
  // The FileService::CopyRange of two open files (host_copy_range.cpp).
  HostStatus CopyRange(FileHandle from, FileHandle to, std::uint64_t offset, std::uint64_t bytes,
                       std::uint64_t& copied);

 private:
  // Whether the disk of f has far more room than one buffer of collected
  // writes, so that collecting them cannot hide the write that fills it.
  bool Roomy(const OpenFile& f);
  // The file of a handle as it stands, text buffer and all.
  OpenFile* At(FileHandle file);

  std::vector<std::unique_ptr<OpenFile>> files_;
  // Collecting memory a closed file gave back, so that copying many small
  // files does not allocate it afresh for each.
  std::vector<unsigned char> spare_;
  // The free space last found on each drive, and when.
  struct Space {
    std::uint64_t freeBytes = 0;
    timespec when{};
  };
  std::array<Space, 26> space_{};
};

}  // namespace gp
