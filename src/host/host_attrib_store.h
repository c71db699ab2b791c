#pragma once
// Attribute stores: for a file system that keeps no user extended
// attributes (FAT and exFAT sticks, many network mounts, ramfs), the
// attribute values and change records of its files live in one file,
// `.gpattrib` (attrib_store_format.h), in the topmost directory of that file
// system inside the drive.
//
// A store is read once, at its first use, and kept in memory; it is written
// back whole (a temporary beside it, fsync, rename) only by WriteBack, which
// the file service runs at the end of each command that changed it and at
// exit. A crash before then loses the changes since the last write-back:
// files read as changed again, never as backed up.
//
// Thread safety: Find, For and KeyOf may be called from the directory
// search's helper threads; every other call is made on the service's thread.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/attrib_store_format.h"
#include "host/host_errors.h"

namespace gp {

class AttribStore {
 public:
  // dir: the host directory the store file sits in. precisionSec: the
  // resolution of the file system's modification times (1: exact).
  AttribStore(std::string dir, int precisionSec, bool stableIds = true);
  ~AttribStore();  // a temporary never renamed is removed
  AttribStore(const AttribStore&) = delete;
  AttribStore& operator=(const AttribStore&) = delete;

  const std::string& Dir() const { return dir_; }
  int PrecisionSec() const { return precision_; }
  // Whether the file system's inode numbers stay with its files across
  // renames and remounts, so that a change record may name a file by one.
  bool StableIds() const { return stableIds_; }
  // The key of the entry `name` of the host directory hostDir (the store's
  // directory or one below it).
  std::string KeyOf(const std::string& hostDir, std::string_view name) const;

  std::optional<StoredAttrib> Find(const std::string& key);
  // Sets (or, with none, removes) the entry of key. The first change since
  // the last write-back creates the store's temporary, so that a drive the
  // store cannot be written to refuses the change itself with its reason
  // (read-only, full) rather than at the end of the command.
  SysError Put(const std::string& key, const std::optional<StoredAttrib>& entry);
  // The entries of key and of everything below it go (Drop) or move to
  // another key (Move), as the file or directory itself did.
  void Drop(const std::string& key);
  void Move(const std::string& from, const std::string& to);

  // What the back-up copies learn of the file system, so as not to ask it
  // again for each copy: it keeps no permission bits (chmod is not
  // supported).
  bool NoModes() const { return noModes_.load(std::memory_order_relaxed); }
  void SetNoModes() { noModes_.store(true, std::memory_order_relaxed); }
  // Writes a changed store back, without the entries of files that are no
  // longer there. A failure keeps the changes for the next try.
  HostStatus WriteBack();

 private:
  void LoadLocked();
  SysError PrepareLocked();
  void ChangedLocked();

  std::mutex mutex_;
  std::string dir_;
  int precision_;
  bool stableIds_;
  bool loaded_ = false;
  bool existed_ = false;  // a store file was there when it was read
  bool dirty_ = false;
  AttribEntries entries_;
  int dirFd_ = -1;
  int tempFd_ = -1;
  std::string tempName_;
  std::atomic<bool> noModes_{false};
};

class AttribStores {
 public:
  AttribStores() = default;
  AttribStores(const AttribStores&) = delete;
  AttribStores& operator=(const AttribStores&) = delete;

  // The store for an entry of the host directory dir (inside the drive
  // rooted at root) on the file system dev; null where that file system
  // keeps extended attributes, and for an entry that is the top of a file
  // system of its own. Whether it does is found out once per file system.
  AttribStore* For(const std::string& root, const std::string& dir, dev_t dev);
  // The store for the entries of dir that lie on dir's own file system.
  AttribStore* InDir(const std::string& root, const std::string& dir);
  // A file system thought to keep extended attributes has just answered
  // "not supported": from now on it has a store. Gives that store (null
  // where dir is not on dev).
  AttribStore* Adopt(const std::string& root, const std::string& dir, dev_t dev);
  // Writes back every changed store; the first failure is told.
  HostStatus WriteBack();

 private:
  struct DirInfo {
    dev_t dev = 0;
    AttribStore* store = nullptr;
  };
  DirInfo LookLocked(const std::string& root, const std::string& dir);
  AttribStore* StoreForLocked(const std::string& root, const std::string& dir, dev_t dev);

  std::mutex mutex_;
  std::unordered_map<dev_t, bool> keepsXattrs_;
  std::unordered_map<std::string, DirInfo> dirs_;
  std::vector<std::unique_ptr<AttribStore>> stores_;
};

// Whether `name` in the host directory dir of the drive rooted at root is
// a store file or its temporary: only in a drive's root or at the top of a
// file system inside it (a file of that name anywhere else is the user's).
bool IsAttribStoreName(const std::string& root, const std::string& dir, std::string_view name);

}  // namespace gp
