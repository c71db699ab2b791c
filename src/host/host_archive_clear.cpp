// Clearing the archive bits of many directories at once. The directories
// are taken level by level, the ones of a level in batches: a directory
// whose parent was cleared before it is found through what the parent's
// clear saw of it (its host name and identity), so that no path is
// resolved again for it; any other is resolved on the calling thread,
// which alone may use the resolver. The directories are then listed, and
// their entries looked at and changed, on the helper threads, relative to
// a descriptor open on each directory, so that no path is walked again per
// entry and no entry is ever opened. Every entry goes through the one
// attribute writer that SetAttributes uses. An entry whose attributes an
// attribute store keeps (a file system without extended attributes) is
// changed by SetAttributes on the calling thread, the only one that may
// change a store.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/dos_names.h"
#include "host/host_attributes.h"
#include "host/host_entries.h"
#include "host/host_errors.h"
#include "host/host_file_service.h"
#include "host/host_identity.h"
#include "host/host_workers.h"

namespace gp {

namespace {

// Directories listed at a time, each held open until it is done.
constexpr std::size_t kBatch = 256;
// Entries looked at between two reports: a fraction of a second's work even
// on two threads, and enough to keep eight busy.
constexpr std::size_t kWindow = 2048;

bool NoXattrSupport(int e) { return e == ENOTSUP || e == EOPNOTSUPP; }

// ByName: to be changed by SetAttributes on the calling thread.
enum class Outcome : std::uint8_t { Untouched, Cleared, Failed, ByName };

// A subdirectory as the clear of its parent saw it.
struct Seen {
  std::string dos;
  std::string host;
  dev_t dev = 0;
  ino_t ino = 0;
};

struct Directory {
  std::size_t index = 0;  // in the caller's list
  bool resolved = false;
  std::string root;
  std::string host;
  // Found through its parent: the identity the parent's clear saw, which
  // the directory opened at host must have.
  bool checked = false;
  dev_t wantDev = 0;
  ino_t wantIno = 0;
  // Filled on a helper thread.
  std::unique_ptr<DirFd> fd;
  // The store of the entries on the directory's own file system, if any.
  dev_t dev = 0;
  struct stat st {};
  AttribStore* store = nullptr;
  // The host names as listed; once named on the calling thread, only those
  // that have a DOS name, beside it.
  std::vector<std::string> names;
  std::vector<std::string> dos;
  std::vector<Outcome> outcome;
  std::vector<std::uint8_t> attributes;  // as read, for an entry changed by name
  std::vector<int> refusal;              // the errno of an entry whose change failed
  std::vector<bool> subdirectory;        // a directory, no link, whose identity is in subIds
  std::vector<std::pair<dev_t, ino_t>> subIds;
  std::size_t done = 0;
  // Once done: its subdirectories, for those of the caller's list below it.
  std::vector<Seen> seen;
};

struct Piece {
  Directory* dir;
  std::size_t entry;
};

void List(AttribStores& stores, Directory& d) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (d.checked ? O_NOFOLLOW : 0);
  const int fd = open(d.host.c_str(), flags);
  if (fd < 0) return;
  d.fd = std::make_unique<DirFd>(fd);
  if (fstat(fd, &d.st) != 0) return;
  // Not the directory its parent held (replaced since, or a link put on
  // the way): nothing of it is touched.
  if (d.checked && (d.st.st_dev != d.wantDev || d.st.st_ino != d.wantIno)) return;
  d.dev = d.st.st_dev;
  d.store = stores.For(d.root, d.host, d.dev);
  const int listed = dup(fd);
  DIR* stream = listed >= 0 ? fdopendir(listed) : nullptr;
  if (stream == nullptr) {
    if (listed >= 0) close(listed);
    return;
  }
  std::vector<std::string> names;
  const SysError unread = ListHostNames(stream, d.root, d.host, names);
  closedir(stream);
  if (unread.Ok()) d.names = std::move(names);
}

// The DOS names of a listed directory, from the name cache that every other
// call resolves by, so that a name changed by name is the entry listed.
void Name(HostNameCache& cache, Directory& d) {
  if (d.names.empty()) return;
  std::vector<std::string> dos = cache.DosNames(d.host, d.st, d.names);
  std::vector<std::string> named;
  for (std::size_t i = 0; i < d.names.size(); ++i) {
    if (dos[i].empty()) continue;  // never shown, so never counted
    named.push_back(std::move(d.names[i]));
    d.dos.push_back(std::move(dos[i]));
  }
  d.names = std::move(named);
  d.outcome.assign(d.names.size(), Outcome::Untouched);
  d.attributes.assign(d.names.size(), 0);
  d.refusal.assign(d.names.size(), 0);
  d.subdirectory.assign(d.names.size(), false);
  d.subIds.assign(d.names.size(), {});
}

// One entry: looked at, and cleared where the bit is set. Its look tells
// its birth time too, which the change record written with the clear
// holds: the file is not looked at again for it.
void ClearEntry(AttribStores& stores, Directory& d, std::size_t i) {
  const std::string& name = d.names[i];
  struct stat st;
  std::optional<BirthTime> birth;
  if (!StatWithBirthAt(d.fd->fd, name, st, birth)) return;
  // A link inside the drive shows its target's bit, which the target's own
  // directory clears and counts; a FIFO or device swapped in since the
  // listing is no entry of the drive.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return;
  if (S_ISDIR(st.st_mode)) {
    d.subdirectory[i] = true;
    d.subIds[i] = {st.st_dev, st.st_ino};
  }
  // An entry on another file system (a mount point) may have its own.
  AttribStore* store = st.st_dev == d.dev ? d.store : stores.For(d.root, d.host, st.st_dev);
  // What is read to decide is not read again to write, where the file's
  // change time allows (the memo's rule).
  XattrMemo memo;
  const std::uint8_t attributes = ReadHostAttributesAt(d.fd->fd, d.host, name, st, false, &memo, store);
  if ((attributes & attr::Archive) == 0) return;
  d.attributes[i] = attributes;
  if (store != nullptr) {
    d.outcome[i] = Outcome::ByName;
    return;
  }
  const SysError refused = WriteHostAttributesAt(d.fd->fd, d.host, name, st, false,
                                                 static_cast<std::uint8_t>(attributes & ~attr::Archive),
                                                 &memo, nullptr, &birth);
  // A file system that answers "not supported" only now gets a store,
  // which SetAttributes sets up.
  d.outcome[i] = refused.Ok()                   ? Outcome::Cleared
                 : NoXattrSupport(refused.code) ? Outcome::ByName
                                                : Outcome::Failed;
  if (d.outcome[i] == Outcome::Failed) d.refusal[i] = refused.code;
}

// A directory done: its descriptor goes, and of its entries only what its
// subdirectories of the caller's list need is kept.
void Finish(Directory& d) {
  d.fd.reset();
  for (std::size_t i = 0; i < d.names.size(); ++i) {
    if (d.subdirectory[i]) {
      d.seen.push_back(
          Seen{std::move(d.dos[i]), std::move(d.names[i]), d.subIds[i].first, d.subIds[i].second});
    }
  }
  std::sort(d.seen.begin(), d.seen.end(), [](const Seen& a, const Seen& b) { return a.dos < b.dos; });
  d.names = {};
  d.dos = {};
  d.outcome = {};
  d.attributes = {};
  d.refusal = {};
  d.subdirectory = {};
  d.subIds = {};
}

// The levels of a list of paths ending in a backslash: how many backslashes
// each holds.
std::size_t Depth(const std::string& path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\'));
}

// "C:\A\B\" -> "C:\A\" and "B"; false for a root.
bool SplitLast(const std::string& path, std::string_view& parent, std::string_view& name) {
  if (path.size() < 2 || path.back() != '\\') return false;
  const std::size_t slash = path.rfind('\\', path.size() - 2);
  if (slash == std::string::npos) return false;
  parent = std::string_view(path).substr(0, slash + 1);
  name = std::string_view(path).substr(slash + 1, path.size() - slash - 2);
  return !name.empty();
}

// Where the directory of the caller's list i lies: below a parent done
// before it, by what that parent's clear saw; else resolved by path.
void Place(HostPathResolver& resolver, std::span<const std::string> directories,
           const std::unordered_map<std::string_view, std::size_t>& byPath, std::vector<Directory>& all,
           std::size_t i) {
  Directory& d = all[i];
  std::string_view parent, name;
  if (SplitLast(directories[i], parent, name)) {
    const auto p = byPath.find(parent);
    if (p != byPath.end() && p->second != i && all[p->second].resolved) {
      const std::vector<Seen>& seen = all[p->second].seen;
      const auto s = std::lower_bound(seen.begin(), seen.end(), name,
                                      [](const Seen& e, std::string_view n) { return e.dos < n; });
      if (s != seen.end() && s->dos == name) {
        d.resolved = true;
        d.root = all[p->second].root;
        d.host = HostJoin(all[p->second].host, s->host);
        d.checked = true;
        d.wantDev = s->dev;
        d.wantIno = s->ino;
        return;
      }
    }
  }
  ResolvedPath where;
  d.resolved = resolver.Resolve(directories[i] + "*.*", true, where).Ok();
  if (!d.resolved) return;
  d.root = where.root;
  d.host = where.HostPath();
}

// Looks at and clears the entries of a batch on the helpers, a window at a
// time, and reports each window's results on the calling thread,
// directory by directory; an entry kept by a store is changed by name.
void ClearPieces(FileService& fs, AttribStores& stores, HostWorkers& workers,
                 const std::vector<Piece>& pieces, std::span<const std::string> directories,
                 const FileService::ArchiveClearReporter& report) {
  for (std::size_t from = 0; from < pieces.size(); from += kWindow) {
    const std::size_t window = std::min(kWindow, pieces.size() - from);
    workers.ForEach(window, [&stores, &pieces, from](std::size_t k) {
      ClearEntry(stores, *pieces[from + k].dir, pieces[from + k].entry);
    });
    for (std::size_t k = 0; k < window;) {
      Directory& d = *pieces[from + k].dir;
      FileService::ArchiveClearReport r{d.index, 0, false};
      for (; k < window && pieces[from + k].dir == &d; ++k) {
        const std::size_t i = pieces[from + k].entry;
        DosError error = d.outcome[i] == Outcome::Failed ? DosErrorOf(d.refusal[i]) : DosError::None;
        if (d.outcome[i] == Outcome::ByName) {
          const auto wanted = static_cast<std::uint8_t>(d.attributes[i] & ~attr::Archive);
          const bool stored = fs.SetAttributes(directories[d.index] + d.dos[i], wanted);
          // Reported with the entry, not left pending.
          error = fs.IoErrorCode();
          d.outcome[i] = stored ? Outcome::Cleared : Outcome::Failed;
        }
        if (d.outcome[i] == Outcome::Cleared) ++r.cleared;
        if (d.outcome[i] == Outcome::Failed) {
          if (r.refused++ == 0) r.error = error;
        }
        ++d.done;
      }
      if (r.cleared > 0 || r.refused > 0) report(r);
      if (d.done == d.names.size()) {
        Finish(d);
        report(FileService::ArchiveClearReport{d.index, 0, true});
      }
    }
  }
}

}  // namespace

