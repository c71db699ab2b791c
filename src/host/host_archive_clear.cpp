// Clearing the archive bits of many directories at once. The paths are
// resolved on the calling thread, which alone may use the resolver; the
// directories are then listed, and their entries looked at and changed, on
// the helper threads, relative to a descriptor open on each directory, so
// that no path is walked again per entry and no entry is ever opened. Every
// entry goes through the one attribute writer that SetAttributes uses. An
// entry whose attributes an attribute store keeps (a file system without
// extended attributes) is changed by SetAttributes on the calling thread,
// the only one that may change a store.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "host/host_attributes.h"
#include "host/host_entries.h"
#include "host/host_errors.h"
#include "host/host_file_service.h"
#include "host/host_workers.h"

namespace gp {

namespace {

// Directories listed at a time, each held open until it is done.
constexpr std::size_t kBatch = 32;
// Entries looked at between two reports: a fraction of a second's work even
// on two threads, and enough to keep eight busy.
constexpr std::size_t kWindow = 2048;

bool NoXattrSupport(int e) { return e == ENOTSUP || e == EOPNOTSUPP; }

// ByName: to be changed by SetAttributes on the calling thread.
enum class Outcome : std::uint8_t { Untouched, Cleared, Failed, ByName };

struct Directory {
  std::size_t index = 0;  // in the caller's list
  bool resolved = false;
  std::string root;
  std::string host;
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
  std::size_t done = 0;
};

struct Piece {
  Directory* dir;
  std::size_t entry;
};

void List(AttribStores& stores, Directory& d) {
  const int fd = open(d.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  d.fd = std::make_unique<DirFd>(fd);
  if (fstat(fd, &d.st) != 0) return;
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
}

// One entry: looked at, and cleared where the bit is set.
void ClearEntry(AttribStores& stores, Directory& d, std::size_t i) {
  const std::string& name = d.names[i];
  struct stat st;
  bool link = false;
  // A FIFO or device swapped in since the listing, or a link that leads out
  // of the drive, is not an entry of the drive.
  if (!HostEntryExistsAt(d.fd->fd, d.root, d.host, name, st, link)) return;
  // A link inside the drive shows its target's bit, which the target's own
  // directory clears and counts.
  if (link) return;
  // An entry on another file system (a mount point) may have its own.
  AttribStore* store = st.st_dev == d.dev ? d.store : stores.For(d.root, d.host, st.st_dev);
  // What is read to decide is not read again to write, where the file's
  // change time allows (the memo's rule).
  XattrMemo memo;
  const std::uint8_t attributes = ReadHostAttributesAt(d.fd->fd, d.host, name, st, link, &memo, store);
  if ((attributes & attr::Archive) == 0) return;
  d.attributes[i] = attributes;
  if (store != nullptr) {
    d.outcome[i] = Outcome::ByName;
    return;
  }
  const SysError refused = WriteHostAttributesAt(
      d.fd->fd, d.host, name, st, link, static_cast<std::uint8_t>(attributes & ~attr::Archive), &memo);
  // A file system that answers "not supported" only now gets a store,
  // which SetAttributes sets up.
  d.outcome[i] = refused.Ok()                   ? Outcome::Cleared
                 : NoXattrSupport(refused.code) ? Outcome::ByName
                                                : Outcome::Failed;
  if (d.outcome[i] == Outcome::Failed) d.refusal[i] = refused.code;
}

}  // namespace

void HostFileService::ClearArchiveBits(std::span<const std::string> directories,
                                       const ArchiveClearReporter& report) {
  // All paths first, while the name tables still hold what they read.
  std::vector<Directory> all(directories.size());
  for (std::size_t i = 0; i < directories.size(); ++i) {
    Directory& d = all[i];
    d.index = i;
    ResolvedPath where;
    d.resolved = Report(resolver_.Resolve(directories[i] + "*.*", true, where));
    if (!d.resolved) continue;
    d.root = where.root;
    d.host = where.HostPath();
  }
  (void)IoErrorCode();  // each entry's outcome is counted, not reported

  HostWorkers workers(HostWorkers::HelpersUpTo(7));
  for (std::size_t first = 0; first < all.size(); first += kBatch) {
    const std::size_t count = std::min(kBatch, all.size() - first);
    workers.ForEach(
        count,
        [this, &all, first](std::size_t k) {
          if (all[first + k].resolved) List(stores_, all[first + k]);
        },
        1);
    for (std::size_t k = 0; k < count; ++k) Name(names_, all[first + k]);

    std::vector<Piece> pieces;
    for (std::size_t k = 0; k < count; ++k) {
      Directory& d = all[first + k];
      if (d.names.empty()) {
        report(ArchiveClearReport{d.index, 0, true});
      } else {
        for (std::size_t i = 0; i < d.names.size(); ++i) pieces.push_back(Piece{&d, i});
      }
    }

    for (std::size_t from = 0; from < pieces.size(); from += kWindow) {
      const std::size_t window = std::min(kWindow, pieces.size() - from);
      workers.ForEach(window, [this, &pieces, from](std::size_t k) {
        ClearEntry(stores_, *pieces[from + k].dir, pieces[from + k].entry);
      });
      // The window's results, directory by directory.
      for (std::size_t k = 0; k < window;) {
        Directory& d = *pieces[from + k].dir;
        ArchiveClearReport r{d.index, 0, false};
        for (; k < window && pieces[from + k].dir == &d; ++k) {
          const std::size_t i = pieces[from + k].entry;
          DosError error = d.outcome[i] == Outcome::Failed ? DosErrorOf(d.refusal[i]) : DosError::None;
          if (d.outcome[i] == Outcome::ByName) {
            const auto wanted = static_cast<std::uint8_t>(d.attributes[i] & ~attr::Archive);
            const bool stored = SetAttributes(directories[d.index] + d.dos[i], wanted);
            // Reported with the entry, not left pending.
            error = IoErrorCode();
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
          d.fd.reset();
          report(ArchiveClearReport{d.index, 0, true});
        }
      }
    }
  }
}

}  // namespace gp
