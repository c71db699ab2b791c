#include "platform/host_name_cache.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

#include "platform/dos_names.h"
#include "platform/host_entries.h"

namespace gp {
namespace {

// The cheap first look of every name lookup. True when the host name that is
// exactly the upper-case DOS name exists: it owns that DOS name outright.
// Otherwise `upper` is the name to look for among the aliases, or empty
// when dosName is no DOS name at all.
bool FindExactName(const std::string& root, const std::string& dir, std::string_view dosName,
                   std::string& upper, std::string& hostName, struct stat& st) {
  upper.clear();
  if (!IsValidDosName(dosName)) return false;
  upper = DosUpper(dosName);
  if (!HostEntryExists(root, dir, upper, st)) return false;
  hostName = upper;
  return true;
}

constexpr std::uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kWatchMask =
    kNameEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr std::size_t kMaxListings = 64;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

// Non-blocking, because Drain reads until the queue is empty and would otherwise hang there. If
// this fails, inotify_ stays negative and listings rely on directory times alone.
HostNameCache::HostNameCache() { inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }

HostNameCache::~HostNameCache() {
  if (inotify_ >= 0) close(inotify_);
}

void HostNameCache::Drop(Listings::iterator it) {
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

// Applies the waiting events to the listings. An event announced by Added, Replaced or Removed is
// used up; any other name event drops the listing, since the table can no longer be known to
// match.
void HostNameCache::Drain() {
  if (inotify_ < 0 || watched_.empty()) return;
  // Aligned because the records are read in place. A record has 16 bytes and a name of up to 255
  // with its end mark, 272 in all, so a read that leaves at least that much room has emptied the
  // queue.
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
      // Moved on before any of the skips below, so a skipped event is not read again. The length
      // includes the padding after the name.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      // Events were lost, and nothing tells for which directories, so every listing goes.
      if (e->mask & IN_Q_OVERFLOW) {
        while (!listings_.empty()) Drop(listings_.begin());
        continue;
      }
      auto w = watched_.find(e->wd);
      if (w == watched_.end()) continue;
      // A copy, because Drop edits this list and may erase the watch while the loop is still
      // running.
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
          // One announcement answers one event. After Added for A.TXT the first create event is
          // expected; a second one is somebody else's and drops the listing.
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

void HostNameCache::Reassign(Listing& l) {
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

SysError HostNameCache::Load(const std::string& root, const std::string& dir, const struct stat& ds,
                             Listing& out, std::vector<std::string>* unsettled) {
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
  if (SysError failed = ListHostNames(root, dir, names, &links); !failed.Ok()) {
    unwatch();
    return failed;
  }
  if (links) unwatch();
  if (wd < 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    constexpr time_t kSettled = 2;  // seconds; far more than any clock tick
    at = ds;
    if (!(at.st_mtim.tv_sec + kSettled < now.tv_sec && at.st_ctim.tv_sec + kSettled < now.tv_sec)) {
      if (unsettled != nullptr) *unsettled = std::move(names);
      return SysError{EAGAIN};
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
  return {};
}

void HostNameCache::Added(const std::string& dir, const std::string& hostName) {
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

// For a file renamed over an existing name. The set of names stays the same, so the version does
// too and earlier vouchers remain good.
void HostNameCache::Replaced(const std::string& dir, const std::string& hostName) {
  auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  if (it->second.wd < 0 || it->second.dosOf.count(hostName) == 0) {
    Drop(it);
    return;
  }
  it->second.expected.emplace_back(IN_MOVED_TO, hostName);
}

void HostNameCache::Removed(const std::string& dir, const std::string& hostName) {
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

// The versions come from one counter for all listings, so a table that was dropped and read again
// never passes for the earlier one.
bool HostNameCache::Current(const std::string& dir, std::uint64_t version) const {
  auto it = listings_.find(dir);
  return it != listings_.end() && it->second.wd >= 0 && it->second.version == version;
}

// Reads and watches the directory if needed and returns its version for later calls of Current and
// Maps. The counter is raised before use, so 0 is free to mean that nothing can be vouched for.
std::uint64_t HostNameCache::Vouch(const std::string& root, const std::string& dir) {
  struct stat ds;
  if (stat(dir.c_str(), &ds) != 0) return 0;
  Listings::iterator it;
  if (!Table(root, dir, ds, it).Ok()) return 0;
  return it->second.wd >= 0 ? it->second.version : 0;
}

// The pointer leads into the listing and is good only until that changes; callers compare or copy
// it at once.
const std::string* HostNameCache::Lookup(const Listing& l, const std::string& upper) {
  // As in Find: the host name that is exactly the upper-case DOS name owns it.
  auto exact = l.dosOf.find(upper);
  if (exact != l.dosOf.end()) return &exact->first;
  auto h = l.hostOf.find(upper);
  return h != l.hostOf.end() ? &h->second : nullptr;
}

// Answers from memory, without draining the queue or looking at the disk. Current has just found
// the listing, so the second search cannot fail.
bool HostNameCache::Maps(const std::string& dir, std::uint64_t version, std::string_view dosName,
                         const std::string& hostName) const {
  if (!Current(dir, version) || !IsValidDosName(dosName)) return false;
  const std::string* host = Lookup(listings_.find(dir)->second, DosUpper(dosName));
  return host != nullptr && *host == hostName;
}

// NoTable means nothing is known here and Find has to be asked; Missing is an answer. The queue is
// not drained, so it speaks for the time of the last Drain. The entry itself is still looked at on
// disk, which fills st.
HostNameCache::Trusted HostNameCache::FindTrusted(const std::string& root, const std::string& dir,
                                                  dev_t dev, ino_t ino, std::string_view dosName,
                                                  std::string& hostName, struct stat& st, int dirFd,
                                                  bool* link) {
  if (link != nullptr) *link = false;
  auto it = listings_.find(dir);
  if (it == listings_.end() || it->second.wd < 0 || it->second.dev != dev || it->second.ino != ino) {
    return Trusted::NoTable;
  }
  if (!IsValidDosName(dosName)) return Trusted::Missing;
  const std::string* host = Lookup(it->second, DosUpper(dosName));
  bool viaLink = false;
  // Only the look through an open directory can tell of a link; without dirFd, link stays false.
  if (host == nullptr || !(dirFd >= 0 ? HostEntryExistsAt(dirFd, root, dir, *host, st, viaLink)
                                      : HostEntryExists(root, dir, *host, st))) {
    return Trusted::Missing;
  }
  hostName = *host;
  if (link != nullptr) *link = viaLink;
  return Trusted::Found;
}

// Like FindTrusted but without the look at the disk, so a hit rests on the table alone.
HostNameCache::Trusted HostNameCache::NameTrusted(const std::string& dir, dev_t dev, ino_t ino,
                                                  std::string_view dosName, std::string& hostName) {
  auto it = listings_.find(dir);
  if (it == listings_.end() || it->second.wd < 0 || it->second.dev != dev || it->second.ino != ino) {
    return Trusted::NoTable;
  }
  if (!IsValidDosName(dosName)) return Trusted::Missing;
  const std::string* host = Lookup(it->second, DosUpper(dosName));
  if (host == nullptr) return Trusted::Missing;
  hostName = *host;
  return Trusted::Found;
}

// Takes the host name exactly as spelled, case included. An entry that has no DOS name still
// counts as found.
HostNameCache::Trusted HostNameCache::HostTrusted(const std::string& dir, dev_t dev, ino_t ino,
                                                  const std::string& hostName) const {
  auto it = listings_.find(dir);
  if (it == listings_.end() || it->second.wd < 0 || it->second.dev != dev || it->second.ino != ino) {
    return Trusted::NoTable;
  }
  return it->second.dosOf.count(hostName) != 0 ? Trusted::Found : Trusted::Missing;
}

// Gives the directory's listing, reading it when there is none or the one kept no longer fits. An
// unwatched listing fits only while both directory times are unchanged.
SysError HostNameCache::Table(const std::string& root, const std::string& dir, const struct stat& ds,
                              Listings::iterator& out, std::vector<std::string>* unsettled) {
  Drain();
  auto it = listings_.find(dir);
  // A watched table hears of every change to its entries: its directory's
  // times add nothing, only its identity counts.
  if (it != listings_.end() && (it->second.dev != ds.st_dev || it->second.ino != ds.st_ino ||
                                (it->second.wd < 0 && (!SameTime(it->second.mtime, ds.st_mtim) ||
                                                       !SameTime(it->second.ctime, ds.st_ctim))))) {
    Drop(it);
    it = listings_.end();
  }
  if (it == listings_.end()) {
    Listing listing;
    if (SysError failed = Load(root, dir, ds, listing, unsettled); !failed.Ok()) return failed;
    // The 65th directory empties the cache. Within the limit in Remember this costs new readings
    // but no new names.
    if (listings_.size() >= kMaxListings) {
      while (!listings_.empty()) Drop(listings_.begin());
    }
    int wd = listing.wd;
    listing.version = ++versions_;
    it = listings_.emplace(dir, std::move(listing)).first;
    // Drain reaches listings through this list; without the entry, events would never touch the
    // new one.
    if (wd >= 0) watched_[wd].push_back(dir);
  }
  out = it;
  return {};
}

SysError HostNameCache::Find(const std::string& root, const std::string& dir, std::string_view dosName,
                             std::string& hostName, struct stat& st) {
  constexpr SysError kMissing{ENOENT};
  std::string upper;
  if (FindExactName(root, dir, dosName, upper, hostName, st)) return {};
  if (upper.empty()) return kMissing;
  struct stat ds;
  if (stat(dir.c_str(), &ds) != 0) return LastError();
  std::vector<std::string> unsettled;
  Listings::iterator it;
  if (SysError failed = Table(root, dir, ds, it, &unsettled); !failed.Ok()) {
    if (failed.code != EAGAIN) return failed;
    // Not to be kept yet: answered from the names just read.
    int i = FindDosName(unsettled, upper);
    if (i < 0 || !HostEntryExists(root, dir, unsettled[static_cast<std::size_t>(i)], st))
      return kMissing;
    hostName = unsettled[static_cast<std::size_t>(i)];
    return {};
  }
  auto found = it->second.hostOf.find(upper);
  if (found == it->second.hostOf.end() || !HostEntryExists(root, dir, found->second, st))
    return kMissing;
  hostName = found->second;
  return {};
}

}  // namespace gp
