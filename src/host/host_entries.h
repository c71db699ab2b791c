#pragma once
// The entries of a host directory that exist for the program.
//
// An entry exists when it is a regular file or a directory, or a symbolic
// link whose target lies inside the drive's root and is one of those. A link
// to a directory that holds the link itself (the directory, or one above it)
// does not exist either: following it would make the drive endless.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "dos/copy_temp_names.h"
#include "host/host_errors.h"

namespace gp {

// Host names the layer keeps for itself and never shows as entries of a
// drive: the temporary names a back-up copy is written under until it is
// complete (IsCopyTempName, either form) and the settings file's. They are
// not listed, looked up, counted or copied, and no entry is made or renamed
// to one. (So are the attribute store and its temporary, at the top of a
// file system only: IsAttribStoreName, which the listing asks.)
inline constexpr std::string_view kReplaceTempPrefix = ".gpprms.dat.tmp-";
bool IsPrivateHostName(std::string_view hostName);

// dir + "/" + name, without doubling the slash of "/".
std::string HostJoin(const std::string& dir, std::string_view name);

// root: the drive's root (host path); dir: a host directory inside it. True
// with st the entry's stat, links followed, when the entry exists; false for
// anything else, whatever the reason (missing, unreadable, another kind of
// entry, a link that leads out). link, when given, tells whether the entry
// is a symbolic link.
bool HostEntryExists(const std::string& root, const std::string& dir, const std::string& name,
                     struct stat& st, bool* link = nullptr);

// HostEntryExists for the entry `name` of dir, open as dirFd: the entry is
// looked at relative to the descriptor, and only a symbolic link (link set)
// costs the lookups by path that show where it leads.
bool HostEntryExistsAt(int dirFd, const std::string& root, const std::string& dir,
                       const std::string& name, struct stat& st, bool& link);

// Whether every change to dir, whoever makes it, reaches inotify: true for
// the local file systems, and for the user-space drivers of a local disk or
// disk image (fusefat, ntfs-3g, exfat): their medium changes only through
// this machine's mount. Network and other user-space file systems (and
// overlays, whose layers can be changed underneath) report only what
// passes through this machine's mount.
bool ReportsAllChanges(const std::string& dir);

// The file system type /proc/self/mountinfo gives the mount of device dev
// ("ext4", "fuse.fusefat", "fuseblk"); empty where it is not found.
std::string MountTypeOf(dev_t dev);

// Host names of the entries of dir that exist, in byte order; a failure
// where the directory cannot be read. links, when given, tells whether the
// directory holds any symbolic link (listed or not).
SysError ListHostNames(const std::string& root, const std::string& dir, std::vector<std::string>& names,
                       bool* links = nullptr);
// The same over a directory stream already open on dir (read from where it
// stands to its end). regular, when given, tells of each name whether the
// directory listed it as a regular file, which it then was as it was read.
SysError ListHostNames(DIR* stream, const std::string& root, const std::string& dir,
                       std::vector<std::string>& names, bool* links = nullptr,
                       std::vector<bool>* regular = nullptr);

// The same over a descriptor open on dir, read from where it stands to its
// end with no stream set up, regular filled as above.
SysError ListHostNamesAt(int fd, const std::string& root, const std::string& dir,
                         std::vector<std::string>& names, std::vector<bool>& regular);

// A descriptor open on a directory, closed with its last owner.
struct DirFd {
  explicit DirFd(int d) : fd(d) {}
  DirFd(const DirFd&) = delete;
  DirFd& operator=(const DirFd&) = delete;
  ~DirFd() { close(fd); }
  int fd;
};

}  // namespace gp
