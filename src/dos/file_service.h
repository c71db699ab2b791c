#pragma once
// The DOS file and directory services the program relies on. Every screen and
// operation reaches the disk only through this interface; the host
// implementation maps drives onto host directories (host_file_service.h).
//
// Paths are DOS paths: "C:\SRC\MAIN.C", "C:\", "C:\SRC". A path without a
// drive letter is relative to the default drive, one without a leading
// backslash to that drive's current directory. Names are matched without
// regard to case.
//
// Failures: every call returns whether it succeeded and never throws or ends
// the program. A failed call also leaves its DOS error number pending; the
// first pending failure stays until IoErrorCode is asked, which returns it
// and clears it. Later calls still run and return their own results, but do
// not replace a failure that is already pending.
//
// Every result that tells of a failure is [[nodiscard]], IoErrorCode's too.
// A caller that has no use for one says so with a cast to void and a
// comment on why the failure does not matter there. (GCC does not warn for
// calls of virtual functions; clang and `make lint` do.)

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "dos/append_file.h"
#include "dos/dos_types.h"
#include "dos/tree_walk.h"

namespace gp {

// State of one search between FindFirst and FindNext; owned by the caller,
// opaque to it. Several searches may be under way at once.
class FindState {
 public:
  // What a file service keeps of a search: each service derives its own.
  struct Impl {
    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    virtual ~Impl() = default;
  };
  std::unique_ptr<Impl> impl;
};

// An open file; -1 is no file.
using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

enum class OpenMode { Read, Write, ReadWrite };

// What a name is on the disk itself, a symbolic link taken as a link.
enum class EntryKind { None, File, Directory, Link, Other };

class FileService {
 public:
  virtual ~FileService() = default;

  // Returns the pending DOS error (None when none) and clears it.
  [[nodiscard]] DosError IoErrorCode();
  // The host's own words for the pending (or last) failure, for messages
  // such as the unrecoverable I/O error; empty when there is none.
  const std::string& FailureReason() const { return reason_; }

  // --- Searching -------------------------------------------------------
  // pattern: a path whose last component may hold DOS wildcards ("C:\*.*").
  // mask: normal and read-only files are always returned; hidden, system
  // and directory entries only when their bit is in the mask; "." and ".."
  // in every directory but a drive's root. Entries come in a fixed order. A
  // symbolic link inside the drive comes as what it leads to, marked as a
  // link (DirEntry::link).
  // FindFirst returns false when nothing matches (FileNotFound or
  // NoMoreFiles pending) or the directory cannot be read; FindNext returns
  // false at the end (NoMoreFiles pending).
  [[nodiscard]] virtual bool FindFirst(std::string_view pattern, std::uint8_t mask, FindState& state,
                                       DirEntry& entry) = 0;
  // The same search, where each entry need tell only its attributes but
  // read-only (size, time and read-only may read 0): what a count of
  // changed files needs, and what a host can tell of most files without
  // looking at them.
  [[nodiscard]] virtual bool FindFirstMarks(std::string_view pattern, std::uint8_t mask,
                                            FindState& state, DirEntry& entry) = 0;
  // The same again, where each file that reads as changed (archive set)
  // tells its size and time as well: what a back-up of every changed file
  // of a tree needs, at the cost of a count for the files left unchanged.
  // "." and ".." may be left out: a walk down a tree has no use for them.
  [[nodiscard]] virtual bool FindFirstChanged(std::string_view pattern, std::uint8_t mask,
                                              FindState& state, DirEntry& entry);
  [[nodiscard]] virtual bool FindNext(FindState& state, DirEntry& entry) = 0;

  // --- Attributes -------------------------------------------------------
  [[nodiscard]] virtual bool GetAttributes(std::string_view path, std::uint8_t& attributes) = 0;
  // The same for the file an open handle is on, read through the handle:
  // a copy reads its source's attributes without looking the name up again.
  [[nodiscard]] virtual bool GetOpenAttributes(FileHandle file, std::uint8_t& attributes) = 0;
  // Sets read-only, hidden, system and archive as given; the directory and
  // volume bits of the argument are ignored.
  [[nodiscard]] virtual bool SetAttributes(std::string_view path, std::uint8_t attributes) = 0;

