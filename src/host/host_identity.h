#pragma once
// Which file an entry is: its inode number, and its birth time where the
// file system keeps one. A change record names the file it was written for
// by these, so that a copy made by another tool (cp -a, rsync -X), which
// carries the attributes and the times of its source, or a file put in the
// place of another with the same time and size, reads as a file of its own.
// A rename, a chmod or a change of extended attributes keeps both.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "dos/change_record.h"

namespace gp {

// The birth time of the file st describes, reached through an open
// descriptor, through the entry `entry` of the directory open as dirFd (its
// path dir where dirFd is -1), or by its path; a symbolic link is followed
// only when follow is set. Empty where the file system keeps none, or
// where the entry is no longer the file st describes.
std::optional<BirthTime> BirthTimeOf(int fd, const struct stat& st);
std::optional<BirthTime> BirthTimeAt(int dirFd, const std::string& dir, const std::string& entry,
                                     bool follow, const struct stat& st);
std::optional<BirthTime> BirthTimeByPath(const std::string& path, const struct stat& st);

// The status of the entry `entry` of the directory open as dirFd, not
// following a link, with its birth time where there is one: one call
// for both.
bool StatWithBirthAt(int dirFd, const std::string& entry, struct stat& st,
                     std::optional<BirthTime>& birth);

}  // namespace gp
