#pragma once
// The DOS file services over host directories: each drive of a DriveTable is
// a host directory, DOS names are derived from host names (dos_names.h), the
// attribute byte lives in user.DOSATTRIB (dos_attrib.h) and the archive bit
// is derived so that files written by other programs read as changed.
//
// Confinement: every path resolves inside its drive's root. ".." at the root
// stays at the root, a symbolic link is followed only when its target lies
// inside the same drive, and only regular files and directories exist for the
// program (FIFOs, sockets and devices are not listed and cannot be opened).
//
// The service itself keeps the pending failure and the calls on names and
// directories; its parts do the rest: the path resolver (with the cache of
// paths taken on trust), the directory search, the open-file handles and the
// back-up copies, which all look names up in one host-name cache.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/file_service.h"
#include "host/drive_table.h"
#include "host/host_attrib_store.h"
#include "host/host_attributes.h"
#include "host/host_backup_copies.h"
#include "host/host_directory_search.h"
#include "host/host_errors.h"
#include "host/host_file_handles.h"
#include "host/host_name_cache.h"
#include "host/host_path_resolver.h"

namespace gp {

// The number of back-up copies under way at once that GP_COPY_THREADS
// asks for: 1 to 64, 4 where it is not set or not a number in that range.
unsigned CopyThreadsFromEnvironment();

// How far behind the clock an entry's times must lie before the service
// keeps what it read of it on the strength of those times: a file's
// extended attributes (XattrMemo) and the names of a directory that no
// inotify watch vouches for (HostNameCache). Tests that look at what is
// kept give less, so as not to wait for it.
struct SettleAges {
  std::chrono::nanoseconds attributes = XattrMemo::kSettleAge;
  std::chrono::nanoseconds listings = HostNameCache::kSettleAge;
};

class HostFileService : public FileService {
 public:
  // The default drive is drives.StartDrive, its current directory
  // drives.StartDir (its root when that cannot be found); every other drive
  // starts at its root. copyThreads: how many back-up copies may be under
  // way at once (1: one file at a time).
  explicit HostFileService(DriveTable drives, unsigned copyThreads = CopyThreadsFromEnvironment(),
                           SettleAges settle = {});
  ~HostFileService() override;
  HostFileService(const HostFileService&) = delete;
  HostFileService& operator=(const HostFileService&) = delete;

  [[nodiscard]] bool FindFirst(std::string_view pattern, std::uint8_t mask, FindState& state,
                               DirEntry& entry) override;
  [[nodiscard]] bool FindFirstMarks(std::string_view pattern, std::uint8_t mask, FindState& state,
                                    DirEntry& entry) override;
  [[nodiscard]] bool FindFirstChanged(std::string_view pattern, std::uint8_t mask, FindState& state,
                                      DirEntry& entry) override;
  [[nodiscard]] bool FindNext(FindState& state, DirEntry& entry) override;

  [[nodiscard]] bool GetAttributes(std::string_view path, std::uint8_t& attributes) override;
  [[nodiscard]] bool GetOpenAttributes(FileHandle file, std::uint8_t& attributes) override;
  [[nodiscard]] bool SetAttributes(std::string_view path, std::uint8_t attributes) override;