  // --- Files --------------------------------------------------------------
  // Opens an existing file. unitSize is the record size that BlockRead,
  // BlockWrite, Seek and FileSize count in (1, 108, 512 ...). Opening a
  // read-only file for writing fails with AccessDenied.
  [[nodiscard]] virtual FileHandle Open(std::string_view path, OpenMode mode,
                                        std::uint32_t unitSize) = 0;
  // Creates a file, or cuts an existing one to length 0; opened read/write.
  [[nodiscard]] virtual FileHandle Create(std::string_view path, std::uint32_t unitSize) = 0;
  // A back-up copy of the file open as `source` (opened by path for
  // reading) into the directory of `destPath`, whose
  // last component is the source's DOS name. The copy is written under a
  // private temporary name in that directory and takes the source's exact
  // host name only at CommitCopy, so an older back-up stays whole until the
  // new one is. Only an entry of exactly the source's host name is ever
  // replaced; another entry with the same DOS name is left alone. `target`
  // tells, even when the call fails, whether that entry exists and its
  // attributes; a read-only one is refused (AccessDenied).
  struct CopyTarget {
    bool exists = false;
    std::uint8_t attributes = 0;
  };
  // The source is known by its handle, so that a copy reaches it by name
  // once; the handle stays the caller's.
  [[nodiscard]] virtual FileHandle CreateCopy(std::string_view destPath, FileHandle source,
                                              std::uint32_t unitSize, CopyTarget& target) = 0;
  // The same for a source known by its path: opened for the call alone.
  [[nodiscard]] FileHandle CreateCopy(std::string_view destPath, std::string_view sourcePath,
                                      std::uint32_t unitSize, CopyTarget& target);
  // Puts a complete copy in place and closes its handle: it gets the
  // source's permission bits and `attributes` (read-only also in its mode),
  // then is renamed over the destination. On failure the temporary copy is
  // gone and the destination is as it was. Closing a copy's handle without
  // this call throws the copy away.
  [[nodiscard]] virtual bool CommitCopy(FileHandle copy, std::uint8_t attributes) = 0;
  // Moves the `bytes` of the file open as `from` that start at `offset`
  // into the copy `to`, at the same offset, by the host's own means (holes
  // kept). The source's position stays; the copy's ends past the last byte
  // put in it (the length comes from the cut to the copy's size). `copied`
  // tells how far it got: short of `bytes` where the source ended sooner. A
  // host that cannot copy between these two files fails with NotSupported,
  // the copy's position at `offset`, for a copy by blocks to do the rest.
  [[nodiscard]] virtual bool CopyRange(FileHandle from, FileHandle to, std::uint64_t offset,
                                       std::uint64_t bytes, std::uint64_t& copied) = 0;
  // A copy by the host's own means goes at most this much at a time,
  // whoever makes it: its progress can be told between the pieces, and a
  // file system that copies in one go holds off a signal no longer.
  static constexpr std::uint64_t kKernelPiece = std::uint64_t{8} << 20;
  // A back-up copy of a file from this size on goes by the host's own
  // means where it can, a kKernelPiece at a time.
  static constexpr std::uint64_t kKernelCopyFrom = std::uint64_t{1} << 20;
  // A back-up copy by blocks reads 75 units of 512 bytes at a time, and
  // tells its progress after each.
  static constexpr std::uint32_t kCopyBlock = 75 * 512;
  // What FillCopy gives. Filled: the copy holds the source's bytes and
  // times. SourceChanged: the source is not as it was when its size and
  // stamp were taken (no failure pending). SourceFailed, CopyFailed: reading
  // the source or writing the copy failed; TimeFailed: the copy would not
  // take the source's times (each with its failure pending).
  enum class CopyFill { Filled, SourceChanged, SourceFailed, CopyFailed, TimeFailed };
  // Fills the copy `to` (just made by CreateCopy) with the `size` bytes of
  // the file open as `from`, then checks that `from` still has that size
  // and the times of `stamp` (both as the caller took them through the
  // handle), and gives the copy the times of `stamp`. `moved`, where given,
  // is told the bytes in the copy so far and `size`. Either way the copy
  // is still to be committed or closed.
  [[nodiscard]] virtual CopyFill FillCopy(
      FileHandle from, FileHandle to, std::uint64_t size, const FileStamp& stamp,
      const std::function<void(std::uint64_t, std::uint64_t)>& moved) = 0;
  // Removes the temporary copies that killed runs left in `directory` (a
  // path ending in a backslash), before its free space is measured: they
  // hold room the copies need, and nothing else can see them. Failures are
  // no one's concern: a directory that cannot be looked at fails the copy.
  virtual void RemoveLeftCopies(std::string_view directory) = 0;
  // The directory (a path ending in a backslash) the user chose for the
  // copies of the present command, held as it is now: a copy is put in
  // place only in that very directory, and a sync fails (DestinationGone)
  // once it is no longer the one under its path. Every directory a copy
  // goes to is held so from its first copy on; FinishCommand lets them go.
  // False where the directory cannot be looked at (the copies then fail on
  // their own).
  [[nodiscard]] virtual bool HoldCopyDestination(std::string_view) { return true; }
  // The directory of exactly the host name `hostName` in `parent` (a path
  // ending in a backslash), made where there is none, for the copies of a
  // directory of the same name elsewhere: `made` is its path, ending in a
  // backslash. An entry of that name that is no directory, a symbolic link
  // included wherever it leads, is refused: a copy never reaches a
  // directory through a link.
  [[nodiscard]] virtual bool MakeCopyDirectory(std::string_view parent, std::string_view hostName,
                                               std::string& made);
  // Whether the directory `inner` is the directory `outer` or lies below it
  // on the host, whatever drives and links lead to either.
  [[nodiscard]] virtual bool Encloses(std::string_view outer, std::string_view inner, bool& inside);
  // Where the directory `directory` lies on the host, for a record read
  // outside the program (the log of back-ups); empty where there is no
  // telling. Leaves no failure pending.
  virtual std::string HostPathOf(std::string_view directory);
  // The text file of exactly the host name `hostName` in `directory`, made
  // where there is none, opened to append to (a record kept beside the
  // copies); never through a link. It is kept out of the changed files of
  // its drive: what is appended does not set its archive bit.
  [[nodiscard]] virtual std::unique_ptr<AppendFile> OpenAppendFile(std::string_view directory,
                                                                   std::string_view hostName);
  // Makes every copy committed since the last call durable: each file system
  // they went to is synced. Only then may their sources count as backed up.
  [[nodiscard]] virtual bool SyncCopies() = 0;
  // Whether the copies committed since the last sync are old or large
  // enough that they should be synced now.
  [[nodiscard]] virtual bool SyncDue() const = 0;
  // Marks a copied file backed up: stores `attributes` (the archive bit
  // clear) only while the file is still as it was copied (its modification
  // time and size), and never through a symbolic link, since the link's
  // target was not copied under its own name. `marked` tells whether the
  // attributes were stored; a file that changed or is a link is no failure.
  // --- Back-up copies made on other threads -------------------------------
  // A back-up copy in three steps, so that the middle one, which moves the
  // bytes, can run on another thread while this one goes on: PrepareCopy
  // looks source and destination up, the job's Run copies through
  // descriptors alone, and FinishCopy puts the copy in place as CommitCopy
  // does. Only the plain copy is split: a job that meets anything else (a
  // failure, a source that changed, an older back-up that is not a plain
  // writable file) leaves nothing behind, and the file is to be copied the
  // whole way (CreateCopy and the rest), which meets that again and tells
  // it. A job dropped without FinishCopy removes its copy.
  class CopyJob {
   public:
    virtual ~CopyJob() = default;
    // On any one thread, touching nothing of the service; `moved` is told
    // the bytes in the copy so far and the size, on that thread.
    virtual void Run(const std::function<void(std::uint64_t, std::uint64_t)>& moved) = 0;
    // After Run: whether the copy is complete, and the source as it was
    // copied (read through its descriptor).
    bool copied = false;
    std::uint8_t sourceAttributes = 0;
    std::uint64_t size = 0;
    FileStamp stamp;
    CopyTarget target;
  };
  // How many copies may be under way at once; 1: one file at a time.
  virtual unsigned CopyThreads() const { return 1; }
  // The job for a copy CreateCopy would make of sourcePath; null where this
  // copy is not split (the caller copies it the whole way). Leaves no
  // failure pending. sameLook: the drives are taken as the last call found
  // them, for the files of a batch prepared together.
  [[nodiscard]] virtual std::unique_ptr<CopyJob> PrepareCopy(std::string_view sourcePath,
                                                             std::string_view destPath, bool sameLook);
  enum class CopyFinish { Done, Failed, Again };
  // Puts the complete copy of a job in place with `attributes`, CommitCopy's
  // way. Failed: the failure is pending and the copy gone; Again: nothing
  // was done, the file is to be copied the whole way.
  [[nodiscard]] virtual CopyFinish FinishCopy(std::unique_ptr<CopyJob> job, std::uint8_t attributes);
  [[nodiscard]] virtual bool MarkBackedUp(std::string_view path, std::uint8_t attributes,
                                          const FileStamp& copied, std::uint64_t size,
                                          bool& marked) = 0;
  // MarkBackedUp's arguments, for MarkAllBackedUp.
  struct BackedUpSource {
    std::string_view path;
    std::uint8_t attributes = 0;
    FileStamp copied;
    std::uint64_t size = 0;
  };
  // What MarkBackedUp gave for one source, and the failure it left pending
  // (None: none).
  struct BackedUpMark {
    bool done = false;
    bool marked = false;
    DosError error = DosError::None;
    std::string reason;
  };
  // MarkBackedUp for every source, with what each call gave, index for
  // index; leaves no failure pending. A host may mark them side by side.
  [[nodiscard]] virtual std::vector<BackedUpMark> MarkAllBackedUp(
      std::span<const BackedUpSource> sources);
  // Leaves the failure MarkAllBackedUp told of for one source pending, as
  // its own MarkBackedUp would have.
  void Pend(const BackedUpMark& mark) {
    if (mark.error != DosError::None) (void)Fail(mark.error, mark.reason);
  }
  [[nodiscard]] virtual bool SetUnitSize(FileHandle file, std::uint32_t unitSize) = 0;
  // Reads up to `units` units into buffer (which holds units * unitSize
  // bytes). unitsRead counts whole units only; the bytes of a trailing part
  // of a unit are in the buffer but not counted. Reaching the end is not a
  // failure.
  [[nodiscard]] virtual bool BlockRead(FileHandle file, void* buffer, std::uint32_t units,
                                       std::uint32_t& unitsRead) = 0;
  // Writes `units` whole units; unitsWritten is fewer when the disk is full
  // (DiskFull pending).
  [[nodiscard]] virtual bool BlockWrite(FileHandle file, const void* buffer, std::uint32_t units,
                                        std::uint32_t& unitsWritten) = 0;
  [[nodiscard]] virtual bool Seek(FileHandle file, std::uint64_t unit) = 0;
  // Cuts the file at the current position.
  [[nodiscard]] virtual bool Truncate(FileHandle file) = 0;
  // Size in whole units, rounded down.
  [[nodiscard]] virtual bool FileSize(FileHandle file, std::uint64_t& units) = 0;
  [[nodiscard]] virtual bool GetFileTime(FileHandle file, FileStamp& stamp) = 0;
  [[nodiscard]] virtual bool SetFileTime(FileHandle file, const FileStamp& stamp) = 0;
  // Text read: the next byte of a file opened for reading; false at the
  // physical end or at the first byte 26 (no failure pending then).
  [[nodiscard]] virtual bool ReadTextByte(FileHandle file, std::uint8_t& byte) = 0;
  [[nodiscard]] virtual bool Close(FileHandle file) = 0;

