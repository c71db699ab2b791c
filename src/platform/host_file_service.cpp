#include "platform/host_file_service.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos_names.h"
#include "platform/dos_time.h"
#include "platform/dos_wildcard.h"
#include "platform/host_directory.h"
#include "platform/host_errors.h"

namespace gp {

// One search: the matching names of one directory, taken when the search
// starts. The entries are looked at again as the search reaches them, so one
// that has vanished since is skipped: in windows that double in size with
// each, from a single entry up to kMaxWindow, so that a large directory is
// looked at many entries at a time (side by side on the helper threads) and
// a small one entry by entry. The directory stays open until the search
// ends, and its entries are looked at relative to it: the path to it is not
// walked again for each.
struct FindState::Impl {
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() { Close(); }
  void Close() {
    if (stream != nullptr) closedir(stream);
    stream = nullptr;
    fd = -1;
  }

  std::string root;
  std::string dir;
  DIR* stream = nullptr;
  int fd = -1;  // the stream's descriptor, or -1: entries looked at by path
  std::uint8_t mask = 0;
  bool dots = false;  // "." and ".." still to come
  std::vector<std::string> host;
  std::vector<std::string> dos;
  std::size_t next = 0;
  int dotsDone = 0;
  // What was seen of the entries windowStart, windowStart + 1, ...
  struct Looked {
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // seconds: local time is worked out on the search's own thread
    std::uint8_t attributes = 0;
    bool exists = false;
  };
  std::vector<Looked> window;
  std::size_t windowStart = 0;
};

FindState::FindState() = default;
FindState::~FindState() = default;
FindState::FindState(FindState&&) noexcept = default;
FindState& FindState::operator=(FindState&&) noexcept = default;

struct HostFileService::OpenFile {
  int fd = -1;
  std::uint32_t unit = 1;
  bool archiveMarked = false;  // the stored archive bit was set through this handle
  bool writable = true;        // opened for writing
  // Bytes BlockWrite took but has not written yet; they belong at the file
  // position, since every other call on the handle writes them out first.
  // A Seek that lands inside them only moves `pendingPos`, so that the cut
  // of a copy to its exact size drops the tail before it is ever written.
  std::vector<unsigned char> pending;
  std::size_t pendingPos = 0;  // the handle's position, as an offset into pending
  // The descriptor's own position, and the host file's size as far as this
  // handle made it (a file it created or cut); -1 where not known.
  std::int64_t at = 0;
  std::int64_t size = -1;
  void Wrote(std::size_t bytes) {
    if (at < 0) return;
    at += static_cast<std::int64_t>(bytes);
    if (size >= 0) size = std::max(size, at);
  }
  // What the last look at the file found (the open's, FileSize's or
  // GetFileTime's), which those two give again until anything reads,
  // writes, moves or stamps through the handle: asked again a moment later
  // the file could only say the same, or what changed in that moment.
  struct stat looked {};
  bool lookFresh = false;
  char drive = 0;  // of a file this handle created
  // A back-up copy, written under tempName in its directory until
  // CommitCopy renames it to finalName; any other end removes it.
  std::shared_ptr<const HostFileService::DirFd> copyDir;
  std::string copyDirPath;
  std::string tempName;
  std::string finalName;
  bool replaces = false;   // finalName exists and is renamed over
  mode_t sourceMode = 0;   // permission bits the copy gets
  bool sparse = false;     // the source has holes: blocks of zeros are left as holes
  // The first failure met writing them out: the file is not what the writes
  // said, so later writes and the close fail with it too.
  int failure = 0;
  // Text reads go through a buffer; any other call on the handle first gives
  // the unread bytes back to the file position.
  std::vector<unsigned char> text;
  std::size_t textPos = 0;
  bool textEnd = false;
};

// A DOS path turned into host terms. With wantParent the last component is
// not looked up but handed back in `last` as given.
struct HostFileService::Resolved {
  char drive = 'C';
  std::string root;
  std::vector<std::string> host;  // host names below the root
  std::vector<std::string> dos;   // their DOS names
  std::string last;
  struct stat st {};              // of the entry itself (without wantParent)
  // The directory of the last component was taken on trust: it is the one
  // of dirDev and dirIno, and its watched table answers for its entries.
  bool trusted = false;
  dev_t dirDev = 0;
  ino_t dirIno = 0;
  // Open on that directory: the entry is reached relative to it rather than
  // by its path (the same directory, while the path is trusted). link: the
  // entry was a symbolic link, checked and followed.
  std::shared_ptr<const DirFd> dir;
  bool link = false;
  int DirFdOr() const;

