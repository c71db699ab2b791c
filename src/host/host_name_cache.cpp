/*
 * Maps DOS names to host directory entries, keeping a table per directory in listings_ and the
 * names of directories without one in given_. Find tries the exact upper-case name first, then
 * goes through Table, which drains the inotify queue, discards a table that no longer holds and
 * has Load read a new one. Added, Replaced and Removed edit a watched table in place and note the
 * event their change will cause; Drain matches events against these notes and drops a table on a
 * foreign one. The Trusted calls, Current and Maps read the tables without draining, so they rely
 * on an earlier Sync.
 */
#include "host/host_name_cache.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <utility>

#include "dos/dos_names.h"
#include "host/host_entries.h"

namespace gp {
namespace {

// The cheap first look of every name lookup. True when the host name that is
// exactly the upper-case DOS name exists: it owns that DOS name outright.
// Otherwise `upper` is the name to look for among the aliases, or empty
// when dosName is no DOS name at all.
bool FindExactName(const std::string& root, const std::string& dir, std::string_view dosName,
                   std::string& upper, std::string& hostName, struct stat& st) {
  upper.clear();
  // The layer's own names are no one's DOS names.
  if (!IsValidDosName(dosName) || IsPrivateHostName(dosName)) return false;
  upper = DosUpper(dosName);
  if (!HostEntryExists(root, dir, upper, st)) return false;
  hostName = upper;
  return true;
}

constexpr std::uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// The two SELF events are no name events, so they can never match an expected change and always
// cost the directory its table. IN_ONLYDIR makes adding the watch fail if the path is no
// directory.
constexpr std::uint32_t kWatchMask =
    kNameEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr std::size_t kMaxListings = 64;

std::chrono::nanoseconds Since1970(const timespec& t) {
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}
// Names remembered for directories without a table, all told: some 40 MB.
constexpr std::size_t kMaxGiven = std::size_t{1} << 20;

// Both vectors must run index for index. An entry whose DOS name is empty is kept too, so having
// none is remembered like any other result.
std::vector<std::pair<std::uint64_t, std::string>> Keyed(const std::vector<std::string>& names,
                                                         const std::vector<std::string>& dos) {
  // An exact DOS name is its entry's own wherever it goes: there is
  // nothing to keep of it.
  std::vector<std::pair<std::uint64_t, std::string>> keyed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!IsExactDosName(names[i])) keyed.emplace_back(HostNameKey(names[i]), dos[i]);
  }
  return keyed;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

HostNameCache::HostNameCache(std::chrono::nanoseconds settleAge) : settleAge_(settleAge) {
  // If this fails, inotify_ is negative and Load keeps settled tables only. Drain relies on
  // IN_NONBLOCK: it reads until the queue is empty and would otherwise hang there.
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

HostNameCache::~HostNameCache() {
  if (inotify_ >= 0) close(inotify_);
}

// Moves the DOS names out of the table into given_, so the table is unusable from then on and has
// to be erased at the end. The erase comes last because the key it->first is needed until then.
void HostNameCache::Drop(Listings::iterator it) {
  Listing& l = it->second;
  std::vector<std::pair<std::uint64_t, std::string>> names;
  names.reserve(l.dosOf.size());
  for (auto& [host, dos] : l.dosOf) names.emplace_back(HostNameKey(host), std::move(dos));
  Remember(it->first, l.dev, l.ino, std::move(names));
  int wd = l.wd;
  if (wd >= 0) {
    auto w = watched_.find(wd);
    if (w != watched_.end()) {
      std::erase(w->second, it->first);
      // Two paths to the same directory share one watch descriptor, since inotify hands out one
      // per inode. The watch therefore goes only with the last table that uses it.
      if (w->second.empty()) {
        inotify_rm_watch(inotify_, wd);
        watched_.erase(w);
      }
    }
  }
  listings_.erase(it);
}

void HostNameCache::Drain() {
  if (inotify_ < 0 || watched_.empty()) return;
  // With a 16-byte event header and a NAME_MAX of 255, the spare room asked for at the end of the
  // loop is 272 bytes: a read of up to 16112 bytes ends the drain without another system call.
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
      // Events vary in length: len counts the name with its padding, and is 0 for an event on the
      // directory itself.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      // An overflow means that events were lost, for directories nobody can tell, so every table
      // goes.
      if (e->mask & IN_Q_OVERFLOW) {
        while (!listings_.empty()) Drop(listings_.begin());
        continue;
      }
      auto w = watched_.find(e->wd);
      // Events queued before a watch was removed still arrive afterwards, as does the IN_IGNORED
      // that the removal itself causes.
      if (w == watched_.end()) continue;
      // A copy, because Drop edits this very list and may erase the map entry that holds it.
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
            // One expectation answers for one event. If the layer removed a file and another
            // program then created and deleted the same name, the first IN_DELETE may be matched,
            // but the IN_CREATE is not and drops the table.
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

void HostNameCache::Remember(const std::string& dir, dev_t dev, ino_t ino,
                             std::vector<std::pair<std::uint64_t, std::string>> names) {
  // Taking out the old record first keeps givenNames_ equal to the sum of all the lists when the
  // directory is recorded again.
  Forget(dir);
  // The bound is 1048576 names over all directories. Passing it clears every directory's record,
  // not just the oldest, and the new list is then stored whatever its size.
  if (givenNames_ + names.size() > kMaxGiven) {
    given_.clear();
    givenNames_ = 0;
  }
  // Give and Removed search these lists with lower_bound, which needs them sorted by key.
  std::sort(names.begin(), names.end());
  givenNames_ += names.size();
  given_[dir] = Given{dev, ino, std::move(names)};
}

void HostNameCache::Forget(const std::string& dir) {
  auto g = given_.find(dir);
  if (g == given_.end()) return;
  givenNames_ -= g->second.names.size();
  given_.erase(g);
}

std::vector<std::string> HostNameCache::Give(const std::string& dir, const struct stat& ds,
                                             const std::vector<std::string>& names) const {
  auto g = given_.find(dir);
  // The same path with another device or inode is a different directory, so names given in the
  // former one do not apply and all are assigned anew.
  if (g == given_.end() || g->second.dev != ds.st_dev || g->second.ino != ds.st_ino) {
    return AssignDosNames(names);
  }
  const auto& given = g->second.names;
  // The callback hands KeepDosNames the earlier DOS name of entry i, or null for an entry not seen
  // before. The pointer leads into given_, which must not change during the call.
  return KeepDosNames(names, [&](std::size_t i) -> const std::string* {
    const std::uint64_t key = HostNameKey(names[i]);
    auto at = std::lower_bound(given.begin(), given.end(), key,
                               [](const auto& e, std::uint64_t k) { return e.first < k; });
    return at != given.end() && at->first == key ? &at->second : nullptr;
  });
}

std::vector<std::string> HostNameCache::DosNames(const std::string& dir, const struct stat& ds,
                                                 const std::vector<std::string>& names) {
  Drain();
  auto it = listings_.find(dir);
  if (it != listings_.end()) {
    // What was just read is what the directory holds: a table that knows
    // exactly these entries has their names, whatever its trust.
    const Listing& l = it->second;
    std::vector<std::string> dos;
    // Equal sizes, together with every name being found below, show that neither side has an entry
    // the other lacks. A miss breaks off the loop and leaves dos too short to be returned.
    if (l.dev == ds.st_dev && l.ino == ds.st_ino && l.dosOf.size() == names.size()) {
      dos.reserve(names.size());
      for (const std::string& name : names) {
        auto d = l.dosOf.find(name);
        if (d == l.dosOf.end()) break;
        dos.push_back(d->second);
      }
    }
    if (dos.size() == names.size()) return dos;
    // Drop puts the table's names into given_, where Give finds them right away, so entries that
    // are still there keep their DOS names although the table was out of date.
    Drop(it);
  }
  std::vector<std::string> dos = Give(dir, ds, names);
  Remember(dir, ds.st_dev, ds.st_ino, Keyed(names, dos));
  return dos;
}

// Expects a hostName that is not in the table yet. An exact DOS name takes its own name even from
// a present holder, a valid name in other case takes its upper-case form if free, and the rest get
// an alias.
void HostNameCache::Place(Listing& l, const std::string& hostName) {
  auto free = [&](const std::string& alias) { return l.hostOf.count(alias) == 0; };
  std::string dos;
  if (IsExactDosName(hostName)) {
    auto held = l.hostOf.find(hostName);
    if (held != l.hostOf.end()) {
      // A case variant made by another program: the exact name owns it.
      std::string holder = std::exchange(held->second, hostName);
      std::string alias = FreeAlias(holder, free);
      if (!alias.empty()) l.hostOf.emplace(alias, holder);
      l.dosOf[holder] = std::move(alias);
    }
    dos = hostName;
  } else if (IsValidDosName(hostName) && free(DosUpper(hostName))) {
    dos = DosUpper(hostName);
  } else {
    dos = FreeAlias(hostName, free);
  }
  // An entry without a DOS name is missing from hostOf but still listed in dosOf, with an empty
  // string, so the table knows that it exists.
  if (!dos.empty()) l.hostOf[dos] = hostName;
  l.dosOf.emplace(hostName, std::move(dos));
}

SysError HostNameCache::Load(const std::string& root, const std::string& dir, const struct stat& ds,
                             Listing& out, std::vector<std::string>* unsettled) {
  struct stat at = ds;
  int wd = -1;
  if (inotify_ >= 0 && ReportsAllChanges(dir)) {
    Drain();
    wd = inotify_add_watch(inotify_, dir.c_str(), kWatchMask);
    if (wd >= 0) {
      // The descriptor is registered with an empty directory list before the drain, as Drain
      // returns at once when watched_ is empty. Table adds the directory once the listing is
      // stored.
      if (watched_.find(wd) == watched_.end()) watched_.emplace(wd, std::vector<std::string>());
      // What happened before the watch is in the reading below; what happens
      // from now on is reported.
      Drain();
      // The path may have come to mean another directory between the caller's stat and the watch.
      // The watch would then report on the wrong one, so the table is treated as unwatched.
      if (stat(dir.c_str(), &at) != 0 || at.st_ino != ds.st_ino || at.st_dev != ds.st_dev) wd = -1;
    }
  }
  auto unwatch = [&] {
    auto w = watched_.find(wd);
    // The watch may already serve a table kept under another path; only one with an empty list is
    // removed.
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
    const std::chrono::nanoseconds before = Since1970(now) - settleAge_;
    // These times were taken before the listing was read, so a change made during the reading
    // shows up as a difference at the next check in Table.
    at = ds;
    // With a settle age of 2 s, a directory changed at second 10.0 and read at 11.5 is refused,
    // since 10.0 is not before 9.5; read at 12.5 it is kept, the limit then being 10.5. A time in
    // the future is refused as well.
    if (!(Since1970(at.st_mtim) < before && Since1970(at.st_ctim) < before)) {
      if (unsettled != nullptr) *unsettled = std::move(names);
      return SysError{EAGAIN};
    }
  }
  out.dev = at.st_dev;
  out.ino = at.st_ino;
  out.mtime = at.st_mtim;
  out.ctime = at.st_ctim;
  out.wd = wd;
  // Give reads the names remembered in given_, so it has to run before Forget removes them.
  std::vector<std::string> dos = Give(dir, at, names);
  Forget(dir);  // the table has them now
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!dos[i].empty()) out.hostOf.emplace(dos[i], names[i]);
    out.dosOf.emplace(std::move(names[i]), std::move(dos[i]));
  }
  return {};
}

void HostNameCache::Added(const std::string& dir, const std::string& hostName) {
  // Without a table the next reading finds the entry new and names it.
  auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  Listing& l = it->second;
  // A settled table cannot outlive a change. A name already present means the directory was read
  // again after the entry was made but before this call, so its event can no longer be matched
  // reliably and the table is given up.
  if (l.wd < 0 || l.dosOf.count(hostName) != 0) {
    Drop(it);
    return;
  }
  // Both masks are accepted because the entry may have been created in place or moved in.
  l.expected.emplace_back(IN_CREATE | IN_MOVED_TO, hostName);
  // The new version makes Current fail for everything resolved before the change, which may have
  // moved a DOS name to another entry.
  l.version = ++versions_;
  Place(l, hostName);
}

void HostNameCache::Replaced(const std::string& dir, const std::string& hostName) {
  auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  if (it->second.wd < 0 || it->second.dosOf.count(hostName) == 0) {
    Drop(it);
    return;
  }
  // The version stays, because the DOS name still leads to the same host name and resolved paths
  // remain right.
  it->second.expected.emplace_back(IN_MOVED_TO, hostName);
}

void HostNameCache::Removed(const std::string& dir, const std::string& hostName) {
  auto it = listings_.find(dir);
  if (it != listings_.end()) {
    Listing& l = it->second;
    auto entry = l.dosOf.find(hostName);
    if (l.wd >= 0 && entry != l.dosOf.end()) {
      // A rename reports the old name as moved away, a deletion as deleted; either one settles
      // this expectation.
      l.expected.emplace_back(IN_DELETE | IN_MOVED_FROM, hostName);
      l.version = ++versions_;
      // Its name is free now; every other entry keeps its own.
      if (!entry->second.empty()) l.hostOf.erase(entry->second);
      l.dosOf.erase(entry);
      return;
    }
    // Dropping the table moves its names into given_, this entry's included, which is why the
    // search below comes after it.
    Drop(it);
  }
  // Gone from the names remembered, so that a new entry of that host name
  // is a new entry.
  auto g = given_.find(dir);
  if (g == given_.end()) return;
  auto& names = g->second.names;
  const std::uint64_t key = HostNameKey(hostName);
  auto at = std::lower_bound(names.begin(), names.end(), key,
                             [](const auto& e, std::uint64_t k) { return e.first < k; });
  if (at != names.end() && at->first == key) {
    names.erase(at);
    --givenNames_;
  }
}

bool HostNameCache::Current(const std::string& dir, std::uint64_t version) const {
  auto it = listings_.find(dir);
  return it != listings_.end() && it->second.wd >= 0 && it->second.version == version;
}

std::uint64_t HostNameCache::Vouch(const std::string& root, const std::string& dir) {
  struct stat ds;
  if (stat(dir.c_str(), &ds) != 0) return 0;
  Listings::iterator it;
  if (!Table(root, dir, ds, it).Ok()) return 0;
  // Versions are counted up before use and so start at 1, which leaves 0 free to mean that nothing
  // can be vouched for. A settled table yields 0 too.
  return it->second.wd >= 0 ? it->second.version : 0;
}

// The result points into the table, so it is good only until that table is changed or dropped.
const std::string* HostNameCache::Lookup(const Listing& l, const std::string& upper) {
  // As in Find: the host name that is exactly the upper-case DOS name owns it.
  auto exact = l.dosOf.find(upper);
  if (exact != l.dosOf.end()) return &exact->first;
  auto h = l.hostOf.find(upper);
  return h != l.hostOf.end() ? &h->second : nullptr;
}

bool HostNameCache::Maps(const std::string& dir, std::uint64_t version, std::string_view dosName,
                         const std::string& hostName) const {
  if (!Current(dir, version) || !IsValidDosName(dosName)) return false;
  // Current has just shown that the table exists, so the find cannot come back empty.
  const std::string* host = Lookup(listings_.find(dir)->second, DosUpper(dosName));
  return host != nullptr && *host == hostName;
}

HostNameCache::Trusted HostNameCache::FindTrusted(const std::string& root, const std::string& dir,
                                                  dev_t dev, ino_t ino, std::string_view dosName,
                                                  std::string& hostName, struct stat& st, int dirFd,
                                                  bool* link) {
  if (link != nullptr) *link = false;
  auto it = listings_.find(dir);
  if (it == listings_.end() || it->second.wd < 0 || it->second.dev != dev || it->second.ino != ino) {
    return Trusted::NoTable;
  }
  // This is Missing rather than NoTable: the usual way would find nothing for such a name either,
  // so the caller need not try it.
  if (!IsValidDosName(dosName)) return Trusted::Missing;
  const std::string* host = Lookup(it->second, DosUpper(dosName));
  // Only the lookup relative to dirFd sets this; without a descriptor, link reports false.
  bool viaLink = false;
  if (host == nullptr || !(dirFd >= 0 ? HostEntryExistsAt(dirFd, root, dir, *host, st, viaLink)
                                      : HostEntryExists(root, dir, *host, st))) {
    return Trusted::Missing;
  }
  hostName = *host;
  if (link != nullptr) *link = viaLink;
  return Trusted::Found;
}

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

HostNameCache::Trusted HostNameCache::HostTrusted(const std::string& dir, dev_t dev, ino_t ino,
                                                  const std::string& hostName) const {
  auto it = listings_.find(dir);
  if (it == listings_.end() || it->second.wd < 0 || it->second.dev != dev || it->second.ino != ino) {
    return Trusted::NoTable;
  }
  // The host name is compared exactly, and an entry that has no DOS name counts as found.
  return it->second.dosOf.count(hostName) != 0 ? Trusted::Found : Trusted::Missing;
}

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
    // Nothing is stored and out is left alone when this fails; Find then sees the error, or the
    // names in unsettled.
    if (SysError failed = Load(root, dir, ds, listing, unsettled); !failed.Ok()) return failed;
    // The directory that would be the 65th empties the whole cache first. The dropped tables pass
    // their names to given_, so reading those directories again can give the same DOS names.
    if (listings_.size() >= kMaxListings) {
      while (!listings_.empty()) Drop(listings_.begin());
    }
    int wd = listing.wd;
    listing.version = ++versions_;
    it = listings_.emplace(dir, std::move(listing)).first;
    if (wd >= 0) watched_[wd].push_back(dir);
  }
  out = it;
  return {};
}

