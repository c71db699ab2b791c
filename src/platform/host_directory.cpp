#include "platform/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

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

bool HostEntryExistsAt(int dirFd, const std::string& root, const std::string& dir, const std::string& name,
                       struct stat& st, bool& link) {
  link = false;
  if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    link = true;
    return HostEntryExists(root, dir, name, st);
  }
  if (Kind(st)) return true;
  errno = ENOENT;
  return false;
}

bool IsPrivateHostName(std::string_view hostName) {
  if (hostName.starts_with(kCopyTempPrefix)) return true;
  // The settings file is found by its DOS name, so its host name may be in
  // either case.
  if (hostName.size() < kReplaceTempPrefix.size()) return false;
  for (std::size_t i = 0; i < kReplaceTempPrefix.size(); ++i) {
    const char c = hostName[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kReplaceTempPrefix[i]) return false;
  }
  return true;
}

bool ListHostNames(const std::string& root, const std::string& dir, std::vector<std::string>& names,
                   bool* links) {
  names.clear();
  if (links != nullptr) *links = false;
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
  if (!d) return false;
  return ListHostNames(d.get(), root, dir, names, links);
}

bool ListHostNames(DIR* stream, const std::string& root, const std::string& dir, std::vector<std::string>& names,
                   bool* links) {
  names.clear();
  if (links != nullptr) *links = false;
  errno = 0;
  while (dirent* e = readdir(stream)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || IsPrivateHostName(name)) continue;
    bool keep = e->d_type == DT_REG || e->d_type == DT_DIR;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      if (links != nullptr) *links = true;  // unknown types: perhaps a link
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

namespace {

// The cheap first look of every name lookup. True when the host name that is
// exactly the upper-case DOS name exists: it owns that DOS name outright.
// Otherwise `upper` is the name to look for among the aliases, or empty
// (errno ENOENT) when dosName is no DOS name at all.
bool FindExactName(const std::string& root, const std::string& dir, std::string_view dosName,
                   std::string& upper, std::string& hostName, struct stat& st) {
  upper.clear();
  if (!IsValidDosName(dosName)) {
    errno = ENOENT;
    return false;
  }
  upper = DosUpper(dosName);
  if (!HostEntryExists(root, dir, upper, st)) return false;
  hostName = upper;
  return true;
}

constexpr std::uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kWatchMask = kNameEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr std::size_t kMaxListings = 64;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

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
    default:
      return false;
  }
}

NameCache::NameCache() { inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }

NameCache::~NameCache() {
  if (inotify_ >= 0) close(inotify_);
}

void NameCache::Drop(std::unordered_map<std::string, Listing>::iterator it) {
  int wd = it->second.wd;
  if (wd >= 0) {
    auto w = watched_.find(wd);
    if (w != watched_.end()) {
      std::erase(w->second, it->first);
      if (w->second.empty()) {
        inotify_rm_watch(inotify_, wd);
        watched_.erase(w);
      }
    }
  }
  listings_.erase(it);
}

void NameCache::Drain() {
  if (inotify_ < 0 || watched_.empty()) return;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(inotify_, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) {
        // The queue cannot be read: nothing watched can be trusted any more.
        while (!listings_.empty()) Drop(listings_.begin());
      }
      return;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {
        while (!listings_.empty()) Drop(listings_.begin());
        continue;
      }
      auto w = watched_.find(e->wd);
      if (w == watched_.end()) continue;
      std::vector<std::string> dirs = w->second;
      if (e->mask & IN_IGNORED) watched_.erase(w);  // the kernel removed the watch itself
      std::string name = e->len > 0 ? std::string(e->name) : std::string();
      // The layer's private names come and go without changing a DOS name.
      if ((e->mask & kNameEvents) != 0 && IsPrivateHostName(name)) continue;
      for (const std::string& dir : dirs) {
        auto it = listings_.find(dir);
        if (it == listings_.end()) continue;
        Listing& l = it->second;
        bool expected = false;
        if ((e->mask & kNameEvents) != 0 && !(e->mask & IN_IGNORED)) {
          auto x = std::find_if(l.expected.begin(), l.expected.end(), [&](const auto& ex) {
            return (ex.first & e->mask) != 0 && ex.second == name;
          });
          if (x != l.expected.end()) {
            l.expected.erase(x);
            expected = true;
          }
        }
        if (!expected) {
          if (e->mask & IN_IGNORED) l.wd = -1;  // nothing left to remove
          Drop(it);
        }
      }
    }
    // Room for one more event of the longest name left over: the queue was
    // empty when it was read.
    if (static_cast<std::size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) return;
  }
}