  std::string HostPath() const {
    std::string p = root;
    for (const std::string& h : host) p = HostJoin(p, h);
    return p;
  }
  bool AtRoot() const { return host.empty(); }
};

struct HostFileService::DirFd {
  explicit DirFd(int d) : fd(d) {}
  DirFd(const DirFd&) = delete;
  DirFd& operator=(const DirFd&) = delete;
  ~DirFd() { close(fd); }
  int fd;
};

int HostFileService::Resolved::DirFdOr() const { return dir ? dir->fd : -1; }

namespace {

// The host directory holding the entry r names (r not at the root).
std::string ParentPath(const HostFileService::Resolved& r) {
  std::string p = r.root;
  for (std::size_t i = 0; i + 1 < r.host.size(); ++i) p = HostJoin(p, r.host[i]);
  return p;
}

}  // namespace

namespace {

constexpr FileHandle kFirstHandle = 5;  // 0..4 are the standard devices on DOS

int Index(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Reason(const char* what, const std::string& where) {
  return std::string(what) + " " + where + ": " + std::strerror(errno);
}

bool DotsMatch(std::string_view pattern) {
  int dotsSeen = 0;
  for (char c : pattern) {
    if (c == '.') ++dotsSeen;
    else if (c != '*' && c != '?') return false;
  }
  return dotsSeen <= 1;
}

// stopAt, when not 0, is as many bytes as the file was just seen to have
// left: once they are read, asking on only to be told the end is near is
// not worth a call. (A file that grew meanwhile gives the rest to the next
// read.)
bool ReadAll(int fd, unsigned char* buffer, std::size_t want, std::size_t& got, std::size_t stopAt = 0) {
  got = 0;
  while (got < want) {
    ssize_t n = read(fd, buffer + got, want - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (stopAt != 0 && got >= stopAt) break;
  }
  return true;
}

}  // namespace

namespace {

// Writes collected up to this size go out in one call: one 38,400-byte write
// at a time costs ext4 more in page bookkeeping than the copying itself.
constexpr std::size_t kWriteBuffer = std::size_t{1} << 20;
// Writes are collected only where much more than a buffer is free, so that
// a disk filling up is met by the write it fills up at, with its count of
// units; elsewhere a failure is only known when the buffer is written out.
constexpr std::uint64_t kRoomForBuffering = std::uint64_t{64} << 20;

// Writes all of bytes; false with errno and the count that made it.
bool WriteAll(int fd, const unsigned char* bytes, std::size_t want, std::size_t& done) {
  done = 0;
  while (done < want) {
    ssize_t n = write(fd, bytes + done, want - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool AllZero(const unsigned char* bytes, std::size_t size) {
  return size == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, size - 1) == 0);
}

bool RoomyFor(std::uint64_t freeBytes) { return freeBytes >= kRoomForBuffering + kWriteBuffer; }

}  // namespace

HostFileService::HostFileService(DriveTable drives)
    : drives_(std::move(drives)), default_(Upper(drives_.StartDrive)) {
  rootWatch_.AlsoWatch(names_.EventFd());
  if (Index(default_) < 0) default_ = 'C';
  // Enter the start directory one component at a time; stop at the first
  // that cannot be found, so the drive is left at the deepest one reached.
  const std::string& root = drives_.Root(default_);
  if (root.empty()) return;
  CurrentDir& cur = current_[static_cast<std::size_t>(Index(default_))];
  std::string dir = root;
  for (const std::string& name : drives_.StartDir) {
    std::vector<std::string> names;
    if (!ListHostNames(root, dir, names)) break;
    auto it = std::lower_bound(names.begin(), names.end(), name);
    if (it == names.end() || *it != name) break;
    struct stat st;
    if (!HostEntryExists(root, dir, name, st) || !S_ISDIR(st.st_mode)) break;
    std::vector<std::string> dos = AssignDosNames(names);
    const std::string& dosName = dos[static_cast<std::size_t>(it - names.begin())];
    if (dosName.empty()) break;
    cur.host.push_back(name);
    cur.dos.push_back(dosName);
    dir = HostJoin(dir, name);
  }
}

HostFileService::~HostFileService() {
  for (const Unsynced& u : unsynced_) close(u.fd);
  for (auto& f : files_) {
    if (!f) continue;
    // Nobody is left to hear of a failure; the bytes are written all the same.
    std::size_t done = 0;
    if (f->failure == 0) WriteAll(f->fd, f->pending.data(), f->pending.size(), done);
    close(f->fd);
    if (!f->tempName.empty()) unlinkat(f->copyDir->fd, f->tempName.c_str(), 0);
  }
}

// --- paths ----------------------------------------------------------------

namespace {
constexpr std::size_t kMaxUntrusted = 256;
constexpr unsigned kRetryUntrusted = 32;  // resolves of the same directory between tries
}  // namespace

namespace {
constexpr unsigned kRetryRootWatch = 64;  // looks at a root that cannot be watched between tries
}  // namespace

bool HostFileService::LookAtRoot(char drive, const std::string& root, struct stat& rootStat, bool& namesQuiet) {
  const int index = Index(drive);
  namesQuiet = false;
  if (rootWatch_.Quiet(index, rootStat, namesQuiet)) return true;
  namesQuiet = false;
  // Watched first, looked at after: whatever changes once the look is taken
  // is reported.
  unsigned& retry = rootRetry_[static_cast<std::size_t>(index)];
  bool watched = false;
  if (retry == 0) {
    watched = rootWatch_.Arm(index, root);
    if (!watched) retry = kRetryRootWatch;
  } else {
    --retry;
  }
  auto notReady = [&] {
    if (watched) rootWatch_.Disarm(index);
    return Fail(doserr::NotReady, Reason("drive not ready:", root));
  };
  if (stat(root.c_str(), &rootStat) != 0 || !S_ISDIR(rootStat.st_mode)) return notReady();
  // Access is asked again only when the root's owner, mode or change time
  // (which any change of permissions or ACL moves) differ from the last time.
  RootCheck& check = roots_[static_cast<std::size_t>(index)];
  if (!check.ready || check.dev != rootStat.st_dev || check.ino != rootStat.st_ino ||
      check.mode != rootStat.st_mode || check.uid != rootStat.st_uid || check.gid != rootStat.st_gid ||
      check.ctime.tv_sec != rootStat.st_ctim.tv_sec || check.ctime.tv_nsec != rootStat.st_ctim.tv_nsec) {
    check.ready = false;
    if (access(root.c_str(), R_OK | X_OK) != 0) return notReady();
    check = RootCheck{true, rootStat.st_dev, rootStat.st_ino, rootStat.st_mode, rootStat.st_uid, rootStat.st_gid,
                      rootStat.st_ctim};
  }
  if (watched) rootWatch_.Confirm(index, rootStat);
  return true;
}

bool HostFileService::Resolve(std::string_view path, bool wantParent, Resolved& out, int notFound) {
  out = Resolved{};
  char drive = default_;
  if (path.size() >= 2 && path[1] == ':') {
    if (Index(path[0]) < 0) return Fail(doserr::InvalidDrive, "no such drive");
    drive = Upper(path[0]);
    path.remove_prefix(2);
  }
  out.drive = drive;
  out.root = drives_.Root(drive);
  if (out.root.empty()) return Fail(doserr::InvalidDrive, std::string("no drive ") + drive + ":");
  struct stat rootStat;
  bool namesQuiet = false;
  if (!LookAtRoot(drive, out.root, rootStat, namesQuiet)) return false;

  if (!path.empty() && (path.front() == '\\' || path.front() == '/')) {
    path.remove_prefix(1);
  } else {
    const CurrentDir& cur = current_[static_cast<std::size_t>(Index(drive))];
    out.host = cur.host;
    out.dos = cur.dos;
  }

  // Split at either separator; "." stays, ".." goes up but never above the root.
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t sep = path.find_first_of("\\/");
    std::string_view part = path.substr(0, sep);
    parts.push_back(part);
    if (sep == std::string_view::npos) break;
    path.remove_prefix(sep + 1);
    if (path.empty()) parts.push_back(std::string_view());  // trailing separator
  }
  if (wantParent) {
    if (parts.empty()) return Fail(doserr::PathNotFound, "no name given");
    out.last = std::string(parts.back());
    parts.pop_back();
  }

  // Only paths of plain names are taken on trust; ".", ".." and empty
  // components go the long way.
  bool plain = wantParent || !parts.empty();
  for (std::string_view part : parts) plain = plain && !part.empty() && part != "." && part != "..";
  std::string key;
  const std::size_t depth = out.host.size() + parts.size() - (wantParent ? 0 : 1);
  if (plain) {
    key.assign(1, drive);
    for (const std::string& d : out.dos) key.append("\\").append(d);
    for (std::size_t i = 0; i + (wantParent ? 0 : 1) < parts.size(); ++i) {
      key.append("\\").append(DosUpper(parts[i]));
    }
    bool answered = false;
    bool ok = ResolveKnown(key, depth, rootStat, namesQuiet, parts, wantParent, out, notFound, answered);
    if (answered) return ok;
  }

  std::string dir = out.HostPath();
  bool looked = false;  // out.st holds the entry the path ends at
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    bool final = !wantParent && i + 1 == parts.size();
    looked = false;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!out.host.empty()) {
        out.host.pop_back();
        out.dos.pop_back();
        dir = out.HostPath();
      }
      continue;
    }
    std::string hostName;
    if (!names_.Find(out.root, dir, part, hostName, out.st)) {
      return Fail(final ? notFound : doserr::PathNotFound, Reason("cannot find", std::string(part)));
    }
    if (!final && !S_ISDIR(out.st.st_mode)) return Fail(doserr::PathNotFound, std::string(part) + ": not a directory");
    out.host.push_back(hostName);
    out.dos.push_back(DosUpper(part));
    dir = HostJoin(dir, hostName);
    looked = true;
  }

  if (!wantParent && !looked) {
    // The path named a directory without naming its entry ("C:\", "C:\SRC\..").
    if (stat(dir.c_str(), &out.st) != 0) return Fail(DosErrorOf(errno, notFound), Reason("cannot stat", dir));
  }
  if (plain) {
    // A directory that cannot be taken on trust (not watched: a file system
    // that does not report every change, links in it) is tried again only
    // now and then, so that its paths cost little more than before.
    auto u = untrusted_.find(key);
    if (u == untrusted_.end() || --u->second == 0) {
      if (u != untrusted_.end()) untrusted_.erase(u);
      if (!Remember(key, out, depth, rootStat)) {
        if (untrusted_.size() >= kMaxUntrusted) untrusted_.clear();
        untrusted_[key] = kRetryUntrusted;
      }
    }
  }
  return true;
}

namespace {
constexpr std::size_t kMaxKnownDirs = 64;
}  // namespace

