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

#include <sys/stat.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/drive_table.h"
#include "platform/host_directory.h"
#include "platform/host_root_watch.h"
#include "platform/file_service.h"
#include "platform/host_attributes.h"
#include "platform/host_workers.h"

namespace gp {


class HostFileService : public FileService {
 public:
  // The default drive is drives.StartDrive, its current directory
  // drives.StartDir (its root when that cannot be found); every other drive
  // starts at its root.
  explicit HostFileService(DriveTable drives);
  ~HostFileService() override;
  HostFileService(const HostFileService&) = delete;
  HostFileService& operator=(const HostFileService&) = delete;

  bool FindFirst(std::string_view pattern, std::uint8_t mask, FindState& state,
                 DirEntry& entry) override;
  bool FindNext(FindState& state, DirEntry& entry) override;

  bool GetAttributes(std::string_view path, std::uint8_t& attributes) override;
  bool SetAttributes(std::string_view path, std::uint8_t attributes) override;

  FileHandle Open(std::string_view path, OpenMode mode, std::uint32_t unitSize) override;
  FileHandle Create(std::string_view path, std::uint32_t unitSize) override;
  // Refuses with SameFile, leaving both files as they are, when the
  // destination entry is the source's own file (the same device and inode:
  // two drive letters on one host directory, or a hard link of the source).
  // Room for the source's size is reserved where the file system can, past
  // the (empty) file's end; the cut to the copy's size gives back what the
  // copy does not fill. A copy of a sparse file keeps its holes. The first
  // copy into a directory removes the temporary copies that a killed run
  // left there.
  FileHandle CreateCopy(std::string_view destPath, std::string_view sourcePath,
                        std::uint32_t unitSize, CopyTarget& target) override;
  bool CommitCopy(FileHandle copy, std::uint8_t attributes) override;
  bool SyncCopies() override;
  bool SyncDue() const override;
  bool MarkBackedUp(std::string_view path, std::uint8_t attributes, const FileStamp& copied,
                    std::uint64_t size, bool& marked) override;
  bool SetUnitSize(FileHandle file, std::uint32_t unitSize) override;
  bool BlockRead(FileHandle file, void* buffer, std::uint32_t units,
                 std::uint32_t& unitsRead) override;
  bool BlockWrite(FileHandle file, const void* buffer, std::uint32_t units,
                  std::uint32_t& unitsWritten) override;
  bool Seek(FileHandle file, std::uint64_t unit) override;
  bool Truncate(FileHandle file) override;
  bool FileSize(FileHandle file, std::uint64_t& units) override;
  bool GetFileTime(FileHandle file, FileStamp& stamp) override;
  bool SetFileTime(FileHandle file, const FileStamp& stamp) override;
  bool ReadTextByte(FileHandle file, std::uint8_t& byte) override;
  bool Close(FileHandle file) override;

  // Defined in host_replace_file.cpp.
  bool GetEntryKind(std::string_view path, EntryKind& kind) override;
  // A leftover temporary of a save cut short is hidden and has the archive
  // bit clear, so that it is neither listed by default nor counted as a
  // changed file (on drives that keep attributes).
  bool ReplaceFile(std::string_view path, const void* data, std::size_t bytes) override;

  bool Delete(std::string_view path) override;
  bool Rename(std::string_view oldPath, std::string_view newPath) override;
  bool MakeDir(std::string_view path) override;
  bool RemoveDir(std::string_view path) override;
  bool ChangeDir(std::string_view path) override;
  bool GetCurrentDir(char drive, std::string& path) override;
  char DefaultDrive() const override { return default_; }
  bool DiskFree(char drive, DiskInfo& info) override;

  struct OpenFile;
  struct Resolved;
  struct DirFd;

 private:
  // The current directory of one drive, as host names (what resolution
  // starts from) and as the DOS names shown for it.
  struct CurrentDir {
    std::vector<std::string> host;
    std::vector<std::string> dos;
  };