void NameCache::Reassign(Listing& l) {
  std::vector<std::string> hosts;
  hosts.reserve(l.dosOf.size());
  for (const auto& [host, dos] : l.dosOf) hosts.push_back(host);
  std::vector<std::string> dos = AssignDosNames(hosts);
  l.dosOf.clear();
  l.hostOf.clear();
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (!dos[i].empty()) l.hostOf.emplace(dos[i], hosts[i]);
    l.dosOf.emplace(std::move(hosts[i]), std::move(dos[i]));
  }
}

bool NameCache::Load(const std::string& root, const std::string& dir, const struct stat& ds, Listing& out,
                     std::vector<std::string>* unsettled) {
  struct stat at = ds;
  int wd = -1;
  if (inotify_ >= 0 && ReportsAllChanges(dir)) {
    Drain();
    wd = inotify_add_watch(inotify_, dir.c_str(), kWatchMask);
    if (wd >= 0) {
      if (watched_.find(wd) == watched_.end()) watched_.emplace(wd, std::vector<std::string>());
      // What happened before the watch is in the reading below; what happens
      // from now on is reported.
      Drain();
      if (stat(dir.c_str(), &at) != 0 || at.st_ino != ds.st_ino || at.st_dev != ds.st_dev) wd = -1;
    }
  }
  auto unwatch = [&] {
    auto w = watched_.find(wd);
    if (wd >= 0 && w != watched_.end() && w->second.empty()) {
      inotify_rm_watch(inotify_, wd);
      watched_.erase(w);
    }
    wd = -1;
  };
  std::vector<std::string> names;
  bool links = false;
  if (!ListHostNames(root, dir, names, &links)) {
    int e = errno;
    unwatch();
    errno = e;
    return false;
  }
  if (links) unwatch();
  if (wd < 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    constexpr time_t kSettled = 2;  // seconds; far more than any clock tick
    at = ds;
    if (!(at.st_mtim.tv_sec + kSettled < now.tv_sec && at.st_ctim.tv_sec + kSettled < now.tv_sec)) {
      if (unsettled != nullptr) *unsettled = std::move(names);
      errno = EAGAIN;
      return false;
    }
  }
  out.dev = at.st_dev;
  out.ino = at.st_ino;
  out.mtime = at.st_mtim;
  out.ctime = at.st_ctim;
  out.wd = wd;
  std::vector<std::string> dos = AssignDosNames(names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (IsValidDosName(names[i])) ++out.natives[DosUpper(names[i])];
    if (!dos[i].empty()) out.hostOf.emplace(dos[i], names[i]);
    out.dosOf.emplace(std::move(names[i]), std::move(dos[i]));
  }
  return true;
}

void NameCache::Added(const std::string& dir, const std::string& hostName) {
  auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  Listing& l = it->second;
  if (l.wd < 0 || l.dosOf.count(hostName) != 0) {
    Drop(it);
    return;
  }
  l.expected.emplace_back(IN_CREATE | IN_MOVED_TO, hostName);
  l.version = ++versions_;
  // A new name leaves every other DOS name as it was when the name it takes
  // was free: a native name nobody else upper-cases to, or a preferred alias
  // nobody holds (no later entry in byte order can have probed past a free
  // value). Anything else is worked out afresh.
  std::string dos;
  if (IsValidDosName(hostName)) {
    std::string upper = DosUpper(hostName);
    if (++l.natives[upper] == 1) dos = std::move(upper);
  } else {
    dos = PreferredAlias(hostName);
  }
  if (!dos.empty() && l.hostOf.count(dos) == 0) {
    l.hostOf.emplace(dos, hostName);
    l.dosOf.emplace(hostName, std::move(dos));
  } else {
    l.dosOf.emplace(hostName, std::string());
    Reassign(l);
  }
}

void NameCache::Replaced(const std::string& dir, const std::string& hostName) {
  auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  if (it->second.wd < 0 || it->second.dosOf.count(hostName) == 0) {
    Drop(it);
    return;
  }
  it->second.expected.emplace_back(IN_MOVED_TO, hostName);
}

void NameCache::Removed(const std::string& dir, const std::string& hostName) {
  auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  Listing& l = it->second;
  auto entry = l.dosOf.find(hostName);
  if (l.wd < 0 || entry == l.dosOf.end()) {
    Drop(it);
    return;
  }
  l.expected.emplace_back(IN_DELETE | IN_MOVED_FROM, hostName);
  l.version = ++versions_;
  std::string dos = std::move(entry->second);
  l.dosOf.erase(entry);
  bool others = false;  // another host name of the same native group is left
  if (IsValidDosName(hostName)) {
    auto n = l.natives.find(DosUpper(hostName));
    if (n != l.natives.end()) {
      others = --n->second > 0;
      if (!others) l.natives.erase(n);
    }
  }
  // A freed native name without a tilde is wanted by no alias; anything
  // else may let another entry take the name it frees.
  if (!dos.empty()) l.hostOf.erase(dos);
  if (others || dos.find('~') != std::string::npos || dos.empty()) Reassign(l);
}