bool HostFileService::ResolveKnown(const std::string& key, std::size_t depth, const struct stat& rootStat, bool namesQuiet,
                                   const std::vector<std::string_view>& parts, bool wantParent, Resolved& out,
                                   int notFound, bool& answered) {
  answered = false;
  auto it = known_.find(key);
  if (it == known_.end()) return false;
  if (!namesQuiet) names_.Sync();
  const KnownDir& k = it->second;
  bool holds = k.rootDev == rootStat.st_dev && k.rootIno == rootStat.st_ino && k.host.size() == depth;
  for (const auto& [dir, version] : k.chain) holds = holds && names_.Current(dir, version);
  if (holds) {
    out.trusted = true;
    out.dirDev = k.dev;
    out.dirIno = k.ino;
    out.dir = k.fd;
    if (wantParent) {
      out.host = k.host;
      out.dos = k.dos;
      answered = true;
      return true;
    }
    // The directory's own table answers where it is kept; elsewhere the
    // last name is looked up as on the long way, only the walk is saved.
    std::string hostName;
    int found = names_.FindTrusted(out.root, k.path, k.dev, k.ino, parts.back(), hostName, out.st, out.DirFdOr(),
                                   &out.link);
    if (found < 0 && out.dir && IsValidDosName(parts.back())) {
      // As Find does first: the host name that is exactly the upper-case
      // DOS name owns it outright.
      std::string upper = DosUpper(parts.back());
      if (HostEntryExistsAt(out.dir->fd, out.root, k.path, upper, out.st, out.link)) {
        hostName = std::move(upper);
        found = 1;
      }
    }
    if (found < 0) {
      // Looked up by path: the entry is reached by path too.
      out.dir.reset();
      out.link = false;
      found = names_.Find(out.root, k.path, parts.back(), hostName, out.st) ? 1 : 0;
    }
    answered = true;
    if (found == 0) return Fail(notFound, Reason("cannot find", std::string(parts.back())));
    out.host = k.host;
    out.host.push_back(std::move(hostName));
    out.dos = k.dos;
    out.dos.push_back(DosUpper(parts.back()));
    return true;
  }
  known_.erase(it);
  return false;
}

bool HostFileService::Remember(const std::string& key, const Resolved& r, std::size_t depth,
                               const struct stat& rootStat) {
  if (r.host.size() < depth || r.dos.size() != r.host.size()) return false;
  KnownDir k;
  k.rootDev = rootStat.st_dev;
  k.rootIno = rootStat.st_ino;
  k.host.assign(r.host.begin(), r.host.begin() + static_cast<std::ptrdiff_t>(depth));
  k.dos.assign(r.dos.begin(), r.dos.begin() + static_cast<std::ptrdiff_t>(depth));
  std::string dir = r.root;
  for (const std::string& h : k.host) {
    std::uint64_t version = names_.Vouch(r.root, dir);
    if (version == 0) return false;
    k.chain.emplace_back(dir, version);
    dir = HostJoin(dir, h);
  }
  struct stat ds;
  if (stat(dir.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode)) return false;
  // The names were walked before the tables were read: they count only as
  // the tables give them now, with nothing reported since.
  names_.Sync();
  for (std::size_t i = 0; i < k.host.size(); ++i) {
    if (!names_.Maps(k.chain[i].first, k.chain[i].second, k.dos[i], k.host[i])) return false;
  }
  k.dev = ds.st_dev;
  k.ino = ds.st_ino;
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat fs;
  if (fd >= 0 && (fstat(fd, &fs) != 0 || fs.st_dev != k.dev || fs.st_ino != k.ino)) {
    close(fd);
    fd = -1;
  }
  if (fd >= 0) k.fd = std::make_shared<const DirFd>(fd);
  k.path = std::move(dir);
  if (known_.size() >= kMaxKnownDirs) known_.clear();
  known_[key] = std::move(k);
  return true;
}

// --- searching --------------------------------------------------------------

bool HostFileService::FindFirst(std::string_view pattern, std::uint8_t mask, FindState& state,
                                DirEntry& entry) {
  state.impl.reset();
  Resolved where;
  if (!Resolve(pattern, true, where)) return false;
  auto impl = std::make_unique<FindState::Impl>();
  impl->root = where.root;
  impl->dir = where.HostPath();
  impl->mask = mask;
  std::vector<std::string> names;
  int fd = open(impl->dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    impl->stream = fdopendir(fd);
    if (impl->stream == nullptr) close(fd);
  }
  bool listed = impl->stream != nullptr ? ListHostNames(impl->stream, impl->root, impl->dir, names)
                                        : ListHostNames(impl->root, impl->dir, names);
  if (!listed) return Fail(DosErrorOf(errno, doserr::PathNotFound), Reason("cannot read", impl->dir));
  if (impl->stream != nullptr) impl->fd = dirfd(impl->stream);
  std::vector<std::string> dos = AssignDosNames(names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (dos[i].empty() || !DosWildcardMatch(where.last, dos[i])) continue;
    impl->host.push_back(std::move(names[i]));
    impl->dos.push_back(std::move(dos[i]));
  }
  impl->dots = !where.AtRoot() && (mask & attr::Directory) != 0 && !where.last.empty() &&
               DotsMatch(where.last);
  state.impl = std::move(impl);
  if (NextEntry(*state.impl, entry)) return true;
  return Fail(doserr::FileNotFound, "no file matched");
}

bool HostFileService::FindNext(FindState& state, DirEntry& entry) {
  if (state.impl && NextEntry(*state.impl, entry)) return true;
  return Fail(doserr::NoMoreFiles, "no more files");
}

namespace {

// Windows of more entries are shared out among the helper threads.
constexpr std::size_t kShareFrom = 64;
constexpr std::size_t kMaxWindow = 1024;

}  // namespace

HostWorkers& HostFileService::Workers() {
  if (!workers_) {
    unsigned cpus = std::thread::hardware_concurrency();
    workers_ = std::make_unique<HostWorkers>(std::min(cpus > 1 ? cpus - 1 : 0u, 3u));
  }
  return *workers_;
}

void HostFileService::LookAhead(FindState::Impl& s) {
  s.windowStart += s.window.size();
  std::size_t n = std::min({std::max<std::size_t>(s.windowStart, 1), kMaxWindow, s.host.size() - s.windowStart});
  s.window.assign(n, FindState::Impl::Looked{});
  auto look = [&s](std::size_t k) {
    std::size_t i = s.windowStart + k;
    FindState::Impl::Looked& l = s.window[k];
    struct stat st;
    if (s.fd >= 0) {
      bool link = false;
      if (!HostEntryExistsAt(s.fd, s.root, s.dir, s.host[i], st, link)) return;
      l.attributes = ReadHostAttributesAt(s.fd, s.dir, s.host[i], st, link);
    } else {
      if (!HostEntryExists(s.root, s.dir, s.host[i], st)) return;
      l.attributes = ReadHostAttributes(HostJoin(s.dir, s.host[i]), s.host[i], st);
    }
    l.exists = true;
    l.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    l.mtime = st.st_mtim.tv_sec;
  };
  if (n >= kShareFrom) {
    Workers().ForEach(n, look);
  } else {
    for (std::size_t k = 0; k < n; ++k) look(k);
  }
}

bool HostFileService::NextEntry(FindState::Impl& search, DirEntry& entry) {
  FindState::Impl* s = &search;
  while (s->dots && s->dotsDone < 2) {
    const char* name = s->dotsDone == 0 ? "." : "..";
    ++s->dotsDone;
    struct stat st;
    std::string path = s->dotsDone == 1 ? s->dir : HostJoin(s->dir, "..");
    if (stat(path.c_str(), &st) != 0) continue;
    entry = DirEntry{name, attr::Directory, 0, PackDosTime(st.st_mtim.tv_sec)};
    return true;
  }
  while (s->next < s->host.size()) {
    if (s->next >= s->windowStart + s->window.size()) LookAhead(*s);
    std::size_t i = s->next++;
    const FindState::Impl::Looked& l = s->window[i - s->windowStart];
    if (!l.exists) continue;  // gone since
    std::uint8_t special = l.attributes & (attr::Hidden | attr::System | attr::Directory);
    if ((special & ~s->mask) != 0) continue;
    entry = DirEntry{s->dos[i], l.attributes, l.size, PackDosTime(l.mtime)};
    return true;
  }
  s->Close();
  return false;
}

