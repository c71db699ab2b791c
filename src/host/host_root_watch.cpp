#include "host/host_root_watch.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "host/host_entries.h"

namespace gp {
namespace {

// The same mask for every watch of one directory, whatever its place: one
// directory can be the root of one drive and lie on the way to another's,
// and a second watch of the same directory would only replace the first
// one's mask.
constexpr std::uint32_t kNames =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A watch of a directory's permissions (IN_ATTRIB) watches every entry of it
// too, and the kernel marks each entry it holds in its cache of names when
// the watch is added: for a shared temporary directory (sticky, like /tmp),
// hundreds of thousands of names long gone, some 25 ms at every start. The
// watch of its parent, on the same file system and not sticky itself,
// reports the change of its permissions all the same (as that of an entry),
// so there it is left out; each directory below it reports its own.
std::uint32_t MaskOf(const struct stat& dir, const struct stat* parent) {
  const auto sticky = [](const struct stat& st) { return (st.st_mode & S_ISVTX) != 0; };
  if (parent != nullptr && sticky(dir) && !sticky(*parent) && parent->st_dev == dir.st_dev)
    return kNames;
  return kNames | IN_ATTRIB;
}

}  // namespace

namespace {

enum Tag : std::uint32_t { kWatches, kMounts, kOther };

bool Add(int epoll, int fd, std::uint32_t events, Tag tag) {
  epoll_event e{};
  e.events = events;
  e.data.u32 = tag;
  return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e) == 0;
}

}  // namespace

RootWatch::RootWatch() {
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Never read: the kernel marks it for each mount or unmount, once for
  // each, and epoll passes the mark on.
  mounts_ = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  // One wait with nothing ready costs no more than the plainest system
  // call, where a poll of three descriptors costs twice that.
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (inotify_ < 0 || mounts_ < 0 || epoll_ < 0 || !Add(epoll_, inotify_, EPOLLIN, kWatches) ||
      !Add(epoll_, mounts_, EPOLLPRI, kMounts)) {
    for (int* fd : {&inotify_, &mounts_, &epoll_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  }
}

RootWatch::~RootWatch() {
  for (int fd : {inotify_, mounts_, epoll_}) {
    if (fd >= 0) close(fd);
  }
}

void RootWatch::AlsoWatch(int fd) {
  if (epoll_ >= 0 && fd >= 0) other_ = Add(epoll_, fd, EPOLLIN, kOther);
}

bool RootWatch::Arm(int drive, const std::string& root) {
  lastQuiet_ = false;
  Disarm(drive);
  if (inotify_ < 0 || drive < 0 || drive >= 26 || root.empty() || root.front() != '/') return false;
  // The directories from "/" down to the root, each with the name that
  // leads on from it.
  std::vector<std::pair<std::string, std::string>> way;
  std::string dir = "/";
  std::size_t at = 1;
  while (at <= root.size()) {
    std::size_t slash = root.find('/', at);
    if (slash == std::string::npos) slash = root.size();
    std::string name = root.substr(at, slash - at);
    at = slash + 1;
    if (name.empty()) continue;
    if (name == "." || name == "..") return false;
    way.emplace_back(dir, name);
    dir = HostJoin(dir, name);
  }
  way.emplace_back(dir, std::string());

  std::vector<int>& mine = watches_[static_cast<std::size_t>(drive)];
  struct stat parent {};
  for (std::size_t i = 0; i < way.size(); ++i) {
    const auto& [path, child] = way[i];
    // A link on the way can be changed where no watch of these directories
    // sees it; neither can a file system that keeps changes to itself.
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !ReportsAllChanges(path)) {
      Disarm(drive);
      return false;
    }
    const std::uint32_t mask = MaskOf(st, i > 0 ? &parent : nullptr);
    parent = st;
    const int wd = inotify_add_watch(inotify_, path.c_str(), mask | IN_DONT_FOLLOW);
    if (wd < 0) {
      Disarm(drive);
      return false;
    }
    uses_[wd].push_back(Use{drive, child});
    mine.push_back(wd);
  }
  return true;
}

void RootWatch::Confirm(int drive, const struct stat& st) {
  if (drive < 0 || drive >= 26 || watches_[static_cast<std::size_t>(drive)].empty()) return;
  stats_[static_cast<std::size_t>(drive)] = st;
  confirmed_[static_cast<std::size_t>(drive)] = true;
}

void RootWatch::Disarm(int drive) {
  if (drive < 0 || drive >= 26) return;
  confirmed_[static_cast<std::size_t>(drive)] = false;
  std::vector<int>& mine = watches_[static_cast<std::size_t>(drive)];
  for (int wd : mine) {
    auto u = uses_.find(wd);
    if (u == uses_.end()) continue;
    std::erase_if(u->second, [&](const Use& use) { return use.drive == drive; });
    if (u->second.empty()) {
      inotify_rm_watch(inotify_, wd);
      uses_.erase(u);
    }
  }
  mine.clear();
}

void RootWatch::Drain() {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(inotify_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0 && errno != EAGAIN) confirmed_.fill(false);
      return;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {
        confirmed_.fill(false);
        continue;
      }
      auto u = uses_.find(e->wd);
      if (u == uses_.end()) continue;
      // An event about the directory itself (its permissions, its removal
      // or moving, its watch gone) touches every drive that depends on it;
      // one about an entry only the drive whose way leads through it.
      const bool self =
          e->len == 0 || (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0;
      const std::string_view name = e->len > 0 ? std::string_view(e->name) : std::string_view();
      for (const Use& use : u->second) {
        if (self || (!use.child.empty() && name == use.child)) Changed(use.drive);
      }
      if (e->mask & IN_IGNORED) {
        // The kernel dropped the watch itself: whoever used it is no longer watched.
        for (const Use& use : u->second)
          std::erase(watches_[static_cast<std::size_t>(use.drive)], e->wd);
        uses_.erase(u);
      }
    }
    if (static_cast<std::size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) return;
  }
}

bool RootWatch::Quiet(int drive, struct stat& st, bool& otherQuiet) {
  otherQuiet = false;
  if (inotify_ < 0 || drive < 0 || drive >= 26 || !confirmed_[static_cast<std::size_t>(drive)])
    return false;
  epoll_event ready[3];
  const int n = epoll_wait(epoll_, ready, 3, 0);
  lastQuiet_ = n == 0;
  if (n < 0) return false;
  bool watches = false;
  otherQuiet = other_;
  for (int i = 0; i < n; ++i) {
    switch (ready[i].data.u32) {
      case kWatches:
        watches = true;
        break;
      // Something was mounted or unmounted somewhere: every root is looked
      // at again.
      case kMounts:
        confirmed_.fill(false);
        break;
      default:
        otherQuiet = false;
        break;
    }
  }
  if (watches) Drain();
  if (!confirmed_[static_cast<std::size_t>(drive)]) return false;
  st = stats_[static_cast<std::size_t>(drive)];
  return true;
}

bool RootWatch::QuietStill(int drive, struct stat& st, bool& otherQuiet) const {
  otherQuiet = false;
  if (!lastQuiet_ || inotify_ < 0 || drive < 0 || drive >= 26 ||
      !confirmed_[static_cast<std::size_t>(drive)]) {
    return false;
  }
  otherQuiet = other_;
  st = stats_[static_cast<std::size_t>(drive)];
  return true;
}

}  // namespace gp