  [[nodiscard]] FileHandle Open(std::string_view path, OpenMode mode, std::uint32_t unitSize) override;
  [[nodiscard]] FileHandle Create(std::string_view path, std::uint32_t unitSize) override;
  // Refuses with SameFile, leaving both files as they are, when the
  // destination entry is the source's own file (the same device and inode:
  // two drive letters on one host directory, or a hard link of the source).
  // Room for the source's size is reserved where the file system can, past
  // the (empty) file's end; the cut to the copy's size gives back what the
  // copy does not fill. A copy of a sparse file keeps its holes. The first
  // copy into a directory removes the temporary copies that a killed run
  // left there.
  [[nodiscard]] FileHandle CreateCopy(std::string_view destPath, FileHandle source,
                                      std::uint32_t unitSize, CopyTarget& target) override;
  using FileService::CreateCopy;
  [[nodiscard]] bool CommitCopy(FileHandle copy, std::uint8_t attributes) override;
  [[nodiscard]] bool CopyRange(FileHandle from, FileHandle to, std::uint64_t offset,
                               std::uint64_t bytes, std::uint64_t& copied) override;
  [[nodiscard]] CopyFill FillCopy(
      FileHandle from, FileHandle to, std::uint64_t size, const FileStamp& stamp,
      const std::function<void(std::uint64_t, std::uint64_t)>& moved) override;
  void RemoveLeftCopies(std::string_view directory) override;
  unsigned CopyThreads() const override { return copyThreads_; }
  void SetCopyThreads(unsigned threads) { copyThreads_ = threads < 1 ? 1 : threads; }
  // Split where both directories are taken on trust with a descriptor, the
  // source's name is in its watched table, and both file systems keep
  // extended attributes.
  [[nodiscard]] std::unique_ptr<CopyJob> PrepareCopy(std::string_view sourcePath,
                                                     std::string_view destPath, bool sameLook) override;
  [[nodiscard]] CopyFinish FinishCopy(std::unique_ptr<CopyJob> job, std::uint8_t attributes) override;
  [[nodiscard]] bool HoldCopyDestination(std::string_view directory) override;
  // Defined in host_copy_places.cpp.
  [[nodiscard]] bool MakeCopyDirectory(std::string_view parent, std::string_view hostName,
                                       std::string& made) override;
  [[nodiscard]] bool Encloses(std::string_view outer, std::string_view inner, bool& inside) override;
  std::string HostPathOf(std::string_view directory) override;
  [[nodiscard]] std::unique_ptr<AppendFile> OpenAppendFile(std::string_view directory,
                                                           std::string_view hostName) override;
  [[nodiscard]] bool SyncCopies() override;
  [[nodiscard]] bool SyncDue() const override;
  [[nodiscard]] bool MarkBackedUp(std::string_view path, std::uint8_t attributes,
                                  const FileStamp& copied, std::uint64_t size, bool& marked) override;
  [[nodiscard]] std::vector<BackedUpMark> MarkAllBackedUp(
      std::span<const BackedUpSource> sources) override;
  [[nodiscard]] bool SetUnitSize(FileHandle file, std::uint32_t unitSize) override;
  [[nodiscard]] bool BlockRead(FileHandle file, void* buffer, std::uint32_t units,
                               std::uint32_t& unitsRead) override;
  [[nodiscard]] bool BlockWrite(FileHandle file, const void* buffer, std::uint32_t units,
                                std::uint32_t& unitsWritten) override;
  [[nodiscard]] bool Seek(FileHandle file, std::uint64_t unit) override;
  [[nodiscard]] bool Truncate(FileHandle file) override;
  [[nodiscard]] bool FileSize(FileHandle file, std::uint64_t& units) override;
  [[nodiscard]] bool GetFileTime(FileHandle file, FileStamp& stamp) override;
  [[nodiscard]] bool SetFileTime(FileHandle file, const FileStamp& stamp) override;
  [[nodiscard]] bool ReadTextByte(FileHandle file, std::uint8_t& byte) override;
  [[nodiscard]] bool Close(FileHandle file) override;

  // Defined in host_whole_file.cpp.
  [[nodiscard]] bool GetEntryKind(std::string_view path, EntryKind& kind) override;
  // A leftover temporary of a save cut short is hidden and has the archive
  // bit clear, so that it is neither listed by default nor counted as a
  // changed file (on drives that keep attributes).
  [[nodiscard]] bool WriteWholeFile(std::string_view path, const void* data,
                                    std::size_t bytes) override;

