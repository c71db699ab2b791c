#include "platform/host_directory.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/dos_names.h"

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
                     struct stat& st) {
  std::string path = HostJoin(dir, name);
  if (lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISLNK(st.st_mode)) {
    if (Kind(st)) return true;
    errno = ENOENT;
    return false;
  }
  std::string target = Canonical(path);
  std::string top = Canonical(root);
  if (target.empty() || top.empty() || !Inside(top, target) || stat(path.c_str(), &st) != 0 || !Kind(st)) {
    errno = ENOENT;
    return false;
  }
  if (S_ISDIR(st.st_mode) && Inside(target, Canonical(dir))) {
    errno = ENOENT;
    return false;
  }
  return true;
}

bool ListHostNames(const std::string& root, const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
  if (!d) return false;
  errno = 0;
  while (dirent* e = readdir(d.get())) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool keep = e->d_type == DT_REG || e->d_type == DT_DIR;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st;
      keep = HostEntryExists(root, dir, name, st);
    }
    if (keep) names.push_back(std::move(name));
    errno = 0;
  }
  if (errno != 0) return false;
  std::sort(names.begin(), names.end());
  return true;
}

bool FindHostName(const std::string& root, const std::string& dir, std::string_view dosName,
                  std::string& hostName, struct stat& st) {
  if (!IsValidDosName(dosName)) {
    errno = ENOENT;
    return false;
  }
  // The host name that is exactly the upper-case DOS name owns it outright.
  std::string upper = DosUpper(dosName);
  if (HostEntryExists(root, dir, upper, st)) {
    hostName = upper;
    return true;
  }
  std::vector<std::string> names;
  if (!ListHostNames(root, dir, names)) return false;
  int i = FindDosName(names, upper);
  if (i < 0 || !HostEntryExists(root, dir, names[static_cast<std::size_t>(i)], st)) {
    errno = ENOENT;
    return false;
  }
  hostName = names[static_cast<std::size_t>(i)];
  return true;
}

bool NameCache::Find(const std::string& root, const std::string& dir, std::string_view dosName,
                     std::string& hostName, struct stat& st) {
  if (!IsValidDosName(dosName)) {
    errno = ENOENT;
    return false;
  }
  std::string upper = DosUpper(dosName);
  if (HostEntryExists(root, dir, upper, st)) {
    hostName = upper;
    return true;
  }
  struct stat ds;
  if (stat(dir.c_str(), &ds) != 0) return false;
  auto same = [&](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  auto it = listings_.find(dir);
  if (it == listings_.end() || it->second.dev != ds.st_dev || it->second.ino != ds.st_ino ||
      !same(it->second.mtime, ds.st_mtim) || !same(it->second.ctime, ds.st_ctim)) {
    if (it != listings_.end()) listings_.erase(it);
    it = listings_.end();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    constexpr time_t kSettled = 2;  // seconds; far more than any clock tick
    bool settled = ds.st_mtim.tv_sec + kSettled < now.tv_sec && ds.st_ctim.tv_sec + kSettled < now.tv_sec;
    if (!settled) return FindHostName(root, dir, dosName, hostName, st);
    Listing listing;
    listing.dev = ds.st_dev;
    listing.ino = ds.st_ino;
    listing.mtime = ds.st_mtim;
    listing.ctime = ds.st_ctim;
    if (!ListHostNames(root, dir, listing.names)) return false;
    std::vector<std::string> dos = AssignDosNames(listing.names);
    for (std::size_t i = 0; i < dos.size(); ++i) {
      if (!dos[i].empty()) listing.byDosName.emplace(std::move(dos[i]), i);
    }
    if (listings_.size() >= 64) listings_.clear();
    it = listings_.emplace(dir, std::move(listing)).first;
  }
  auto found = it->second.byDosName.find(upper);
  if (found == it->second.byDosName.end() ||
      !HostEntryExists(root, dir, it->second.names[found->second], st)) {
    errno = ENOENT;
    return false;
  }
  hostName = it->second.names[found->second];
  return true;
}

}  // namespace gp
