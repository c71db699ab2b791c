#pragma once
// DOS paths turned into host terms: the drive's root, the host and DOS names
// of each component below it, and the entry the path ends at.
//
// Confinement: every path resolves inside its drive's root. ".." at the root
// stays at the root, a symbolic link is followed only when its target lies
// inside the same drive (host_entries.h), and a name cannot smuggle a
// separator: both "\" and "/" end a component.
//
// Each drive has a current directory, where a path without a leading
// separator starts, and one drive is the default drive, which a path without
// a drive letter is on.

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dos/dos_types.h"
#include "host/drive_table.h"
#include "host/host_entries.h"
#include "host/host_errors.h"
#include "host/host_name_cache.h"
#include "host/host_root_watch.h"

namespace gp {

// A DOS path turned into host terms. With wantParent the last component is
// not looked up but handed back in `last` as given.
struct ResolvedPath {
  char drive = 'C';
  std::string root;
  std::vector<std::string> host;  // host names below the root
  std::vector<std::string> dos;   // their DOS names
  std::string last;
  struct stat st {};  // of the entry itself (without wantParent)
  // The directory of the last component was taken on trust: it is the one
  // of dirDev and dirIno, and its watched table answers for its entries.
  bool trusted = false;
  dev_t dirDev = 0;
  ino_t dirIno = 0;
  // Open on that directory: the entry is reached relative to it rather than
  // by its path (the same directory, while the path is trusted). link: the
  // entry was a symbolic link, checked and followed.
  std::shared_ptr<const DirFd> dir;
  bool link = false;
  // The names of the directories on the way are given by this, which
  // whatever lists one of them asks too (set by the resolver).
  HostNameCache* names = nullptr;

  int DirFdOr() const { return dir ? dir->fd : -1; }
  std::string HostPath() const;
  // The host directory holding the entry the path names (not at the root).
  std::string ParentPath() const;
  bool AtRoot() const { return host.empty(); }
};

// The current directory of one drive, as host names (what resolution
// starts from) and as the DOS names shown for it.
struct CurrentDir {
  std::vector<std::string> host;
  std::vector<std::string> dos;
};

class HostPathResolver {
 public:
  // The default drive is drives.StartDrive, its current directory
  // drives.StartDir (its root when that cannot be found); every other drive
  // starts at its root. names is looked up in and kept by the caller.
  HostPathResolver(DriveTable drives, HostNameCache& names);
  HostPathResolver(const HostPathResolver&) = delete;
  HostPathResolver& operator=(const HostPathResolver&) = delete;

  // Turns a DOS path into host terms; a missing last component fails with
  // notFound, a missing directory on the way with PathNotFound.
  HostStatus Resolve(std::string_view path, bool wantParent, ResolvedPath& out,
                     DosError notFound = DosError::FileNotFound);

  // The next Resolve takes the drives' roots and name tables as the last
  // poll of their watches found them, where it found nothing to tell: the
  // calls that make up one step on one file poll once between them.
  void ReuseLastLook() { reuseLook_ = true; }

  const DriveTable& Drives() const { return drives_; }
  char DefaultDrive() const { return default_; }
  // drive: a letter of a path that resolved.
  void SetDefaultDrive(char drive) { default_ = UpperDriveLetter(drive); }
  // drive: a letter of either case that has a drive.
  const CurrentDir& Current(char drive) const { return current_[Slot(drive)]; }
  void SetCurrent(char drive, CurrentDir dir) { current_[Slot(drive)] = std::move(dir); }

 private:
  static std::size_t Slot(char drive) { return static_cast<std::size_t>(DriveIndex(drive)); }
  // Makes sure the drive's root is there and readable, by a poll of its
  // watches where it is watched; rootStat is the root as last found, and
  // namesQuiet tells that the name tables have nothing new to read.
  // reuse: the last poll may answer (ReuseLastLook).
  HostStatus LookAtRoot(char drive, const std::string& root, struct stat& rootStat, bool& namesQuiet,
                        bool reuse);
  // A directory path resolved before and taken on trust (see KnownDir); the
  // key is the drive and the upper-case DOS names from the root. answered:
  // the result is the path's; otherwise it is to be walked.
  HostStatus ResolveKnown(const std::string& key, std::size_t depth, const struct stat& rootStat,
                          bool namesQuiet, const std::vector<std::string_view>& parts, bool wantParent,
                          ResolvedPath& out, DosError notFound, bool& answered);
  // False where the directory cannot be taken on trust.
  bool Remember(const std::string& key, const ResolvedPath& r, std::size_t depth,
                const struct stat& rootStat);
  // Resolve's look at each component, from out as it stands.
  HostStatus Walk(const std::vector<std::string_view>& parts, bool wantParent, ResolvedPath& out,
                  DosError notFound);
  // Remember for a walked path, or a note to try it again later.
  void RememberWalked(const std::string& key, const ResolvedPath& out, std::size_t depth,
                      const struct stat& rootStat);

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
  HostNameCache& names_;
  char default_ = 'C';
  std::array<CurrentDir, 26> current_{};  // A first
  std::unordered_map<std::string, KnownDir> known_;
  std::unordered_map<std::string, unsigned> untrusted_;  // key -> resolves left before the next try
  std::array<RootCheck, 26> roots_{};
  RootWatch rootWatch_;
  std::array<unsigned, 26> rootRetry_{};
  bool reuseLook_ = false;
};

}  // namespace gp