  [[nodiscard]] bool Delete(std::string_view path) override;
  [[nodiscard]] bool Rename(std::string_view oldPath, std::string_view newPath) override;
  [[nodiscard]] bool MakeDir(std::string_view path) override;
  [[nodiscard]] bool RemoveDir(std::string_view path) override;
  [[nodiscard]] bool ChangeDir(std::string_view path) override;
  [[nodiscard]] bool GetCurrentDir(char drive, std::string& path) override;
  char DefaultDrive() const override { return resolver_.DefaultDrive(); }
  int FloppyCount() const override { return resolver_.Drives().FloppyCount; }
  [[nodiscard]] bool DiskFree(char drive, DiskInfo& info) override;
  // Defined in host_archive_clear.cpp. The entries are looked at and
  // changed relative to their directory's descriptor, many at a time on
  // helper threads; a directory whose file system keeps no extended
  // attributes goes through SetAttributes, one entry after the other.
  void ClearArchiveBits(std::span<const std::string> directories,
                        const ArchiveClearReporter& report) override;
  // Defined in host_tree_walk.cpp: the root is searched as any directory,
  // the directories below it are read on helper threads.
  [[nodiscard]] std::unique_ptr<TreeWalk> WalkTree(std::string_view root,
                                                   std::uint8_t rootMask) override;

  // Writes back the attribute stores of the drives without extended
  // attributes that changed since the last call.
  [[nodiscard]] bool FinishCommand() override;

 private:
  bool StartSearch(std::string_view pattern, std::uint8_t mask, SearchLooks looks, FindState& state,
                   DirEntry& entry);
  // The host entry path names: its host directory and name, found as the
  // other calls find them (or, for a name no DOS name leads to, the name as
  // given), and its lstat where it exists.
  struct HostEntry {
    std::string root;
    std::string dir;
    std::string name;
    bool exists = false;
    struct stat st {};
  };
  bool LocateEntry(std::string_view path, HostEntry& out);
  // The DOS name the entry hostName of the host directory dir has.
  bool DosNameIn(const std::string& root, const std::string& dir, const std::string& hostName,
                 std::string& dos);
  // Opens a file of a watched directory for reading straight from its
  // table; false, with nothing pending, where it takes the long way.
  bool OpenForReading(std::string_view path, std::uint32_t unitSize, FileHandle& handle);
  // The entry `path` names, taken on trust: its directory resolved (with
  // wantParent) into r, and its host name as the directory's watched table
  // gives it, or, without a table, the host name that is exactly the
  // upper-case DOS name, which owns it outright. False where the path is
  // not taken on trust or the table holds no such entry.
  bool TrustedEntry(std::string_view path, ResolvedPath& r, std::string& host);
  // True where status is done; otherwise its failure is made pending.
  bool Report(HostStatus status);
  // For the calls that give a handle: the failure made pending, no file.
  FileHandle Refuse(HostStatus failure);
  FileHandle Refuse(DosError dosError, std::string reason) {
    return Refuse(HostStatus::Failed(dosError, std::move(reason)));
  }
  // The attribute byte of the entry r ends at (not the root).
  std::uint8_t AttributesOf(const ResolvedPath& r);
  // Stores attributes for the entry r ends at (not the root), never
  // following a link where follow is false.
  SysError StoreAttributesOf(const ResolvedPath& r, bool follow, std::uint8_t attributes);
  FileHandle CreateHost(const ResolvedPath& where, const std::string& hostName, std::uint32_t unitSize);
  // The attribute store of the entry r ends at (not the root), or null
  // where its file system keeps extended attributes; key is its key there.
  AttribStore* StoreOf(const ResolvedPath& r, std::string* key = nullptr);

  // Declared first: the parts below look names and stores up in them.
  AttribStores stores_;
  HostNameCache names_;
  HostPathResolver resolver_;
  HostDirectorySearch search_;
  HostFileHandles handles_;
  HostBackupCopies copies_;
  // Attributes just read, for the next call on the same file (entries of
  // watched directories only: their file systems keep change times locally).
  XattrMemo memo_;
  // The directories RemoveLeftCopies has been asked about, as given.
  std::vector<std::string> sweptDirs_;
  unsigned copyThreads_ = 1;
  // A destination directory whose names PrepareCopy could not have
  // watched: not tried again for the next copies.
  std::string unwatchedDest_;
  // Pairs of file systems (source, destination) that refused a copy by the
  // kernel: the copies between them go by blocks from then on.
  std::vector<std::pair<dev_t, dev_t>> noKernelCopy_;
  // The user.DOSATTRIB values the copies put in place since the last
  // marking saw of their sources: the marks read them no more.
  std::vector<SeenDosAttrib> seenSources_;
};

}  // namespace gp
