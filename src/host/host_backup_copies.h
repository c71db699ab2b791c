#pragma once
// The back-up copies of the host file service, from the temporary file each
// is written to, through its commit under the source's host name, to the
// sync that makes it durable.
//
// A copy in progress is known by one name only, kCopyTempPrefix with the
// writer's process number and a serial, in the destination directory, and
// is locked by its writer for as long as it lives; whatever a killed run
// left there is removed by the first copy into that directory.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "dos/file_service.h"
#include "host/host_attrib_store.h"
#include "host/host_attributes.h"
#include "host/host_early_writeback.h"
#include "host/host_errors.h"
#include "host/host_file_handles.h"
#include "host/host_name_cache.h"
#include "host/host_path_resolver.h"

namespace gp {

class HostBackupCopies {
 public:
  // stores: where the attributes of drives without extended attributes are
  // kept; it outlives this.
  explicit HostBackupCopies(AttribStores& stores);
  ~HostBackupCopies();  // the directories kept for the next sync are let go, unsynced
  HostBackupCopies(const HostBackupCopies&) = delete;
  HostBackupCopies& operator=(const HostBackupCopies&) = delete;

  // Starts the copy of a regular file, sourceName with the stat source,
  // into the directory `dest` leads to (resolved with wantParent), the
  // FileService::CreateCopy way: copy is the open temporary file, to be
  // handed to the handles.
  HostStatus Create(const std::string& sourceName, const struct stat& source, const ResolvedPath& dest,
                    std::uint32_t unitSize, FileService::CopyTarget& target, XattrMemo& memo,
                    std::unique_ptr<OpenFile>& copy);
  // Puts the complete copy f in place, the FileService::CommitCopy way, and
  // tells names of its new entry. Whatever comes of it, f's descriptor is
  // closed and its temporary name is no longer f's to remove.
  HostStatus Commit(OpenFile& f, std::uint8_t attributes, HostNameCache& names);
  // The FileService::SyncCopies and SyncDue of the copies committed here.
  // Before anything counts, every directory copied into since the last
  // sync is checked to be still the one under its path (DestinationGone
  // where it is not: the medium was unmounted or pulled, the directory
  // removed or replaced).
  HostStatus Sync();
  bool SyncDue() const;
  // The directory at host path `dir` (dev, ino) is where the copies of the
  // present command go: a copy is put in place only in that directory, and
  // a copy into another directory of that path is refused with
  // DestinationGone. Every directory copied into is held so from its first
  // copy on; Release lets them all go, at the end of the command.
  void Hold(const std::string& dir, dev_t dev, ino_t ino);
  void Release() { held_.clear(); }
  // For a copy made elsewhere (HostCopyJob): the next temporary name, the
  // umask (-1: not known), and whether the directory (dev, ino), open as
  // dirFd, has a default ACL, which would set the mode of a new file in the
  // umask's place.
  std::string NextTempName();
  // Whether copies into the file system dev are made unnamed; told false
  // once it made none.
  bool UnnamedOn(dev_t dev) const;
  void NoUnnamedOn(dev_t dev);
  int Umask() const { return umask_; }
  bool DefaultAclIn(int dirFd, dev_t dev, ino_t ino);
  // Removes what killed runs left in the directory open as dirFd: temporary
  // copies no live process holds. Once per directory and run.
  void RemoveLeftCopies(int dirFd, dev_t dev, ino_t ino);

 private:
  // The file systems that copies went to since the last Sync: one
  // descriptor of a directory on each.
  struct Unsynced {
    dev_t dev = 0;
    int fd = -1;
  };
  struct Held {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    const void* seen = nullptr;  // the descriptor last found to be it
  };
  // The older back-up the copy of sourceName (its stat `source`) would
  // replace in the directory open as dirFd, into target: fails where it
  // may not be replaced.
  HostStatus LookAtOldBackUp(const std::string& sourceName, const struct stat& source,
                             const ResolvedPath& dest, int dirFd, FileService::CopyTarget& target,
                             XattrMemo& memo);
  // The steps of Commit: the copy's mode and stored value (st: its stat
  // as far as the commit needs it); its link into place, unnamed; its
  // close and rename into place, given the status so far; its times and
  // the attributes of a drive with a store, in place; and its file
  // system among those the next sync is to write out.
  HostStatus GiveModeAndValue(OpenFile& f, std::uint8_t attributes, struct stat& st);
  HostStatus LinkInPlace(OpenFile& f);
  HostStatus CloseInPlace(OpenFile& f, HostStatus status);
  HostStatus KeepInPlace(OpenFile& f, std::uint8_t attributes);
  HostStatus CountUnsynced(const OpenFile& f, const struct stat& st);
  // Whether the copy's own directory is the one held for its path.
  HostStatus CheckHeld(const OpenFile& f);
  AttribStores& stores_;
  std::vector<Held> held_;
  std::vector<Unsynced> unsynced_;
  std::uint64_t unsyncedBytes_ = 0;
  timespec unsyncedSince_{};
  std::vector<std::pair<dev_t, ino_t>> swept_;  // directories RemoveLeftCopies has been through
  unsigned copySerial_ = 0;
  pid_t pid_ = getpid();  // in the temporary names
  int umask_ = -1;        // read once; -1: not known
  std::vector<std::pair<std::pair<dev_t, ino_t>, bool>> aclDirs_;
  std::vector<dev_t> noUnnamed_;
  // The file systems copies went to, and whether each is a user-space one.
  std::vector<std::pair<dev_t, bool>> fuseDevs_;
  // Whether the copy f is given its times again once it is in place, and
  // they are read back there: on drives without extended attributes and
  // user-space ones, whose renames may stamp a file with the present.
  bool TimesAfterRename(const OpenFile& f);
  // A link by the descriptor alone needs a privilege; without it, the
  // link goes by the descriptor's name in /proc.
  bool linkByProc_ = false;
  // Names the unnamed copy f as `name` in its directory, never over an
  // entry that has it (EEXIST).
  SysError LinkUnnamed(const OpenFile& f, const std::string& name);
  // Last, so that its thread is gone before the rest.
  EarlyWriteback writeback_;
};

}  // namespace gp