void HostFileService::ClearArchiveBits(std::span<const std::string> directories,
                                       const ArchiveClearReporter& report) {
  std::vector<Directory> all(directories.size());
  std::unordered_map<std::string_view, std::size_t> byPath;
  std::vector<std::size_t> order(directories.size());
  for (std::size_t i = 0; i < directories.size(); ++i) {
    all[i].index = i;
    order[i] = i;
    byPath.emplace(directories[i], i);
  }
  // A parent before its subdirectories, whatever order they came in.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return Depth(directories[a]) < Depth(directories[b]);
  });

  HostWorkers workers(HostWorkers::HelpersUpTo(7));
  for (std::size_t first = 0; first < order.size();) {
    // A batch of one level, whose parents are all done.
    std::size_t count = 1;
    const std::size_t depth = Depth(directories[order[first]]);
    while (count < kBatch && first + count < order.size() &&
           Depth(directories[order[first + count]]) == depth) {
      ++count;
    }
    for (std::size_t k = 0; k < count; ++k)
      Place(resolver_, directories, byPath, all, order[first + k]);
    workers.ForEach(
        count,
        [this, &all, &order, first](std::size_t k) {
          Directory& d = all[order[first + k]];
          if (d.resolved) List(stores_, d);
        },
        1);
    std::vector<Piece> pieces;
    for (std::size_t k = 0; k < count; ++k) {
      Directory& d = all[order[first + k]];
      Name(names_, d);
      if (d.names.empty()) {
        Finish(d);
        report(ArchiveClearReport{d.index, 0, true});
      } else {
        for (std::size_t i = 0; i < d.names.size(); ++i) pieces.push_back(Piece{&d, i});
      }
    }
    ClearPieces(*this, stores_, workers, pieces, directories, report);
    first += count;
  }
}

}  // namespace gp