  // The host entry path names: its host directory and name, found as the
  // other calls find them (or, for a name no DOS name leads to, the name as
  // given), and its lstat where it exists.
  struct HostEntry {
    std::string dir;
    std::string name;
    bool exists = false;
    struct stat st {};
  };
  bool LocateEntry(std::string_view path, HostEntry& out);
  // Turns a DOS path into host terms; a missing last component fails with
  // notFound, a missing directory on the way with PathNotFound.
  bool Resolve(std::string_view path, bool wantParent, Resolved& out,
               int notFound = doserr::FileNotFound);
  // Makes sure the drive's root is there and readable, by a poll of its
  // watches where it is watched; rootStat is the root as last found, and
  // namesQuiet tells that the name tables have nothing new to read.
  bool LookAtRoot(char drive, const std::string& root, struct stat& rootStat, bool& namesQuiet);
  // A directory path resolved before and taken on trust (see KnownDir); the
  // key is the drive and the upper-case DOS names from the root.
  bool ResolveKnown(const std::string& key, std::size_t depth, const struct stat& rootStat, bool namesQuiet,
                    const std::vector<std::string_view>& parts, bool wantParent, Resolved& out, int notFound,
                    bool& answered);
  // False where the directory cannot be taken on trust.
  bool Remember(const std::string& key, const Resolved& r, std::size_t depth, const struct stat& rootStat);
  // The next entry of a search, or false at its end (nothing pending).
  bool NextEntry(FindState::Impl& search, DirEntry& entry);
  // Looks at the search's next entries, as many as it has looked at so far.
  void LookAhead(FindState::Impl& search);
  HostWorkers& Workers();
  // The attribute byte of the entry r ends at (not the root).
  std::uint8_t AttributesOf(const Resolved& r);
  OpenFile* Handle(FileHandle file);
  // Writes out what BlockWrite collected; false (failure pending) when that
  // or an earlier writing out failed.
  bool Flush(OpenFile& f);
  // Sets the stored archive bit the first time the handle writes or cuts.
  bool MarkArchive(OpenFile& f);
  // Whether the disk of f has far more room than one buffer of collected
  // writes, so that collecting them cannot hide the write that fills it.
  bool Roomy(const OpenFile& f);
  FileHandle AddHandle(std::unique_ptr<OpenFile> file);
  // Removes what killed runs left in the directory open as dirFd: temporary
  // copies no live process holds. Once per directory and run.
  void RemoveLeftCopies(int dirFd, const struct stat& dir);
  FileHandle CreateHost(const Resolved& where, const std::string& hostName, std::uint32_t unitSize);

  // A drive root found readable, and what it was like then.
  struct RootCheck {
    bool ready = false;
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    timespec ctime{};
  };

  // A directory a path led to: its host and DOS names below the root, its
  // identity, and the watched tables of the root and of each directory on
  // the way, at the versions they had when the names were read from them.
  // While those tables stand (no change by anyone, the layer's own changes
  // included, to any directory on the way) and the root is the same
  // directory, the path still leads to this directory: its entries are
  // looked up in it (by its own watched table where there is one) without
  // walking the path again.
  struct KnownDir {
    dev_t rootDev = 0;
    ino_t rootIno = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;
    std::vector<std::string> host;
    std::vector<std::string> dos;
    std::vector<std::pair<std::string, std::uint64_t>> chain;
    std::shared_ptr<const DirFd> fd;  // open on the directory, checked to be it
  };

  DriveTable drives_;
  // Collecting memory a closed file gave back, so that copying many small
  // files does not allocate it afresh for each.
  std::vector<unsigned char> spare_;
  // Attributes just read, for the next call on the same file (entries of
  // watched directories only: their file systems keep change times locally).
  XattrMemo memo_;
  // The free space DiskFree last found on each drive, and when.
  struct Space {
    std::uint64_t freeBytes = 0;
    timespec when{};
  };
  std::array<Space, 26> space_{};
  // The file systems that copies went to since the last SyncCopies: one
  // descriptor of a directory on each.
  struct Unsynced {
    dev_t dev = 0;
    int fd = -1;
  };
  std::vector<Unsynced> unsynced_;
  std::uint64_t unsyncedBytes_ = 0;
  timespec unsyncedSince_{};
  std::vector<std::pair<dev_t, ino_t>> swept_;  // directories RemoveLeftCopies has been through
  unsigned copySerial_ = 0;
  std::unordered_map<std::string, KnownDir> known_;
  std::unordered_map<std::string, unsigned> untrusted_;  // key -> resolves left before the next try
  std::array<RootCheck, 26> roots_{};
  RootWatch rootWatch_;
  std::array<unsigned, 26> rootRetry_{};
  char default_ = 'C';
  std::array<CurrentDir, 26> current_{};  // A first
  std::vector<std::unique_ptr<OpenFile>> files_;
  NameCache names_;
  std::unique_ptr<HostWorkers> workers_;  // made for the first large directory
};

}  // namespace gp
