#include "host/host_tree_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "dos/dos_types.h"
#include "dos/dos_wildcard.h"
#include "host/host_attributes.h"
#include "host/host_entries.h"
#include "host/host_errors.h"
#include "host/host_file_service.h"

namespace gp {

namespace {

// Threads reading directories; the caller's own thread only names them.
constexpr unsigned kMostThreads = 8;
// Directories read ahead of the one the caller waits for, at most: what
// they hold waits in memory.
constexpr std::size_t kAhead = 4096;

// What was seen of one entry of a directory.
struct Looked {
  std::uint8_t attributes = 0;
  bool exists = false;
  bool link = false;
  dev_t dev = 0;  // of a subdirectory: what its own read must find
  ino_t ino = 0;
};

// One directory to read, and what its read found.
struct Job {
  std::string dir;
  std::string dos;  // its DOS path, ending in a backslash
  // The identity its parent's read saw; a directory found at the path
  // with another is not the one listed (it was replaced since, or a link
  // was put on the way), and holds nothing.
  bool checked = false;
  dev_t dev = 0;
  ino_t ino = 0;
  // Below a directory that was searched, no read saw what lies on the way
  // to it: it is searched too, which resolves its path link by link.
  bool searchOnly = false;
  // The store of its parent's entries where its parent was read so: the
  // one of its own entries too, where it lies on the same file system.
  bool parentRead = false;
  AttribStore* parentStore = nullptr;
  dev_t parentDev = 0;

