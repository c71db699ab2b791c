#include "host/host_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/host_attrib_store.h"

namespace gp {
namespace {

std::string Canonical(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// inner is outer or lies below it (both canonical).
bool Inside(const std::string& outer, const std::string& inner) {
  if (outer == "/") return !inner.empty();
  return inner.size() >= outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
         (inner.size() == outer.size() || inner[outer.size()] == '/');
}

bool Kind(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); }

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

std::string HostJoin(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

bool HostEntryExists(const std::string& root, const std::string& dir, const std::string& name,
                     struct stat& st, bool* link) {
  std::string path = HostJoin(dir, name);
  if (link != nullptr) *link = false;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISLNK(st.st_mode)) return Kind(st);
  if (link != nullptr) *link = true;
  std::string target = Canonical(path);
  std::string top = Canonical(root);
  if (target.empty() || top.empty() || !Inside(top, target) || stat(path.c_str(), &st) != 0 ||
      !Kind(st)) {
    return false;
  }
  return !(S_ISDIR(st.st_mode) && Inside(target, Canonical(dir)));
}

bool HostEntryExistsAt(int dirFd, const std::string& root, const std::string& dir,
                       const std::string& name, struct stat& st, bool& link) {
  link = false;
  if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    link = true;
    return HostEntryExists(root, dir, name, st);
  }
  return Kind(st);
}

bool IsPrivateHostName(std::string_view hostName) {
  if (IsCopyTempName(hostName)) return true;
  // The settings file is found by its DOS name, so its host name may be in
  // either case.
  if (hostName.size() < kReplaceTempPrefix.size()) return false;
  for (std::size_t i = 0; i < kReplaceTempPrefix.size(); ++i) {
    const char c = hostName[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kReplaceTempPrefix[i])
      return false;
  }
  return true;
}

SysError ListHostNames(const std::string& root, const std::string& dir, std::vector<std::string>& names,
                       bool* links) {
  names.clear();
  if (links != nullptr) *links = false;
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
  if (!d) return LastError();
  return ListHostNames(d.get(), root, dir, names, links);
}

namespace {

// Whether the entry `name` of dir, of type `type` as listed, is one the
// listing gives; links tells of one that may be a link.
bool Listed(const std::string& root, const std::string& dir, const std::string& name,
            unsigned char type, bool* links) {
  if (name == "." || name == ".." || IsPrivateHostName(name) || IsAttribStoreName(root, dir, name))
    return false;
  if (type == DT_REG || type == DT_DIR) return true;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;
  if (links != nullptr) *links = true;  // unknown types: perhaps a link
  struct stat st;
  return HostEntryExists(root, dir, name, st);
}

// Sorts names in byte order, and regular (where given) beside them from
// listedRegular, which was beside them as listed.
void SortListed(std::vector<std::string>& names, const std::vector<bool>& listedRegular,
                std::vector<bool>* regular) {
  if (regular == nullptr) {
    std::sort(names.begin(), names.end());
    return;
  }
  std::vector<std::size_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  regular->assign(names.size(), false);
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(std::move(names[order[i]]));
    (*regular)[i] = listedRegular[order[i]];
  }
  names = std::move(sorted);
}

// What getdents64 gives of each entry.
struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

}  // namespace

SysError ListHostNames(DIR* stream, const std::string& root, const std::string& dir,
                       std::vector<std::string>& names, bool* links, std::vector<bool>* regular) {
  names.clear();
  if (links != nullptr) *links = false;
  std::vector<bool> listedRegular;
  // readdir tells its end from a failure only by errno, which it leaves as
  // it was at the end.
  errno = 0;
  while (dirent* e = readdir(stream)) {
    std::string name = e->d_name;
    if (Listed(root, dir, name, e->d_type, links)) {
      names.push_back(std::move(name));
      if (regular != nullptr) listedRegular.push_back(e->d_type == DT_REG);
    }
    errno = 0;
  }
  if (errno != 0) return SysError{errno};
  SortListed(names, listedRegular, regular);
  return {};
}

SysError ListHostNamesAt(int fd, const std::string& root, const std::string& dir,
                         std::vector<std::string>& names, std::vector<bool>& regular) {
  names.clear();
  std::vector<bool> listedRegular;
  // A directory of a few hundred entries in one call, and its end in one
  // more.
  constexpr std::size_t kBuffer = 32768;
  const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kBuffer);
  for (;;) {
    const long n = syscall(SYS_getdents64, fd, buffer.get(), kBuffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (n == 0) break;
    for (long at = 0; at < n;) {
      const auto* e = reinterpret_cast<const LinuxDirent64*>(buffer.get() + at);
      at += e->d_reclen;
      std::string name = e->d_name;
      if (Listed(root, dir, name, e->d_type, nullptr)) {
        names.push_back(std::move(name));
        listedRegular.push_back(e->d_type == DT_REG);
      }
    }
  }
  SortListed(names, listedRegular, &regular);
  return {};
}

// File systems whose every change, whoever makes it, reaches inotify: the
// local ones. Network and user-space file systems (and overlays, whose
// layers can be changed underneath) report only what passes through this
// machine's mount, so their directories are kept by the times alone.
bool ReportsAllChanges(const std::string& dir) {
  struct statfs fs;
  if (statfs(dir.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0x4D44:      // vfat
    case 0x2011BAB0:  // exfat
      return true;
    case 0x65735546: {  // fuse, fuseblk
      struct stat ds;
      if (stat(dir.c_str(), &ds) != 0) return false;
      const std::string type = MountTypeOf(ds.st_dev);
      // fuseblk is the kernel's own mark of a driver on a block device.
      return type == "fuseblk" || type == "fuse.fusefat" || type == "fuse.exfat" ||
             type == "fuse.ntfs-3g" || type == "fuse.fuse2fs";
    }
    default:
      return false;
  }
}

std::string MountTypeOf(dev_t dev) {
  // Each line: id parent major:minor root mount-point options [tags] - type source options
  std::ifstream mounts("/proc/self/mountinfo");
  const std::string device = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string id, parent, numbers;
    if (!(fields >> id >> parent >> numbers) || numbers != device) continue;
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream rest(line.substr(dash + 3));
    std::string type;
    rest >> type;
    return type;
  }
  return {};
}

}  // namespace gp
