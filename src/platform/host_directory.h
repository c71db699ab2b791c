#pragma once
// The entries of a host directory that exist for the program, and the host
// entry behind a DOS name.
//
// An entry exists when it is a regular file or a directory, or a symbolic
// link whose target lies inside the drive's root and is one of those. A link
// to a directory that holds the link itself (the directory, or one above it)
// does not exist either: following it would make the drive endless.

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gp {

// root: the drive's root (host path); dir: a host directory inside it. On
// success st is the entry's stat with links followed.
bool HostEntryExists(const std::string& root, const std::string& dir, const std::string& name,
                     struct stat& st);

// Host names of the entries of dir that exist, in byte order. False with
// errno when the directory cannot be read.
bool ListHostNames(const std::string& root, const std::string& dir, std::vector<std::string>& names);

// Host name of the entry whose DOS name is dosName; false when there is none
// (errno ENOENT) or the directory cannot be read.
bool FindHostName(const std::string& root, const std::string& dir, std::string_view dosName,
                  std::string& hostName, struct stat& st);

// FindHostName with a memory: the DOS names of a directory are kept while
// the directory stays as it was (same inode, modification and change time).
// A listing is kept only when the directory's times are well in the past
// when it is read, since a change within the same clock tick as the last one
// would leave the times as they were. Every answer is checked against the
// entry itself before it is given.
class NameCache {
 public:
  bool Find(const std::string& root, const std::string& dir, std::string_view dosName,
            std::string& hostName, struct stat& st);

 private:
  struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> byDosName;
  };
  std::unordered_map<std::string, Listing> listings_;
};

// dir + "/" + name, without doubling the slash of "/".
std::string HostJoin(const std::string& dir, std::string_view name);

}  // namespace gp