  // --- Files kept whole -----------------------------------------------------
  // What path names, looked at without following a symbolic link: a link is
  // a Link wherever it leads, and the entries a drive does not show (FIFOs,
  // sockets, devices, links that lead out of it or nowhere) are seen too, as
  // Link or Other. None when nothing has that name.
  [[nodiscard]] virtual bool GetEntryKind(std::string_view path, EntryKind& kind) = 0;
  // Makes the regular file at path hold `bytes` bytes of data, whole: they
  // go to a temporary file beside it (a hidden name) that is flushed to the
  // disk and renamed over it, so that an interruption at any moment leaves
  // either the old file or the new one. A file that is there is replaced:
  // the new one keeps its permissions (where the file system keeps any) and
  // stored attributes. Where there is none, the file is made, as Create
  // makes one. Either way it has the archive bit set, as any write gives.
  // Refuses (AccessDenied) a read-only file, one the caller may not write,
  // a directory, a link and anything but a regular file.
  [[nodiscard]] virtual bool WriteWholeFile(std::string_view path, const void* data,
                                            std::size_t bytes) = 0;

  // --- Names and directories ----------------------------------------------
  // Delete refuses read-only files and directories (AccessDenied).
  [[nodiscard]] virtual bool Delete(std::string_view path) = 0;
  // Renames within one directory or to another directory of the same drive.
  [[nodiscard]] virtual bool Rename(std::string_view oldPath, std::string_view newPath) = 0;
  [[nodiscard]] virtual bool MakeDir(std::string_view path) = 0;
  // Removes an empty directory; refuses a drive's root or a directory that
  // is the current directory of its drive.
  [[nodiscard]] virtual bool RemoveDir(std::string_view path) = 0;
  // Makes path the current directory of its drive; a path with a drive
  // letter also makes that drive the default drive.
  [[nodiscard]] virtual bool ChangeDir(std::string_view path) = 0;
  // The current directory of a drive ('\0' = the default drive), with drive
  // letter and no trailing backslash except at the root: "C:\SRC", "C:\".
  [[nodiscard]] virtual bool GetCurrentDir(char drive, std::string& path) = 0;
  // The default drive's letter, upper case.
  virtual char DefaultDrive() const = 0;
  // The number of floppy drives, 1 to 4: A: is always one, B: one when
  // there are at least two.
  virtual int FloppyCount() const = 0;
  // Capacity of a drive by letter. An invalid drive (a letter with no
  // directory) fails with InvalidDrive. A mapped drive whose directory is
  // missing reports the space where it would be, so that only entering it
  // (ChangeDir) finds it not ready.
  [[nodiscard]] virtual bool DiskFree(char drive, DiskInfo& info) = 0;