bool NameCache::Current(const std::string& dir, std::uint64_t version) const {
  auto it = listings_.find(dir);
  return it != listings_.end() && it->second.wd >= 0 && it->second.version == version;
}

std::uint64_t NameCache::Vouch(const std::string& root, const std::string& dir) {
  struct stat ds;
  if (stat(dir.c_str(), &ds) != 0) return 0;
  auto it = Table(root, dir, ds);
  return it != listings_.end() && it->second.wd >= 0 ? it->second.version : 0;
}

const std::string* NameCache::Lookup(const Listing& l, const std::string& upper) {
  // As in Find: the host name that is exactly the upper-case DOS name owns it.
  auto exact = l.dosOf.find(upper);
  if (exact != l.dosOf.end()) return &exact->first;
  auto h = l.hostOf.find(upper);
  return h != l.hostOf.end() ? &h->second : nullptr;
}

bool NameCache::Maps(const std::string& dir, std::uint64_t version, std::string_view dosName,
                     const std::string& hostName) const {
  if (!Current(dir, version) || !IsValidDosName(dosName)) return false;
  const std::string* host = Lookup(listings_.find(dir)->second, DosUpper(dosName));
  return host != nullptr && *host == hostName;
}

int NameCache::FindTrusted(const std::string& root, const std::string& dir, dev_t dev, ino_t ino,
                           std::string_view dosName, std::string& hostName, struct stat& st, int dirFd,
                           bool* link) {
  if (link != nullptr) *link = false;
  auto it = listings_.find(dir);
  if (it == listings_.end() || it->second.wd < 0 || it->second.dev != dev || it->second.ino != ino) return -1;
  if (!IsValidDosName(dosName)) {
    errno = ENOENT;
    return 0;
  }
  const std::string* host = Lookup(it->second, DosUpper(dosName));
  bool viaLink = false;
  if (host == nullptr || !(dirFd >= 0 ? HostEntryExistsAt(dirFd, root, dir, *host, st, viaLink)
                                      : HostEntryExists(root, dir, *host, st))) {
    errno = ENOENT;
    return 0;
  }
  hostName = *host;
  if (link != nullptr) *link = viaLink;
  return 1;
}

std::unordered_map<std::string, NameCache::Listing>::iterator NameCache::Table(const std::string& root,
                                                                               const std::string& dir,
                                                                               const struct stat& ds,
                                                                               std::vector<std::string>* unsettled) {
  Drain();
  auto it = listings_.find(dir);
  // A watched table hears of every change to its entries: its directory's
  // times add nothing, only its identity counts.
  if (it != listings_.end() &&
      (it->second.dev != ds.st_dev || it->second.ino != ds.st_ino ||
       (it->second.wd < 0 &&
        (!SameTime(it->second.mtime, ds.st_mtim) || !SameTime(it->second.ctime, ds.st_ctim))))) {
    Drop(it);
    it = listings_.end();
  }
  if (it == listings_.end()) {
    Listing listing;
    if (!Load(root, dir, ds, listing, unsettled)) return listings_.end();
    if (listings_.size() >= kMaxListings) {
      while (!listings_.empty()) Drop(listings_.begin());
    }
    int wd = listing.wd;
    listing.version = ++versions_;
    it = listings_.emplace(dir, std::move(listing)).first;
    if (wd >= 0) watched_[wd].push_back(dir);
  }
  return it;
}

bool NameCache::Find(const std::string& root, const std::string& dir, std::string_view dosName,
                     std::string& hostName, struct stat& st) {
  std::string upper;
  if (FindExactName(root, dir, dosName, upper, hostName, st)) return true;
  if (upper.empty()) return false;
  struct stat ds;
  if (stat(dir.c_str(), &ds) != 0) return false;
  errno = 0;
  std::vector<std::string> unsettled;
  auto it = Table(root, dir, ds, &unsettled);
  if (it == listings_.end()) {
    if (errno != EAGAIN) return false;
    // Not to be kept yet: answered from the names just read.
    int i = FindDosName(unsettled, upper);
    if (i < 0 || !HostEntryExists(root, dir, unsettled[static_cast<std::size_t>(i)], st)) {
      errno = ENOENT;
      return false;
    }
    hostName = unsettled[static_cast<std::size_t>(i)];
    return true;
  }
  auto found = it->second.hostOf.find(upper);
  if (found == it->second.hostOf.end() || !HostEntryExists(root, dir, found->second, st)) {
    errno = ENOENT;
    return false;
  }
  hostName = found->second;
  return true;
}

}  // namespace gp
