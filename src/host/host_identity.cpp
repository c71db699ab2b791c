/*
 * Reads birth times through statx for files the caller has already looked up. The three BirthTime
 * functions differ only in how they reach the file, and all end in Birth, which checks the answer
 * against the caller's stat. StatWithBirthAt takes status and birth time from a single statx, so
 * the two cannot describe different files.
 */
#include "host/host_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace gp {
namespace {

std::optional<BirthTime> Birth(int dirFd, const char* name, int flags, const struct stat& st) {
  struct statx sx;
  if (statx(dirFd, name, flags, STATX_INO | STATX_BTIME, &sx) != 0) return std::nullopt;
  // The call can succeed without a birth time, which only the returned mask tells. The inode
  // comparison catches a name that came to mean another file after st was taken.
  if ((sx.stx_mask & STATX_BTIME) == 0 || sx.stx_ino != st.st_ino) return std::nullopt;
  return BirthTime{sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
}

}  // namespace

std::optional<BirthTime> BirthTimeOf(int fd, const struct stat& st) {
  return Birth(fd, "", AT_EMPTY_PATH, st);
}

std::optional<BirthTime> BirthTimeAt(int dirFd, const std::string& dir, const std::string& entry,
                                     bool follow, const struct stat& st) {
  const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  // The root is a case of its own: "/" and "etc" give "/etc", not "//etc".
  if (dirFd < 0)
    return Birth(AT_FDCWD, (dir == "/" ? "/" + entry : dir + "/" + entry).c_str(), flags, st);
  return Birth(dirFd, entry.c_str(), flags, st);
}

std::optional<BirthTime> BirthTimeByPath(const std::string& path, const struct stat& st) {
  return Birth(AT_FDCWD, path.c_str(), 0, st);
}

bool StatWithBirthAt(int dirFd, const std::string& entry, struct stat& st,
                     std::optional<BirthTime>& birth) {
  struct statx sx;
  if (statx(dirFd, entry.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
    return false;
  // Fields not copied below, st_rdev and st_blksize among them, stay zero.
  st = {};
  st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  st.st_ino = sx.stx_ino;
  st.st_mode = sx.stx_mode;
  st.st_nlink = sx.stx_nlink;
  st.st_uid = sx.stx_uid;
  st.st_gid = sx.stx_gid;
  st.st_size = static_cast<off_t>(sx.stx_size);
  st.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
  st.st_atim = {sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
  st.st_mtim = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
  st.st_ctim = {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
  birth.reset();
  if ((sx.stx_mask & STATX_BTIME) != 0) birth = BirthTime{sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
  return true;
}

}  // namespace gp
