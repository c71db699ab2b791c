#pragma once
// Which host entry a DOS name stands for, with the DOS names of each host
// directory looked into kept between calls.

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/host_errors.h"

namespace gp {

// The host entry behind a DOS name, with a memory: the DOS names of each
// directory looked into, kept up to date by the layer's own changes (Added,
// Removed) and read again only when the directory changed behind the
// layer's back.
//
// A directory's modification and change times alone cannot prove that: a
// change within the same timestamp tick as the last one leaves them as they
// were. So a table is trusted in one of two ways:
//   - watched: the directory is on a local file system and an inotify watch
//     was in place before it was read; every change to its entries by anyone
//     is then reported, and the changes the layer announced itself are told
//     apart from the others by name. The directory's identity (device and
//     inode) is checked too; its times add nothing to what the watch tells.
//   - settled: its times lay settleAge in the past when it was read (far
//     more than any tick of the clock), and are the same now. Any change of
//     the layer's own drops such a table.
// A directory holding symbolic links is never watched: its entries can come
// and go with their targets, which no event on the directory reports.
// Every answer is checked against the entry itself before it is given.
//
// A table is only ever a copy of the names given: the names themselves stay
// with their entries for the cache's life (dos_names.h, KeepDosNames), when
// a table goes and its directory is read again, and whoever changed it. For
// a directory without a table they are kept by a key of each host name, a
// few bytes an entry, up to a bound past which they start afresh.
class HostNameCache {
 public:
  static constexpr std::chrono::nanoseconds kSettleAge = std::chrono::seconds(2);
  explicit HostNameCache(std::chrono::nanoseconds settleAge = kSettleAge);
  ~HostNameCache();
  HostNameCache(const HostNameCache&) = delete;
  HostNameCache& operator=(const HostNameCache&) = delete;

  // The entry of the host directory dir (inside the drive's root) that has
  // dosName, with its stat. Ok where found; Missing where there is no such
  // entry (or dosName is no DOS name); else what kept dir from being read.
  SysError Find(const std::string& root, const std::string& dir, std::string_view dosName,
                std::string& hostName, struct stat& st);
  // The layer has just created (Added) or removed (Removed) the entry
  // hostName of the host directory dir; a rename is one of each.
  void Added(const std::string& dir, const std::string& hostName);
  void Removed(const std::string& dir, const std::string& hostName);
  // The layer has just renamed another entry over the existing hostName of
  // dir: the names stay as they were.
  void Replaced(const std::string& dir, const std::string& hostName);

  // The DOS names of the entries names, just read from the host directory
  // dir (whose stat is ds), index for index: the ones Find answers to (an
  // empty one for an entry that has none).
  std::vector<std::string> DosNames(const std::string& dir, const struct stat& ds,
                                    const std::vector<std::string>& names);

  // For paths resolved once and then taken on trust. Any directory whose
  // entries can be told to have stayed as they were is one whose table is
  // watched: then its version changes with every change the layer makes in
  // it, and the table goes (and a later one gets a new version) with every
  // change seen through its watch, its own renaming or removal included.
  // Sync reads what the watches reported; Current (no system call, after a
  // Sync) tells whether the table of dir is still the watched one of that
  // version; Vouch gives the version of a watched table of dir, reading it
  // if need be, or 0 where dir cannot be watched.
  void Sync() { Drain(); }
  // The inotify descriptor the watches report to (-1: none), for a caller
  // that polls it to know a Sync would find nothing.
  int EventFd() const { return inotify_; }
  bool Current(const std::string& dir, std::uint64_t version) const;
  std::uint64_t Vouch(const std::string& root, const std::string& dir);
  // Whether the watched table of dir, of that version, gives dosName to
  // hostName (after a Sync).
  bool Maps(const std::string& dir, std::uint64_t version, std::string_view dosName,
            const std::string& hostName) const;
  // Find in a directory the caller knows to be the one of device dev and
  // inode ino at dir (its path has not moved since it was last walked), by
  // its watched table alone, after a Sync: no look at the directory itself.
  // NoTable where there is no such table (the caller looks the usual way).
  // dirFd, when not -1, is open on that directory: the entry is looked at
  // relative to it, and link tells whether it was a symbolic link.
  enum class [[nodiscard]] Trusted{Found, Missing, NoTable};
  Trusted FindTrusted(const std::string& root, const std::string& dir, dev_t dev, ino_t ino,
                      std::string_view dosName, std::string& hostName, struct stat& st, int dirFd = -1,
                      bool* link = nullptr);
  // The host name dosName has in that table, without a look at the entry:
  // for a caller that opens it next and looks at what it opened.
  Trusted NameTrusted(const std::string& dir, dev_t dev, ino_t ino, std::string_view dosName,
                      std::string& hostName);
  // Whether that table holds the host name itself. Missing tells only of
  // the entries that exist for the program: a FIFO or a link that leads
  // out of the drive may still have the name.
  Trusted HostTrusted(const std::string& dir, dev_t dev, ino_t ino, const std::string& hostName) const;

 private:
  struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
    int wd = -1;                // the inotify watch that makes the table trusted, or -1: settled
    std::uint64_t version = 0;  // unique among all tables ever kept; moves with each own change
    std::unordered_map<std::string, std::string> dosOf;   // host name -> DOS name
    std::unordered_map<std::string, std::string> hostOf;  // DOS name -> host name
    // Own changes whose events are still to come: mask and name.
    std::vector<std::pair<std::uint32_t, std::string>> expected;
  };
  using Listings = std::unordered_map<std::string, Listing>;
  // Reads the inotify queue; a table with an event it did not expect is dropped.
  void Drain();
  // Forgets the table, remembering its names.
  void Drop(Listings::iterator it);
  // The names given in a directory that has no table (its own dropped, or
  // never kept), by NameKey of each host name, sorted.
  struct Given {
    dev_t dev = 0;
    ino_t ino = 0;
    std::vector<std::pair<std::uint64_t, std::string>> names;
  };
  // The names of the entries names of dir (whose stat is ds): those given
  // before where there were any, else those of a first look.
  std::vector<std::string> Give(const std::string& dir, const struct stat& ds,
                                const std::vector<std::string>& names) const;
  void Remember(const std::string& dir, dev_t dev, ino_t ino,
                std::vector<std::pair<std::uint64_t, std::string>> names);
  void Forget(const std::string& dir);
  // The entry hostName of a watched table takes its name (or gives it up).
  static void Place(Listing& listing, const std::string& hostName);
  // The host name a table gives the upper-case DOS name, or null.
  static const std::string* Lookup(const Listing& listing, const std::string& upper);
  // A directory changed too recently to be kept fails with EAGAIN, handing
  // back in unsettled (where given) the names it read all the same.
  SysError Load(const std::string& root, const std::string& dir, const struct stat& ds, Listing& out,
                std::vector<std::string>* unsettled = nullptr);
  // The table of dir (whose stat is ds), checked against ds and read again
  // where it does not hold; the failure where none can be kept (EAGAIN: not
  // yet, as from Load).
  SysError Table(const std::string& root, const std::string& dir, const struct stat& ds,
                 Listings::iterator& out, std::vector<std::string>* unsettled = nullptr);

  std::chrono::nanoseconds settleAge_;
  int inotify_ = -1;
  std::uint64_t versions_ = 0;
  Listings listings_;
  std::unordered_map<int, std::vector<std::string>> watched_;  // wd -> directories
  std::unordered_map<std::string, Given> given_;               // directory -> its names
  std::size_t givenNames_ = 0;                                 // in all of given_
};

}  // namespace gp