SysError HostNameCache::Find(const std::string& root, const std::string& dir, std::string_view dosName,
                             std::string& hostName, struct stat& st) {
  constexpr SysError kMissing{ENOENT};
  std::string upper;
  // This answers without reading the directory or any table, so an exact upper-case name costs one
  // look at the entry.
  if (FindExactName(root, dir, dosName, upper, hostName, st)) return {};
  if (upper.empty()) return kMissing;
  struct stat ds;
  if (stat(dir.c_str(), &ds) != 0) return LastError();
  std::vector<std::string> unsettled;
  Listings::iterator it;
  if (SysError failed = Table(root, dir, ds, it, &unsettled); !failed.Ok()) {
    if (failed.code != EAGAIN) return failed;
    // Not to be kept yet: answered from the names just read, which are
    // given for good all the same.
    std::vector<std::string> dos = Give(dir, ds, unsettled);
    auto i = std::find(dos.begin(), dos.end(), upper);
    if (i == dos.end()) {
      // The names are recorded on a miss just as on a hit, so that the next reading gives every
      // entry the DOS name it was judged by here.
      Remember(dir, ds.st_dev, ds.st_ino, Keyed(unsettled, dos));
      return kMissing;
    }
    hostName = unsettled[static_cast<std::size_t>(i - dos.begin())];
    Remember(dir, ds.st_dev, ds.st_ino, Keyed(unsettled, dos));
    if (!HostEntryExists(root, dir, hostName, st)) return kMissing;
    return {};
  }
  auto found = it->second.hostOf.find(upper);
  // The table may still list an entry that has since gone, so hostName is set only after the entry
  // itself has been seen.
  if (found == it->second.hostOf.end() || !HostEntryExists(root, dir, found->second, st))
    return kMissing;
  hostName = found->second;
  return {};
}

}  // namespace gp