  // --- Whole trees -----------------------------------------------------------
  // The directories of the tree below `root` (a path ending in a backslash),
  // breadth-first (tree_walk.h): the root's entries matching rootMask, every
  // other directory's all entries, as FindFirstMarks gives them. A failure
  // of the root's search is left pending; any other is not. Here, one
  // search after the other (SearchTreeWalk).
  [[nodiscard]] virtual std::unique_ptr<TreeWalk> WalkTree(std::string_view root,
                                                           std::uint8_t rootMask);

  // --- Archive bits of whole directories -------------------------------------
  // What ClearArchiveBits tells of one directory.
  struct ArchiveClearReport {
    std::size_t directory = 0;        // index into the directories given
    std::int64_t cleared = 0;         // entries cleared since its last report
    bool finished = false;            // its last report: the directory is done
    std::int64_t refused = 0;         // entries whose change failed since its last report
    DosError error = DosError::None;  // the DOS error of the first of those
  };
  using ArchiveClearReporter = std::function<void(const ArchiveClearReport&)>;
  // Clears the archive bit of every entry of each directory (a path ending
  // in a backslash) that reads as having it, files and subdirectories,
  // hidden, system and read-only alike, keeping the other bits, exactly as
  // SetAttributes does. A symbolic link is left alone: the bit it shows is
  // its target's, cleared with the target's own directory. An entry counts
  // as cleared only once its attributes are stored without the bit; one
  // whose change fails keeps it and is counted as refused, with the DOS
  // error it failed with (a read-only mount: WriteProtect). A directory that cannot
  // be listed has nothing cleared. Each directory gets reports while it is
  // under way and one finished report; several may be under way at once,
  // but every report is made on the calling thread, between two pieces of
  // the work. Leaves no failure pending.
  virtual void ClearArchiveBits(std::span<const std::string> directories,
                                const ArchiveClearReporter& report);

  // --- Commands -------------------------------------------------------------
  // Called where a command of the program ends (a batch, a directory made
  // or removed, the end of the program): what the services keep in memory
  // for the drives (the attributes of drives without extended attributes)
  // is written out. Fails with the reason (write protected, disk full) when
  // it cannot be; what could not be written reads as changed again later.
  [[nodiscard]] virtual bool FinishCommand() { return true; }

 protected:
  // Implementations report every failure through here.
  bool Fail(DosError dosError, std::string reason = {});
  // ClearArchiveBits for one directory through FindFirst, FindNext and
  // SetAttributes, reporting each entry cleared.
  void ClearArchiveBitsOf(std::size_t index, const std::string& directory,
                          const ArchiveClearReporter& report);

 private:
  DosError pending_ = DosError::None;
  std::string reason_;
};

}  // namespace gp
