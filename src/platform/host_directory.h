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

// dir + "/" + name, without doubling the slash of "/".
std::string HostJoin(const std::string& dir, std::string_view name);

}  // namespace gp