// --- attributes ---------------------------------------------------------------

std::uint8_t HostFileService::AttributesOf(const Resolved& r) {
  return r.dir ? ReadHostAttributesAt(r.dir->fd, ParentPath(r), r.host.back(), r.st, r.link, &memo_)
               : ReadHostAttributes(r.HostPath(), r.host.back(), r.st);
}

bool HostFileService::GetAttributes(std::string_view path, std::uint8_t& attributes) {
  Resolved r;
  if (!Resolve(path, false, r)) return false;
  if (r.AtRoot()) return Fail(doserr::FileNotFound, "the root has no attributes");
  attributes = AttributesOf(r);
  return true;
}

bool HostFileService::SetAttributes(std::string_view path, std::uint8_t attributes) {
  Resolved r;
  if (!Resolve(path, false, r)) return false;
  if (r.AtRoot()) return Fail(doserr::AccessDenied, "the root has no attributes");
  const bool written = r.dir ? WriteHostAttributesAt(r.dir->fd, ParentPath(r), r.host.back(), r.st, r.link,
                                                     attributes, &memo_)
                             : WriteHostAttributes(r.HostPath(), r.st, attributes);
  if (!written) return Fail(DosErrorOf(errno), Reason("cannot set attributes of", r.HostPath()));
  return true;
}

// --- files ------------------------------------------------------------------------

HostFileService::OpenFile* HostFileService::Handle(FileHandle file) {
  if (file < kFirstHandle) return nullptr;
  std::size_t i = static_cast<std::size_t>(file - kFirstHandle);
  if (i >= files_.size() || !files_[i]) return nullptr;
  OpenFile* f = files_[i].get();
  // Give back what the text buffer read ahead, so block calls see the
  // position the program expects.
  if (f->textPos < f->text.size()) {
    f->at = lseek(f->fd, -static_cast<off_t>(f->text.size() - f->textPos), SEEK_CUR);
  }
  f->text.clear();
  f->textPos = 0;
  f->textEnd = false;
  return f;
}

FileHandle HostFileService::AddHandle(std::unique_ptr<OpenFile> file) {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (!files_[i]) {
      files_[i] = std::move(file);
      return kFirstHandle + static_cast<FileHandle>(i);
    }
  }
  files_.push_back(std::move(file));
  return kFirstHandle + static_cast<FileHandle>(files_.size() - 1);
}

bool HostFileService::Roomy(const OpenFile& f) {
  // A back-up asks for the destination's free space just before it makes
  // each copy; a figure that fresh serves as well as asking again.
  if (f.drive != 0) {
    const Space& seen = space_[static_cast<std::size_t>(Index(f.drive))];
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const std::int64_t age = (static_cast<std::int64_t>(now.tv_sec) - seen.when.tv_sec) * 1000000000 +
                             (now.tv_nsec - seen.when.tv_nsec);
    if ((seen.when.tv_sec != 0 || seen.when.tv_nsec != 0) && age < 1000000000) {
      return RoomyFor(seen.freeBytes);
    }
  }
  struct statvfs vfs;
  if (fstatvfs(f.fd, &vfs) != 0) return false;
  std::uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  return RoomyFor(static_cast<std::uint64_t>(vfs.f_bavail) * unit);
}

bool HostFileService::MarkArchive(OpenFile& f) {
  if (f.archiveMarked) return true;
  if (!MarkArchiveStored(f.fd)) return Fail(DosErrorOf(errno), Reason("cannot set the archive bit of", "file"));
  f.archiveMarked = true;
  return true;
}

bool HostFileService::Flush(OpenFile& f) {
  if (f.failure != 0) return Fail(f.failure, "an earlier write failed");
  if (f.pending.empty()) return true;
  std::size_t done = 0;
  bool ok = WriteAll(f.fd, f.pending.data(), f.pending.size(), done);
  const std::size_t back = f.pending.size() - f.pendingPos;
  f.Wrote(done);
  f.pending.clear();
  f.pendingPos = 0;
  if (!ok) {
    f.failure = WriteErrorOf(errno);
    f.at = f.size = -1;
    return Fail(f.failure, Reason("cannot write", "file"));
  }
  // A Seek into the collected bytes left the position short of their end.
  if (back != 0) {
    const off_t to = lseek(f.fd, -static_cast<off_t>(back), SEEK_CUR);
    f.at = to;
    if (to < 0) {
      f.failure = doserr::GeneralFailure;
      return Fail(f.failure, Reason("cannot seek in", "file"));
    }
  }
  return true;
}

FileHandle HostFileService::Open(std::string_view path, OpenMode mode, std::uint32_t unitSize) {
  if (unitSize == 0) {
    Fail(doserr::GeneralFailure, "unit size 0");
    return kNoFile;
  }
  Resolved r;
  if (!Resolve(path, false, r)) return kNoFile;
  std::string host = r.HostPath();
  if (r.AtRoot() || !S_ISREG(r.st.st_mode)) {
    Fail(doserr::AccessDenied, host + ": not a file");
    return kNoFile;
  }
  const std::uint8_t attributes = mode == OpenMode::Read ? 0 : AttributesOf(r);
  if ((attributes & attr::ReadOnly) != 0) {
    Fail(doserr::AccessDenied, host + ": read-only");
    return kNoFile;
  }
  int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
  // Non-blocking so that an entry swapped for a FIFO since the lookup cannot
  // hang the open; it is refused just below. (Opening for reading and
  // writing never waits.)
  const bool wait = flags != O_RDWR;
  const int how = flags | O_CLOEXEC | O_NOCTTY | (wait ? O_NONBLOCK : 0);
  int fd = r.dir ? openat(r.dir->fd, r.host.back().c_str(), how) : open(host.c_str(), how);
  if (fd < 0) {
    Fail(DosErrorOf(errno), Reason("cannot open", host));
    return kNoFile;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    Fail(doserr::AccessDenied, host + ": not a file");
    return kNoFile;
  }
  // F_SETFL changes only the status flags, so the ones given to open() serve.
  if (wait) fcntl(fd, F_SETFL, flags);
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->unit = unitSize;
  f->writable = mode != OpenMode::Read;
  f->looked = st;
  f->lookFresh = true;
  return AddHandle(std::move(f));
}