  bool finished = false;  // by its thread, under the walk's lock
  bool read = false;
  bool noMemory = false;
  struct stat ds {};
  AttribStore* store = nullptr;
  std::vector<std::string> names;  // byte order, as a search takes them
  std::vector<Looked> looked;      // beside names
};

// Looks at the entry i of the directory open as fd, as a search does.
void Look(const std::string& root, const Job& j, int fd, AttribStore* store, std::size_t i,
          bool regular, Looked& l) {
  const std::string& name = j.names[i];
  if (store == nullptr && regular) {
    if (const std::optional<std::uint8_t> marks = ReadHostMarksAt(fd, j.dir, name)) {
      l.attributes = *marks;
      l.exists = true;
      return;
    }
    // No longer what it was listed as: looked at in full.
  }
  struct stat st;
  if (!HostEntryExistsAt(fd, root, j.dir, name, st, l.link)) return;
  // The top of a file system of its own (a mount point) is no entry of the
  // store of this one (AttribStores::For).
  AttribStore* own = st.st_dev == j.ds.st_dev ? store : nullptr;
  l.attributes = ReadHostAttributesAt(fd, j.dir, name, st, l.link, nullptr, own);
  l.exists = true;
  l.dev = st.st_dev;
  l.ino = st.st_ino;
}

void Read(AttribStores& stores, const std::string& root, Job& j) {
  if (j.searchOnly) return;
  const int fd = open(j.dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  const DirFd held(fd);
  std::vector<bool> regular;
  if (fstat(fd, &j.ds) != 0 || (j.checked && (j.ds.st_dev != j.dev || j.ds.st_ino != j.ino))) return;
  if (!ListHostNamesAt(fd, root, j.dir, j.names, regular).Ok()) return;
  // A file system's store is that of its topmost directory in the drive,
  // which a directory shares with its parent on the same one.
  j.store =
      j.parentRead && j.parentDev == j.ds.st_dev ? j.parentStore : stores.For(root, j.dir, j.ds.st_dev);
  j.looked.assign(j.names.size(), Looked{});
  for (std::size_t i = 0; i < j.names.size(); ++i) {
    Look(root, j, fd, j.store, i, regular[i], j.looked[i]);
  }
  j.read = true;
}

class HostTreeWalk final : public TreeWalk {
 public:
  HostTreeWalk(FileService& fs, AttribStores& stores, HostNameCache& names, std::string root,
               const std::string& dir, const std::string& dos, TreeWalkListing first)
      : fs_(fs), stores_(stores), names_(names), root_(std::move(root)), first_(std::move(first)) {
    Queue(dir, dos, first_, nullptr, true);
    const unsigned cpus = std::thread::hardware_concurrency();
    const unsigned threads = std::clamp(cpus, 1u, kMostThreads);
    try {
      for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Fewer threads, or none: then the caller's own reads each directory.
    }
  }

  ~HostTreeWalk() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  bool Next(TreeWalkListing& listing) override {
    if (!firstGiven_) {
      firstGiven_ = true;
      listing = std::move(first_);
      return true;
    }
    std::unique_ptr<Job> job;
    bool room = false;
    if (threads_.empty()) {
      if (jobs_.empty()) return false;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      Read(stores_, root_, *job);
    } else {
      std::unique_lock lock(mutex_);
      if (jobs_.empty()) return false;
      ready_.wait(lock, [&] { return done_ > 0; });
      job = std::move(jobs_.front());
      jobs_.pop_front();
      room = started_-- == kAhead;
      --done_;
    }
    if (room) wake_.notify_all();
    if (job->noMemory) throw std::bad_alloc();
    Name(*job, listing);
    return true;
  }

 private:
  // Queues the subdirectories of `listing`, the directory dir (DOS path
  // dos), that are to be read; parent: the read of dir, which saw what each
  // of them is (null for one read by a search). The root's own search saw
  // no identities, but its path is the drive's: each subdirectory's is
  // taken here, without following a link, for its read to find again.
  void Queue(const std::string& dir, const std::string& dos, const TreeWalkListing& listing,
             const Job* parent, bool atRoot = false) {
    std::vector<std::unique_ptr<Job>> more;
    for (const TreeWalkEntry& sub : listing.subdirectories) {
      if (sub.link) continue;
      auto job = std::make_unique<Job>();
      job->dir = HostJoin(dir, sub.hostName);
      job->dos = dos + sub.name + "\\";
      if (parent != nullptr) {
        const auto at = std::lower_bound(parent->names.begin(), parent->names.end(), sub.hostName);
        const Looked& l = parent->looked[static_cast<std::size_t>(at - parent->names.begin())];
        job->checked = true;
        job->dev = l.dev;
        job->ino = l.ino;
        job->parentRead = true;
        job->parentStore = parent->store;
        job->parentDev = parent->ds.st_dev;
      } else if (atRoot) {
        struct stat st;
        job->checked = true;  // one not found so is not read, but searched
        if (lstat(job->dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
          job->dev = st.st_dev;
          job->ino = st.st_ino;
        }
      } else {
        job->searchOnly = true;
      }
      more.push_back(std::move(job));
    }
    if (more.empty()) return;
    {
      std::lock_guard lock(mutex_);
      for (auto& job : more) jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
  }

  // The listing of a directory read, with the DOS names the cache gives.
  // One that could not be read so (it cannot be opened or listed, it is not
  // the directory its parent listed, a link was put on the way) is
  // searched as any directory is, which finds what is there now, or why
  // nothing is.
  void Name(const Job& j, TreeWalkListing& listing) {
    if (!j.read) {
      ListBySearch(fs_, j.dos, attr::AllEntries, listing);
      if (!listing.found) listing.refused = fs_.IoErrorCode() == DosError::AccessDenied;
      Queue(j.dir, j.dos, listing, nullptr);
      return;
    }
    listing = TreeWalkListing{};
    listing.found = true;
    const std::vector<std::string> dos = names_.DosNames(j.dir, j.ds, j.names);
    for (std::size_t i = 0; i < j.names.size(); ++i) {
      const Looked& l = j.looked[i];
      if (!l.exists || dos[i].empty() || !DosWildcardMatch("*.*", dos[i])) continue;
      if ((l.attributes & attr::Archive) && !l.link) ++listing.archived;
      if ((l.attributes & attr::Directory) == 0) {
        ++listing.files;
      } else {
        listing.subdirectories.push_back(TreeWalkEntry{dos[i], j.names[i], l.attributes, l.link});
      }
    }
    Queue(j.dir, j.dos, listing, &j);
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || (started_ < jobs_.size() && started_ < kAhead); });
      if (stop_) return;
      Job& job = *jobs_[started_++];
      lock.unlock();
      try {
        Read(stores_, root_, job);
      } catch (const std::bad_alloc&) {
        job.noMemory = true;
      } catch (...) {
        job.read = false;  // searched instead
      }
      lock.lock();
      // Jobs finish out of order; the caller takes them in order, so what
      // counts is the run of finished ones at the front.
      job.finished = true;
      while (done_ < jobs_.size() && jobs_[done_]->finished) ++done_;
      ready_.notify_one();
    }
  }

  FileService& fs_;
  AttribStores& stores_;
  HostNameCache& names_;
  std::string root_;
  TreeWalkListing first_;
  bool firstGiven_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable ready_;
  std::vector<std::thread> threads_;
  // Queued, not yet taken by the caller: the first started_ begun by a
  // thread, the first done_ of those finished.
  std::deque<std::unique_ptr<Job>> jobs_;
  std::size_t started_ = 0;
  std::size_t done_ = 0;
  bool stop_ = false;
};

}  // namespace

std::unique_ptr<TreeWalk> HostFileService::WalkTree(std::string_view root, std::uint8_t rootMask) {
  ResolvedPath where;
  // A root that does not resolve fails its search the same way, which
  // leaves the failure pending.
  if (!resolver_.Resolve(std::string(root) + "*.*", true, where).Ok()) {
    return FileService::WalkTree(root, rootMask);
  }
  TreeWalkListing first;
  ListBySearch(*this, std::string(root), rootMask, first);
  return StartHostTreeWalk(*this, stores_, names_, where.root, where.HostPath(), std::string(root),
                           std::move(first));
}

std::unique_ptr<TreeWalk> StartHostTreeWalk(FileService& fs, AttribStores& stores, HostNameCache& names,
                                            std::string root, const std::string& dir,
                                            const std::string& dos, TreeWalkListing first) {
  return std::make_unique<HostTreeWalk>(fs, stores, names, std::move(root), dir, dos, std::move(first));
}

}  // namespace gp
