#include "host/host_directory_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"
#include "dos/dos_time.h"
#include "dos/dos_wildcard.h"
#include "host/host_attributes.h"
#include "host/host_entries.h"

namespace gp {

// One search: the matching names of one directory, taken when the search
// starts. The entries are looked at again as the search reaches them, so one
// that has vanished since is skipped: in windows that double in size with
// each, from a single entry up to kMaxWindow, so that a large directory is
// looked at many entries at a time (side by side on the helper threads) and
// a small one entry by entry. While the caller goes through one window,
// the helpers look at the next. The directory stays open until the search
// ends, and its entries are looked at relative to it: the path to it is not
// walked again for each.
struct HostSearch final : FindState::Impl {
  ~HostSearch() override {
    if (owner != nullptr) owner->Settle(this);
    Close();
  }
  void Close() {
    if (stream != nullptr) closedir(stream);
    stream = nullptr;
    fd = -1;
  }

  HostDirectorySearch* owner = nullptr;  // while the next window is being looked at

  std::string root;
  std::string dir;
  DIR* stream = nullptr;
  int fd = -1;  // the stream's descriptor, or -1: entries looked at by path
  std::uint8_t mask = 0;
  bool dots = false;  // "." and ".." still to come
  // Only the attributes but read-only wanted, and the directory is on a
  // drive with extended attributes: its regular files need no status.
  bool marks = false;
  // With the marks, the size and time of each file that reads as changed.
  bool sized = false;
  std::vector<std::string> host;
  std::vector<std::string> dos;  // beside host; none where every entry's is its host name
  std::vector<bool> regular;     // as listed, beside host; filled for marks alone
  std::size_t next = 0;
  int dotsDone = 0;
  // What was seen of the entries windowStart, windowStart + 1, ...
  struct Looked {
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // seconds: local time is worked out on the search's own thread
    std::uint8_t attributes = 0;
    bool exists = false;
    bool link = false;
  };
  std::vector<Looked> window;
  std::size_t windowStart = 0;
  // The window after it, once begun: it starts where window ends.
  std::vector<Looked> ahead;
  bool aheadBegun = false;
  std::function<void(std::size_t)> aheadWork;
};

namespace {

// Windows of more entries are shared out among the helper threads.
constexpr std::size_t kShareFrom = 64;
constexpr std::size_t kMaxWindow = 1024;

// Looks at the search's entry i, on any thread.
void Look(AttribStores& stores, const HostSearch& s, std::size_t i, HostSearch::Looked& l) {
  if (s.marks && s.regular[i]) {
    if (const std::optional<std::uint8_t> marks = ReadHostMarksAt(s.fd, s.dir, s.host[i])) {
      l.attributes = *marks;
      l.exists = true;
      if (!s.sized || (*marks & attr::Archive) == 0) return;
      struct stat st;
      if (s.fd >= 0 && fstatat(s.fd, s.host[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(st.st_mode)) {
        l.size = static_cast<std::uint64_t>(st.st_size);
        l.mtime = st.st_mtim.tv_sec;
        return;
      }
      // Replaced since it was listed: looked at in full.
      l = HostSearch::Looked{};
    }
  }
  struct stat st;
  if (s.fd >= 0) {
    if (!HostEntryExistsAt(s.fd, s.root, s.dir, s.host[i], st, l.link)) return;
    l.attributes = ReadHostAttributesAt(s.fd, s.dir, s.host[i], st, l.link, nullptr,
                                        stores.For(s.root, s.dir, st.st_dev));
  } else {
    if (!HostEntryExists(s.root, s.dir, s.host[i], st, &l.link)) return;
    l.attributes = ReadHostAttributes(HostJoin(s.dir, s.host[i]), s.host[i], st,
                                      stores.For(s.root, s.dir, st.st_dev));
  }
  l.exists = true;
  l.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  l.mtime = st.st_mtim.tv_sec;
}

bool DotsMatch(std::string_view pattern) {
  int dotsSeen = 0;
  for (char c : pattern) {
    if (c == '.')
      ++dotsSeen;
    else if (c != '*' && c != '?')
      return false;
  }
  return dotsSeen <= 1;
}

}  // namespace

HostDirectorySearch::HostDirectorySearch(AttribStores& stores) : stores_(stores) {}
HostDirectorySearch::~HostDirectorySearch() { Settle(nullptr); }

HostStatus HostDirectorySearch::First(const ResolvedPath& where, std::uint8_t mask, SearchLooks looks,
                                      FindState& state, DirEntry& entry) {
  const bool marks = looks != SearchLooks::Everything;
  state.impl.reset();
  auto impl = std::make_unique<HostSearch>();
  impl->root = where.root;
  impl->dir = where.HostPath();
  impl->mask = mask;
  std::vector<std::string> names;
  std::vector<bool> regular;
  struct stat ds;
  if (HostStatus listed = OpenListing(*impl, marks, names, regular, ds); !listed.Ok()) return listed;
  impl->marks = !regular.empty() && stores_.For(impl->root, impl->dir, ds.st_dev) == nullptr;
  impl->sized = looks == SearchLooks::ChangedSizes;
  if (impl->marks) {
    impl->host = std::move(names);
    impl->regular = std::move(regular);
    KeepLookedMatches(where, ds, *impl);
  } else {
    KeepMatches(where, ds, names, *impl);
  }
  // A walk down a tree (ChangedSizes) would only pass over them, and each
  // costs a look at a directory.
  impl->dots = looks != SearchLooks::ChangedSizes && !where.AtRoot() && (mask & attr::Directory) != 0 &&
               !where.last.empty() && DotsMatch(where.last);
  state.impl = std::move(impl);
  if (Next(state, entry)) return {};
  return HostStatus::Failed(DosError::FileNotFound, "no file matched");
}

HostStatus HostDirectorySearch::OpenListing(HostSearch& s, bool marks, std::vector<std::string>& names,
                                            std::vector<bool>& regular, struct stat& ds) {
  int fd = open(s.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    s.stream = fdopendir(fd);
    if (s.stream == nullptr) close(fd);
  }
  const SysError unread = s.stream != nullptr ? ListHostNames(s.stream, s.root, s.dir, names, nullptr,
                                                              marks ? &regular : nullptr)
                                              : ListHostNames(s.root, s.dir, names);
  if (!unread.Ok()) {
    return CallFailed("cannot read", s.dir, unread, DosError::PathNotFound);
  }
  if (s.stream != nullptr) s.fd = dirfd(s.stream);
  // The names a later lookup answers to, whatever came and went before.
  if ((s.fd >= 0 ? fstat(s.fd, &ds) : stat(s.dir.c_str(), &ds)) != 0) {
    return CallFailed("cannot read", s.dir, LastError(), DosError::PathNotFound);
  }
  return {};
}

void HostDirectorySearch::KeepLookedMatches(const ResolvedPath& where, const struct stat& ds,
                                            HostSearch& s) {
  // Every entry is looked at at once, while the DOS names are worked out:
  // a few that do not match cost less than the wait.
  s.window.assign(s.host.size(), HostSearch::Looked{});
  const std::function<void(std::size_t)> look = [this, &s](std::size_t i) {
    Look(stores_, s, i, s.window[i]);
  };
  HostWorkers& workers = Workers();
  Settle(nullptr);
  workers.Start(s.host.size(), look);
  std::vector<std::string> dos;
  try {
    dos = where.names != nullptr ? where.names->DosNames(s.dir, ds, s.host) : AssignDosNames(s.host);
  } catch (...) {
    workers.Finish();
    throw;
  }
  workers.Finish();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < s.host.size(); ++i) {
    if (dos[i].empty() || !DosWildcardMatch(where.last, dos[i])) continue;
    // Not onto itself: a string moved onto itself may be left empty.
    if (kept != i) {
      s.host[kept] = std::move(s.host[i]);
      s.regular[kept] = s.regular[i];
      s.window[kept] = s.window[i];
    }
    s.dos.push_back(std::move(dos[i]));
    ++kept;
  }
  s.host.resize(kept);
  s.regular.resize(kept);
  s.window.resize(kept);
}

void HostDirectorySearch::KeepMatches(const ResolvedPath& where, const struct stat& ds,
                                      std::vector<std::string>& names, HostSearch& s) {
  std::vector<std::string> dos =
      where.names != nullptr ? where.names->DosNames(s.dir, ds, names) : AssignDosNames(names);
  // The matches are kept where they were listed, so that no second copy
  // of a large directory's names is ever made; where every DOS name is
  // its host name (the usual directory) only one of the two is kept.
  std::size_t kept = 0;
  bool own = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (dos[i].empty() || !DosWildcardMatch(where.last, dos[i])) continue;
    // Not onto itself: a string moved onto itself may be left empty.
    if (kept != i) {
      names[kept] = std::move(names[i]);
      dos[kept] = std::move(dos[i]);
    }
    own = own && dos[kept] == names[kept];
    ++kept;
  }
  names.resize(kept);
  if (own) {
    std::vector<std::string>().swap(dos);
  } else {
    dos.resize(kept);
  }
  // The room the listing grew into is given back before the caller
  // builds anything of its own beside the search.
  names.shrink_to_fit();
  s.host = std::move(names);
  s.dos = std::move(dos);
}

HostWorkers& HostDirectorySearch::Workers() {
  if (!workers_) {
    workers_ = std::make_unique<HostWorkers>(HostWorkers::HelpersUpTo(3));
  }
  return *workers_;
}

void HostDirectorySearch::Settle(HostSearch* search) {
  if (running_ == nullptr || (search != nullptr && search != running_)) return;
  workers_->Finish();
  running_->owner = nullptr;
  running_ = nullptr;
}

void HostDirectorySearch::LookAhead(HostSearch& s) {
  s.windowStart += s.window.size();
  if (s.aheadBegun) {
    Settle(&s);
    s.window.swap(s.ahead);
    s.aheadBegun = false;
  } else {
    std::size_t n =
        std::min({std::max<std::size_t>(s.windowStart, 1), kMaxWindow, s.host.size() - s.windowStart});
    s.window.assign(n, HostSearch::Looked{});
    auto look = [this, &s](std::size_t k) { Look(stores_, s, s.windowStart + k, s.window[k]); };
    if (n >= kShareFrom) {
      Settle(nullptr);
      Workers().ForEach(n, look);
    } else {
      for (std::size_t k = 0; k < n; ++k) look(k);
    }
  }
  // The window after this one, where it is large enough to share.
  const std::size_t start = s.windowStart + s.window.size();
  const std::size_t n = std::min({start, kMaxWindow, s.host.size() - start});
  if (n < kShareFrom) return;
  s.ahead.assign(n, HostSearch::Looked{});
  s.aheadWork = [this, &s, start](std::size_t k) { Look(stores_, s, start + k, s.ahead[k]); };
  Settle(nullptr);
  Workers().Start(n, s.aheadWork);
  running_ = &s;
  s.owner = this;
  s.aheadBegun = true;
}

bool HostDirectorySearch::Next(FindState& state, DirEntry& entry) {
  if (!state.impl) return false;
  auto* s = static_cast<HostSearch*>(state.impl.get());
  while (s->dots && s->dotsDone < 2) {
    const char* name = s->dotsDone == 0 ? "." : "..";
    ++s->dotsDone;
    struct stat st;
    std::string path = s->dotsDone == 1 ? s->dir : HostJoin(s->dir, "..");
    if (stat(path.c_str(), &st) != 0) continue;
    entry.name = name;
    entry.hostName = name;
    entry.attr = attr::Directory;
    entry.size = 0;
    entry.time = PackDosTime(st.st_mtim.tv_sec);
    entry.link = false;
    return true;
  }
  while (s->next < s->host.size()) {
    if (s->next >= s->windowStart + s->window.size()) LookAhead(*s);
    std::size_t i = s->next++;
    const HostSearch::Looked& l = s->window[i - s->windowStart];
    if (!l.exists) continue;  // gone since
    std::uint8_t special = l.attributes & (attr::Hidden | attr::System | attr::Directory);
    if ((special & ~s->mask) != 0) continue;
    // Field by field, so that a caller's entry reused from one call to the
    // next keeps its strings' room: a long host name costs no allocation.
    entry.name = s->dos.empty() ? s->host[i] : s->dos[i];
    entry.hostName = s->host[i];
    entry.attr = l.attributes;
    entry.size = l.size;
    entry.time = PackDosTime(l.mtime);
    entry.link = l.link;
    return true;
  }
  s->Close();
  return false;
}

}  // namespace gp