FileHandle HostFileService::CreateHost(const Resolved& where, const std::string& hostName,
                                       std::uint32_t unitSize) {
  if (unitSize == 0) {
    Fail(doserr::GeneralFailure, "unit size 0");
    return kNoFile;
  }
  std::string dir = where.HostPath();
  std::string existing;
  struct stat st;
  int fd = -1;
  std::string host;
  bool cut = false;  // an existing file, to be cut once it is known not to be the source
  bool fresh = false;  // made just now by the open below
  int known = where.trusted ? names_.FindTrusted(where.root, dir, where.dirDev, where.dirIno, where.last, existing, st)
                            : -1;
  if (known < 0) known = names_.Find(where.root, dir, where.last, existing, st) ? 1 : 0;
  if (known == 1) {
    host = HostJoin(dir, existing);
    if (!S_ISREG(st.st_mode)) {
      Fail(doserr::AccessDenied, host + ": not a file");
      return kNoFile;
    }
    if ((ReadHostAttributes(host, existing, st) & attr::ReadOnly) != 0) {
      Fail(doserr::AccessDenied, host + ": read-only");
      return kNoFile;
    }
    // O_RDWR never waits, even on a FIFO swapped in since the lookup.
    fd = open(host.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    cut = true;
  } else if (errno != ENOENT) {
    Fail(DosErrorOf(errno, doserr::PathNotFound), Reason("cannot read", dir));
    return kNoFile;
  } else {
    host = HostJoin(dir, hostName);
    // O_EXCL: an entry of that host name that has no such DOS name (another
    // file whose alias moved, a FIFO, a link out of the drive) is left alone.
    const int how = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY;
    fd = where.dir ? openat(where.dir->fd, hostName.c_str(), how, 0666) : open(host.c_str(), how, 0666);
    fresh = fd >= 0;
    if (fd >= 0) names_.Added(dir, hostName);
  }
  if (fd < 0) {
    Fail(DosErrorOf(errno, doserr::PathNotFound), Reason("cannot create", host));
    return kNoFile;
  }
  // A file made just now with O_EXCL is a new regular file, so neither
  // another kind of entry nor the source.
  if (!fresh && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    Fail(doserr::AccessDenied, host + ": not a file");
    return kNoFile;
  }
  if (cut && ftruncate(fd, 0) != 0) {
    Fail(DosErrorOf(errno), Reason("cannot cut", host));
    close(fd);
    return kNoFile;
  }
  if (!MarkArchiveStored(fd, fresh)) {
    Fail(DosErrorOf(errno), Reason("cannot set the archive bit of", host));
    close(fd);
    return kNoFile;
  }
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->unit = unitSize;
  f->archiveMarked = true;
  f->size = 0;  // made or cut just now
  f->drive = where.drive;
  return AddHandle(std::move(f));
}

FileHandle HostFileService::Create(std::string_view path, std::uint32_t unitSize) {
  Resolved r;
  if (!Resolve(path, true, r)) return kNoFile;
  if (!IsValidDosName(r.last)) {
    Fail(doserr::InvalidName, "not a DOS name: " + r.last);
    return kNoFile;
  }
  return CreateHost(r, r.last, unitSize);
}

namespace {

// The one name a copy in progress is known by: the process that writes it
// holds a lock on it for as long as it lives.
std::string CopyTempName(unsigned serial) {
  return std::string(kCopyTempPrefix) + std::to_string(getpid()) + "-" + std::to_string(serial);
}

}  // namespace

void HostFileService::RemoveLeftCopies(int dirFd, const struct stat& dir) {
  const std::pair<dev_t, ino_t> id{dir.st_dev, dir.st_ino};
  if (std::find(swept_.begin(), swept_.end(), id) != swept_.end()) return;
  swept_.push_back(id);
  const int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* stream = fdopendir(listFd);
  if (stream == nullptr) {
    close(listFd);
    return;
  }
  while (dirent* e = readdir(stream)) {
    if (!IsPrivateHostName(e->d_name)) continue;
    // A copy still being written is locked by its writer; where the file
    // system keeps no locks, a writer that is gone tells the same.
    const int fd = openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    bool abandoned = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!abandoned && errno != EWOULDBLOCK) {
      const long pid = std::strtol(e->d_name + kCopyTempPrefix.size(), nullptr, 10);
      abandoned = pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    }
    close(fd);
    if (abandoned) unlinkat(dirFd, e->d_name, 0);
  }
  closedir(stream);
}

FileHandle HostFileService::CreateCopy(std::string_view destPath, std::string_view sourcePath,
                                       std::uint32_t unitSize, CopyTarget& target) {
  target = CopyTarget{};
  if (unitSize == 0) {
    Fail(doserr::GeneralFailure, "unit size 0");
    return kNoFile;
  }
  Resolved source;
  if (!Resolve(sourcePath, false, source)) return kNoFile;
  if (source.AtRoot() || !S_ISREG(source.st.st_mode)) {
    Fail(doserr::AccessDenied, source.HostPath() + ": not a file");
    return kNoFile;
  }
  Resolved dest;
  if (!Resolve(destPath, true, dest)) return kNoFile;
  if (!IsValidDosName(dest.last)) {
    Fail(doserr::InvalidName, "not a DOS name: " + dest.last);
    return kNoFile;
  }
  const std::string& hostName = source.host.back();
  const std::string dir = dest.HostPath();
  std::shared_ptr<const DirFd> dirFd = dest.dir;
  if (!dirFd) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      Fail(DosErrorOf(errno, doserr::PathNotFound), Reason("cannot open", dir));
      return kNoFile;
    }
    dirFd = std::make_shared<const DirFd>(fd);
  }
  struct stat ds;
  if (fstat(dirFd->fd, &ds) != 0) {
    Fail(DosErrorOf(errno, doserr::PathNotFound), Reason("cannot stat", dir));
    return kNoFile;
  }

  // Only the entry of exactly the source's host name is the old back-up;
  // names that differ in case are other files with other contents.
  const std::string host = HostJoin(dir, hostName);
  struct stat st;
  bool replaces = fstatat(dirFd->fd, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!replaces && errno != ENOENT) {
    Fail(DosErrorOf(errno, doserr::PathNotFound), Reason("cannot look at", host));
    return kNoFile;
  }
  if (replaces) {
    bool link = S_ISLNK(st.st_mode);
    if (link && !HostEntryExistsAt(dirFd->fd, dest.root, dir, hostName, st, link)) {
      Fail(doserr::LinkOutOfDrive, host + ": a link that leads out of the drive");
      return kNoFile;
    }
    if (S_ISDIR(st.st_mode)) {
      Fail(doserr::IsDirectory, host + ": a directory");
      return kNoFile;
    }
    if (!S_ISREG(st.st_mode)) {
      Fail(doserr::AccessDenied, host + ": not a file");
      return kNoFile;
    }
    // Replacing the source itself (one directory under two drive letters,
    // or a hard link of it) would lose the very data being copied.
    if (st.st_dev == source.st.st_dev && st.st_ino == source.st.st_ino) {
      Fail(doserr::SameFile, host + ": the source file itself");
      return kNoFile;
    }
    target.exists = true;
    target.attributes = ReadHostAttributesAt(dirFd->fd, dir, hostName, st, link, &memo_);
    if ((target.attributes & attr::ReadOnly) != 0) {
      Fail(doserr::AccessDenied, host + ": read-only");
      return kNoFile;
    }
  }

  RemoveLeftCopies(dirFd->fd, ds);
  std::string temp;
  int fd = -1;
  // A name left by an earlier process of the same number, still locked or
  // not, is passed over.
  for (int tries = 0; fd < 0 && tries < 16; ++tries) {
    temp = CopyTempName(++copySerial_);
    fd = openat(dirFd->fd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Fail(DosErrorOf(errno, doserr::PathNotFound), Reason("cannot create a copy in", dir));
    return kNoFile;
  }
  // Not every file system keeps locks; the writer's number in the name
  // stands in for the lock there.
  flock(fd, LOCK_EX | LOCK_NB);
  // Stored at once where Samba and the DOS emulators look; CommitCopy
  // writes the rest of the attributes.
  if (!MarkArchiveStored(fd, true)) {
    Fail(DosErrorOf(errno), Reason("cannot set the archive bit of", HostJoin(dir, temp)));
    close(fd);
    unlinkat(dirFd->fd, temp.c_str(), 0);
    return kNoFile;
  }
  // The copy's blocks are reserved at once rather than found write by write;
  // a copy removed half-way gives them back. Only a help: a file system
  // without it still copies. A copy that fits the write buffer goes out in
  // at most two writes, which delayed allocation places together anyway.
  const bool sparse = static_cast<std::uint64_t>(source.st.st_blocks) * 512 <
                      static_cast<std::uint64_t>(source.st.st_size);
  if (!sparse && static_cast<std::uint64_t>(source.st.st_size) > kWriteBuffer) {
    fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, source.st.st_size);
  }
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->unit = unitSize;
  f->archiveMarked = true;  // a new file without a stored value reads as archive set
  f->size = 0;
  f->drive = dest.drive;
  f->copyDir = std::move(dirFd);
  f->copyDirPath = dir;
  f->tempName = std::move(temp);
  f->finalName = hostName;
  f->replaces = replaces;
  f->sourceMode = source.st.st_mode & 0777;
  f->sparse = sparse;
  return AddHandle(std::move(f));
}

bool HostFileService::CommitCopy(FileHandle file, std::uint8_t attributes) {
  OpenFile* f = Handle(file);
  if (f == nullptr) return Fail(doserr::InvalidHandle, "no such file handle");
  if (f->tempName.empty()) return Fail(doserr::InvalidHandle, "not a copy");
  const std::string host = HostJoin(f->copyDirPath, f->finalName);
  bool ok = Flush(*f);
  struct stat st;
  if (ok && fstat(f->fd, &st) != 0) ok = Fail(doserr::GeneralFailure, Reason("cannot stat the copy of", host));
  if (ok && fchmod(f->fd, f->sourceMode) != 0) ok = Fail(DosErrorOf(errno), Reason("cannot set the mode of", host));
  if (ok) st.st_mode = (st.st_mode & ~mode_t{07777}) | f->sourceMode;
  // A new file without a stored value already reads as archive set.
  attributes = static_cast<std::uint8_t>(attributes & (attr::ReadOnly | attr::Hidden | attr::System | attr::Archive));
  if (ok && attributes != attr::Archive && !WriteHostAttributesOf(f->fd, st, attributes)) {
    ok = Fail(DosErrorOf(errno), Reason("cannot set the attributes of", host));
  }
  // A failure to write back that only the close reports is still the copy's.
  if (close(f->fd) != 0 && ok) ok = Fail(WriteErrorOf(errno), Reason("cannot close", host));
  f->fd = -1;
  const int dirFd = f->copyDir->fd;
  if (ok && renameat(dirFd, f->tempName.c_str(), dirFd, f->finalName.c_str()) != 0) {
    ok = Fail(DosErrorOf(errno), Reason("cannot put the copy in place as", host));
  }
  if (!ok) {
    unlinkat(dirFd, f->tempName.c_str(), 0);
  } else {
    if (f->replaces) names_.Replaced(f->copyDirPath, f->finalName);
    else names_.Added(f->copyDirPath, f->finalName);
    if (unsynced_.empty()) clock_gettime(CLOCK_MONOTONIC_COARSE, &unsyncedSince_);
    unsyncedBytes_ += static_cast<std::uint64_t>(st.st_size);
    const bool known = std::any_of(unsynced_.begin(), unsynced_.end(),
                                   [&](const Unsynced& u) { return u.dev == st.st_dev; });
    if (!known) {
      const int keep = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
      if (keep >= 0) unsynced_.push_back(Unsynced{st.st_dev, keep});
      else ok = Fail(doserr::TooManyOpenFiles, Reason("cannot keep the directory of", host));
    }
  }
  f->tempName.clear();
  if (f->pending.capacity() > spare_.capacity()) spare_.swap(f->pending);
  files_[static_cast<std::size_t>(file - kFirstHandle)].reset();
  return ok;
}

bool HostFileService::SyncCopies() {
  bool ok = true;
  for (const Unsynced& u : unsynced_) {
    if (syncfs(u.fd) != 0 && ok) ok = Fail(WriteErrorOf(errno), Reason("cannot write the copies out to", "disk"));
    close(u.fd);
  }
  unsynced_.clear();
  unsyncedBytes_ = 0;
  return ok;
}

namespace {
// A long batch syncs its copies at least this often, so that no more than
// a few seconds of back-ups wait to be counted.
constexpr std::uint64_t kSyncAfterBytes = std::uint64_t{256} << 20;
constexpr std::int64_t kSyncAfterNs = 3'000'000'000;
}  // namespace

bool HostFileService::SyncDue() const {
  if (unsynced_.empty()) return false;
  if (unsyncedBytes_ >= kSyncAfterBytes) return true;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const std::int64_t age = (static_cast<std::int64_t>(now.tv_sec) - unsyncedSince_.tv_sec) * 1'000'000'000 +
                           (now.tv_nsec - unsyncedSince_.tv_nsec);
  return age >= kSyncAfterNs;
}

bool HostFileService::MarkBackedUp(std::string_view path, std::uint8_t attributes, const FileStamp& copied,
                                   std::uint64_t size, bool& marked) {
  marked = false;
  Resolved r;
  if (!Resolve(path, false, r)) return false;
  if (r.AtRoot() || !S_ISREG(r.st.st_mode)) return Fail(doserr::AccessDenied, r.HostPath() + ": not a file");
  struct stat own;
  const bool gotOwn = r.dir ? fstatat(r.dir->fd, r.host.back().c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0
                            : lstat(r.HostPath().c_str(), &own) == 0;
  if (!gotOwn) return Fail(DosErrorOf(errno), Reason("cannot look at", r.HostPath()));
  if (r.link || S_ISLNK(own.st_mode)) return true;
  if (r.st.st_mtim.tv_sec != copied.hostSec || r.st.st_mtim.tv_nsec != copied.hostNsec ||
      static_cast<std::uint64_t>(r.st.st_size) != size) {
    return true;
  }
  const bool written = r.dir ? WriteHostAttributesAt(r.dir->fd, ParentPath(r), r.host.back(), r.st, false,
                                                     attributes, &memo_)
                             : WriteHostAttributes(r.HostPath(), r.st, attributes);
  if (!written) return Fail(DosErrorOf(errno), Reason("cannot set attributes of", r.HostPath()));
  marked = true;
  return true;
}

bool HostFileService::SetUnitSize(FileHandle file, std::uint32_t unitSize) {
  OpenFile* f = Handle(file);
  if (f == nullptr) return Fail(doserr::InvalidHandle, "no such file handle");
  // Collected bytes are bytes whatever the unit: they stay collected.
  if (f->failure != 0) return Fail(f->failure, "an earlier write failed");
  if (unitSize == 0) return Fail(doserr::GeneralFailure, "unit size 0");
  f->unit = unitSize;
  return true;
}

bool HostFileService::BlockRead(FileHandle file, void* buffer, std::uint32_t units,
                                std::uint32_t& unitsRead) {
  unitsRead = 0;
  OpenFile* f = Handle(file);
  if (f == nullptr) return Fail(doserr::InvalidHandle, "no such file handle");
  std::size_t left = 0;
  if (f->lookFresh && f->at >= 0 && f->looked.st_size > f->at) {
    left = static_cast<std::size_t>(f->looked.st_size - f->at);
  }
  f->lookFresh = false;
  if (!Flush(*f)) return false;
  std::size_t got = 0;
  bool ok = ReadAll(f->fd, static_cast<unsigned char*>(buffer),
                    static_cast<std::size_t>(units) * f->unit, got, left);
  if (f->at >= 0) f->at += static_cast<std::int64_t>(got);
  unitsRead = static_cast<std::uint32_t>(got / f->unit);
  if (!ok) return Fail(errno == EBADF ? doserr::AccessDenied : doserr::ReadFault, Reason("cannot read", "file"));
  return true;
}

bool HostFileService::BlockWrite(FileHandle file, const void* buffer, std::uint32_t units,
                                 std::uint32_t& unitsWritten) {
  unitsWritten = 0;
  OpenFile* f = Handle(file);
  if (f == nullptr) return Fail(doserr::InvalidHandle, "no such file handle");
  f->lookFresh = false;
  if (!f->writable) return Fail(doserr::AccessDenied, "file opened for reading");
  if (f->failure != 0) return Fail(f->failure, "an earlier write failed");
  if (!MarkArchive(*f)) return false;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::size_t want = static_cast<std::size_t>(units) * f->unit;
  // The copy of a sparse file leaves its runs of zeros as holes; a cut or
  // a later write past them gives the file its length.
  if (f->sparse && want > 0 && f->at >= 0 && AllZero(bytes, want)) {
    if (!Flush(*f)) return false;
    const off_t to = lseek(f->fd, static_cast<off_t>(want), SEEK_CUR);
    if (to < 0) return Fail(doserr::GeneralFailure, Reason("cannot seek in", "file"));
    f->at = to;
    unitsWritten = units;
    return true;
  }
  // Collected bytes are written where they belong before any that follow a
  // Seek back into them.
  if (!f->pending.empty() && (f->pendingPos != f->pending.size() || f->pending.size() + want > kWriteBuffer) &&
      !Flush(*f)) {
    return false;
  }
  // Even a file's first write is collected: a small copy then goes out in
  // one write, cut to its size before the stale tail of its last unit ever
  // reaches the disk.
  if (want < kWriteBuffer && (!f->pending.empty() || Roomy(*f))) {
    if (f->pending.capacity() < kWriteBuffer) {
      if (spare_.capacity() >= kWriteBuffer) f->pending.swap(spare_);
      else f->pending.reserve(kWriteBuffer);
    }
    f->pending.insert(f->pending.end(), bytes, bytes + want);
    f->pendingPos = f->pending.size();
    unitsWritten = units;
    return true;
  }
  std::size_t done = 0;
  const bool ok = WriteAll(f->fd, bytes, want, done);
  f->Wrote(done);
  if (!ok) {
    unitsWritten = static_cast<std::uint32_t>(done / f->unit);
    return Fail(WriteErrorOf(errno), Reason("cannot write", "file"));
  }
  unitsWritten = units;
  return true;
}

bool HostFileService::Seek(FileHandle file, std::uint64_t unit) {
  OpenFile* f = Handle(file);
  if (f == nullptr) return Fail(doserr::InvalidHandle, "no such file handle");
  f->lookFresh = false;
  if (f->failure != 0) return Fail(f->failure, "an earlier write failed");
  std::uint64_t offset = unit * f->unit;
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return Fail(doserr::GeneralFailure, "position out of range");
  const auto to = static_cast<std::int64_t>(offset);
  if (!f->pending.empty() && f->at >= 0 && to >= f->at &&
      to <= f->at + static_cast<std::int64_t>(f->pending.size())) {
    f->pendingPos = static_cast<std::size_t>(to - f->at);
    return true;
  }
  if (!Flush(*f)) return false;
  f->at = lseek(f->fd, static_cast<off_t>(to), SEEK_SET);
  if (f->at < 0) return Fail(doserr::GeneralFailure, Reason("cannot seek in", "file"));
  return true;
}

bool HostFileService::Truncate(FileHandle file) {
  OpenFile* f = Handle(file);
  if (f == nullptr) return Fail(doserr::InvalidHandle, "no such file handle");
  f->lookFresh = false;
  if (f->failure != 0) return Fail(f->failure, "an earlier write failed");
  if (!f->writable) return Fail(doserr::AccessDenied, "file opened for reading");
  if (!MarkArchive(*f)) return false;
  // A cut inside the collected bytes of a file that ends before them only
  // drops what lies behind: the file will end where it is cut.
  if (!f->pending.empty() && f->at >= 0 && f->size >= 0 && f->size <= f->at + static_cast<std::int64_t>(f->pendingPos)) {
    f->pending.resize(f->pendingPos);
    return true;
  }
  if (!Flush(*f)) return false;
  if (f->at < 0) f->at = lseek(f->fd, 0, SEEK_CUR);
  if (f->at < 0) return Fail(doserr::GeneralFailure, Reason("cannot seek in", "file"));
  if (ftruncate(f->fd, static_cast<off_t>(f->at)) != 0) {
    return Fail(errno == EBADF || errno == EINVAL ? doserr::AccessDenied : doserr::WriteFault,
                Reason("cannot truncate", "file"));
  }
  if (f->size >= 0) f->size = f->at;
  return true;
}

bool HostFileService::FileSize(FileHandle file, std::uint64_t& units) {
  OpenFile* f = Handle(file);
  if (f == nullptr) return Fail(doserr::InvalidHandle, "no such file handle");
  if (!Flush(*f)) return false;
  if (!f->lookFresh && fstat(f->fd, &f->looked) != 0) return Fail(doserr::GeneralFailure, Reason("cannot stat", "file"));
  f->lookFresh = true;
  units = static_cast<std::uint64_t>(f->looked.st_size) / f->unit;
  return true;
}

bool HostFileService::GetFileTime(FileHandle file, FileStamp& stamp) {
  OpenFile* f = Handle(file);
  if (f == nullptr) return Fail(doserr::InvalidHandle, "no such file handle");
  if (!Flush(*f)) return false;
  if (!f->lookFresh && fstat(f->fd, &f->looked) != 0) return Fail(doserr::GeneralFailure, Reason("cannot stat", "file"));
  f->lookFresh = true;
  const struct stat& st = f->looked;
  stamp.dos = PackDosTime(st.st_mtim.tv_sec);
  stamp.hostSec = st.st_mtim.tv_sec;
  stamp.hostNsec = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
  return true;
}

bool HostFileService::SetFileTime(FileHandle file, const FileStamp& stamp) {
  OpenFile* f = Handle(file);
  if (f == nullptr) return Fail(doserr::InvalidHandle, "no such file handle");
  f->lookFresh = false;
  if (!Flush(*f)) return false;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  if (stamp.hostNsec >= 0 && stamp.hostNsec < 1000000000) {
    times[1].tv_sec = static_cast<time_t>(stamp.hostSec);
    times[1].tv_nsec = stamp.hostNsec;
  } else {
    std::int64_t seconds = 0;
    if (!UnpackDosTime(stamp.dos, seconds)) return Fail(doserr::GeneralFailure, "not a DOS date and time");
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
  }
  if (futimens(f->fd, times) != 0) return Fail(DosErrorOf(errno), Reason("cannot set the time of", "file"));
  return true;
}

bool HostFileService::ReadTextByte(FileHandle file, std::uint8_t& byte) {
  if (file < kFirstHandle || static_cast<std::size_t>(file - kFirstHandle) >= files_.size() ||
      !files_[static_cast<std::size_t>(file - kFirstHandle)]) {
    return Fail(doserr::InvalidHandle, "no such file handle");
  }
  OpenFile* f = files_[static_cast<std::size_t>(file - kFirstHandle)].get();
  f->lookFresh = false;
  if (!Flush(*f)) return false;
  if (f->textEnd) return false;
  if (f->textPos == f->text.size()) {
    f->text.resize(4096);
    std::size_t got = 0;
    bool ok = ReadAll(f->fd, f->text.data(), f->text.size(), got);
    if (f->at >= 0) f->at += static_cast<std::int64_t>(got);
    f->text.resize(got);
    f->textPos = 0;
    if (!ok) return Fail(doserr::ReadFault, Reason("cannot read", "file"));
    if (got == 0) {
      f->textEnd = true;
      return false;
    }
  }
  std::uint8_t b = f->text[f->textPos++];
  if (b == 26) {
    f->textEnd = true;
    return false;
  }
  byte = b;
  return true;
}

bool HostFileService::Close(FileHandle file) {
  OpenFile* f = Handle(file);
  if (f == nullptr) return Fail(doserr::InvalidHandle, "no such file handle");
  bool written = Flush(*f);
  int rc = close(f->fd);
  int e = errno;
  // A copy closed without CommitCopy is not a back-up.
  if (!f->tempName.empty()) unlinkat(f->copyDir->fd, f->tempName.c_str(), 0);
  // The next file's writes are collected in the same memory.
  if (f->pending.capacity() > spare_.capacity()) spare_.swap(f->pending);
  files_[static_cast<std::size_t>(file - kFirstHandle)].reset();
  if (!written) return false;
  if (rc != 0) {
    errno = e;
    return Fail(WriteErrorOf(e), Reason("cannot close", "file"));
  }
  return true;
}

// --- names and directories ----------------------------------------------------------

bool HostFileService::Delete(std::string_view path) {
  Resolved r;
  if (!Resolve(path, false, r)) return false;
  std::string host = r.HostPath();
  if (r.AtRoot() || S_ISDIR(r.st.st_mode)) return Fail(doserr::AccessDenied, host + ": a directory");
  if ((AttributesOf(r) & attr::ReadOnly) != 0) {
    return Fail(doserr::AccessDenied, host + ": read-only");
  }
  if (unlink(host.c_str()) != 0) return Fail(DosErrorOf(errno), Reason("cannot delete", host));
  names_.Removed(ParentPath(r), r.host.back());
  return true;
}

bool HostFileService::Rename(std::string_view oldPath, std::string_view newPath) {
  Resolved from;
  if (!Resolve(oldPath, false, from)) return false;
  Resolved to;
  if (!Resolve(newPath, true, to)) return false;
  if (from.drive != to.drive) return Fail(doserr::NotSameDevice, "not the same drive");
  if (from.AtRoot()) return Fail(doserr::AccessDenied, "cannot rename a root");
  if (!IsValidDosName(to.last)) return Fail(doserr::InvalidName, "not a DOS name: " + to.last);
  std::string fromHost = from.HostPath();
  std::string dir = to.HostPath();
  std::string existing;
  struct stat st;
  if (names_.Find(to.root, dir, to.last, existing, st)) {
    // Only the entry itself may hold the new name (a change of case).
    if (HostJoin(dir, existing) != fromHost) return Fail(doserr::AccessDenied, to.last + " exists");
  } else if (errno != ENOENT) {
    return Fail(DosErrorOf(errno, doserr::PathNotFound), Reason("cannot read", dir));
  }
  std::string toHost = HostJoin(dir, to.last);
  if (toHost == fromHost) return true;
  if (renameat2(AT_FDCWD, fromHost.c_str(), AT_FDCWD, toHost.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return Fail(DosErrorOf(errno), Reason("cannot rename", fromHost));
    // A file system without no-replace renames: check, then rename.
    if (lstat(toHost.c_str(), &st) == 0) return Fail(doserr::AccessDenied, toHost + " exists");
    if (rename(fromHost.c_str(), toHost.c_str()) != 0) return Fail(DosErrorOf(errno), Reason("cannot rename", fromHost));
  }
  names_.Removed(ParentPath(from), from.host.back());
  names_.Added(dir, to.last);
  return true;
}

bool HostFileService::MakeDir(std::string_view path) {
  Resolved r;
  if (!Resolve(path, true, r)) return false;
  if (!IsValidDosName(r.last)) return Fail(doserr::InvalidName, "not a DOS name: " + r.last);
  std::string dir = r.HostPath();
  std::string existing;
  struct stat st;
  if (names_.Find(r.root, dir, r.last, existing, st)) return Fail(doserr::AccessDenied, r.last + " exists");
  if (errno != ENOENT) return Fail(DosErrorOf(errno, doserr::PathNotFound), Reason("cannot read", dir));
  std::string host = HostJoin(dir, r.last);
  if (mkdir(host.c_str(), 0777) != 0) return Fail(DosErrorOf(errno, doserr::PathNotFound), Reason("cannot make", host));
  names_.Added(dir, r.last);
  return true;
}

bool HostFileService::RemoveDir(std::string_view path) {
  Resolved r;
  if (!Resolve(path, false, r, doserr::PathNotFound)) return false;
  std::string host = r.HostPath();
  if (!S_ISDIR(r.st.st_mode)) return Fail(doserr::PathNotFound, host + ": not a directory");
  if (r.AtRoot()) return Fail(doserr::AccessDenied, "cannot remove a root");
  if (current_[static_cast<std::size_t>(Index(r.drive))].host == r.host) {
    return Fail(doserr::CurrentDirectory, host + ": the current directory");
  }
  if (rmdir(host.c_str()) != 0) return Fail(DosErrorOf(errno, doserr::PathNotFound), Reason("cannot remove", host));
  names_.Removed(ParentPath(r), r.host.back());
  return true;
}

bool HostFileService::ChangeDir(std::string_view path) {
  Resolved r;
  if (!Resolve(path, false, r, doserr::PathNotFound)) return false;
  if (!S_ISDIR(r.st.st_mode)) return Fail(doserr::PathNotFound, r.HostPath() + ": not a directory");
  CurrentDir& cur = current_[static_cast<std::size_t>(Index(r.drive))];
  cur.host = std::move(r.host);
  cur.dos = std::move(r.dos);
  if (path.size() >= 2 && path[1] == ':') default_ = r.drive;
  return true;
}

bool HostFileService::GetCurrentDir(char drive, std::string& path) {
  char d = drive == '\0' ? default_ : Upper(drive);
  if (Index(d) < 0 || !drives_.HasDrive(d)) return Fail(doserr::InvalidDrive, std::string("no drive ") + d + ":");
  const CurrentDir& cur = current_[static_cast<std::size_t>(Index(d))];
  path = std::string(1, d) + ":\\";
  for (std::size_t i = 0; i < cur.dos.size(); ++i) {
    if (i > 0) path += '\\';
    path += cur.dos[i];
  }
  return true;
}

bool HostFileService::DiskFree(char drive, DiskInfo& info) {
  char d = drive == '\0' ? default_ : Upper(drive);
  if (Index(d) < 0 || !drives_.HasDrive(d)) return Fail(doserr::InvalidDrive, std::string("no drive ") + d + ":");
  // A drive whose directory is missing reports the file system it would be on.
  std::string at = drives_.Root(d);
  struct statvfs vfs;
  while (statvfs(at.c_str(), &vfs) != 0) {
    if (at == "/" || at.empty()) return Fail(doserr::NotReady, Reason("cannot read the space of", drives_.Root(d)));
    std::size_t slash = at.find_last_of('/');
    at = slash == 0 || slash == std::string::npos ? std::string("/") : at.substr(0, slash);
  }
  std::uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  info.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
  Space& seen = space_[static_cast<std::size_t>(Index(d))];
  seen.freeBytes = info.freeBytes;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &seen.when);
  info.totalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
  info.bytesPerCluster = static_cast<std::uint32_t>(unit);
  return true;
}

// --- entries looked at as they are (host_replace_file.cpp) ---------------------

bool HostFileService::LocateEntry(std::string_view path, HostEntry& out) {
  out = HostEntry{};
  Resolved r;
  if (!Resolve(path, true, r)) return false;
  if (!IsValidDosName(r.last)) return Fail(doserr::InvalidName, "not a DOS name: " + r.last);
  out.dir = r.HostPath();
  struct stat followed;  // where a link leads: not what the caller asks
  if (!names_.Find(r.root, out.dir, r.last, out.name, followed)) {
    if (errno != ENOENT) return Fail(DosErrorOf(errno, doserr::PathNotFound), Reason("cannot read", out.dir));
    // A FIFO, or a link out of the drive or to nowhere, has no DOS name but
    // holds the host name the program would give the file.
    out.name = r.last;
  }
  const std::string host = HostJoin(out.dir, out.name);
  out.exists = lstat(host.c_str(), &out.st) == 0;
  if (!out.exists && errno != ENOENT) return Fail(DosErrorOf(errno), Reason("cannot look at", host));
  return true;
}

}  // namespace gp
