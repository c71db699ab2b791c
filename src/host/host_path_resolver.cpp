#include "host/host_path_resolver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dos/dos_names.h"

namespace gp {

std::string ResolvedPath::HostPath() const {
  std::string p = root;
  for (const std::string& h : host) p = HostJoin(p, h);
  return p;
}

std::string ResolvedPath::ParentPath() const {
  std::string p = root;
  for (std::size_t i = 0; i + 1 < host.size(); ++i) p = HostJoin(p, host[i]);
  return p;
}

HostPathResolver::HostPathResolver(DriveTable drives, HostNameCache& names)
    : drives_(std::move(drives)), names_(names), default_(UpperDriveLetter(drives_.StartDrive)) {
  rootWatch_.AlsoWatch(names_.EventFd());
  if (DriveIndex(default_) < 0) default_ = 'C';
  // Enter the start directory one component at a time; stop at the first
  // that cannot be found, so the drive is left at the deepest one reached.
  const std::string& root = drives_.Root(default_);
  if (root.empty()) return;
  CurrentDir& cur = current_[Slot(default_)];
  std::string dir = root;
  for (const std::string& name : drives_.StartDir) {
    std::vector<std::string> listed;
    if (!ListHostNames(root, dir, listed).Ok()) break;
    auto it = std::lower_bound(listed.begin(), listed.end(), name);
    if (it == listed.end() || *it != name) break;
    struct stat st;
    struct stat ds;
    if (!HostEntryExists(root, dir, name, st) || !S_ISDIR(st.st_mode) || stat(dir.c_str(), &ds) != 0)
      break;
    const std::string dosName =
        names_.DosNames(dir, ds, listed)[static_cast<std::size_t>(it - listed.begin())];
    if (dosName.empty()) break;
    cur.host.push_back(name);
    cur.dos.push_back(dosName);
    dir = HostJoin(dir, name);
  }
}

namespace {
constexpr std::size_t kMaxUntrusted = 256;
constexpr unsigned kRetryUntrusted = 32;  // resolves of the same directory between tries
constexpr unsigned kRetryRootWatch = 64;  // looks at a root that cannot be watched between tries
}  // namespace

HostStatus HostPathResolver::LookAtRoot(char drive, const std::string& root, struct stat& rootStat,
                                        bool& namesQuiet, bool reuse) {
  const int index = DriveIndex(drive);
  namesQuiet = false;
  if (reuse && rootWatch_.QuietStill(index, rootStat, namesQuiet)) return {};
  if (rootWatch_.Quiet(index, rootStat, namesQuiet)) return {};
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
  auto notReady = [&](SysError why) {
    if (watched) rootWatch_.Disarm(index);
    return HostStatus::Failed(DosError::NotReady, DescribeFailure("drive not ready:", root, why));
  };
  if (stat(root.c_str(), &rootStat) != 0) return notReady(LastError());
  if (!S_ISDIR(rootStat.st_mode)) return notReady(SysError{ENOTDIR});
  // Access is asked again only when the root's owner, mode or change time
  // (which any change of permissions or ACL moves) differ from the last time.
  RootCheck& check = roots_[static_cast<std::size_t>(index)];
  if (!check.ready || check.dev != rootStat.st_dev || check.ino != rootStat.st_ino ||
      check.mode != rootStat.st_mode || check.uid != rootStat.st_uid || check.gid != rootStat.st_gid ||
      check.ctime.tv_sec != rootStat.st_ctim.tv_sec ||
      check.ctime.tv_nsec != rootStat.st_ctim.tv_nsec) {
    check.ready = false;
    if (access(root.c_str(), R_OK | X_OK) != 0) return notReady(LastError());
    check = RootCheck{true,
                      rootStat.st_dev,
                      rootStat.st_ino,
                      rootStat.st_mode,
                      rootStat.st_uid,
                      rootStat.st_gid,
                      rootStat.st_ctim};
  }
  if (watched) rootWatch_.Confirm(index, rootStat);
  return {};
}

namespace {

// The components of a path, split at either separator; a trailing
// separator leaves an empty last one.
std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t sep = path.find_first_of("\\/");
    std::string_view part = path.substr(0, sep);
    parts.push_back(part);
    if (sep == std::string_view::npos) break;
    path.remove_prefix(sep + 1);
    if (path.empty()) parts.push_back(std::string_view());  // trailing separator
  }
  return parts;
}

}  // namespace

HostStatus HostPathResolver::Walk(const std::vector<std::string_view>& parts, bool wantParent,
                                  ResolvedPath& out, DosError notFound) {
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
    if (SysError missing = names_.Find(out.root, dir, part, hostName, out.st); !missing.Ok()) {
      return HostStatus::Failed(final ? notFound : DosError::PathNotFound,
                                DescribeFailure("cannot find", part, missing));
    }
    if (!final && !S_ISDIR(out.st.st_mode)) {
      return HostStatus::Failed(DosError::PathNotFound, std::string(part) + ": not a directory");
    }
    out.host.push_back(hostName);
    out.dos.push_back(DosUpper(part));
    dir = HostJoin(dir, hostName);
    looked = true;
  }

  if (!wantParent && !looked) {
    // The path named a directory without naming its entry ("C:\", "C:\SRC\..").
    if (stat(dir.c_str(), &out.st) != 0) return CallFailed("cannot stat", dir, LastError(), notFound);
  }
  return {};
}

void HostPathResolver::RememberWalked(const std::string& key, const ResolvedPath& out,
                                      std::size_t depth, const struct stat& rootStat) {
  // A directory that cannot be taken on trust (not watched: a file system
  // that does not report every change, links in it) is tried again only
  // now and then, so that its paths cost little more than before.
  auto u = untrusted_.find(key);
  if (u != untrusted_.end() && --u->second != 0) return;
  if (u != untrusted_.end()) untrusted_.erase(u);
  if (!Remember(key, out, depth, rootStat)) {
    if (untrusted_.size() >= kMaxUntrusted) untrusted_.clear();
    untrusted_[key] = kRetryUntrusted;
  }
}

HostStatus HostPathResolver::Resolve(std::string_view path, bool wantParent, ResolvedPath& out,
                                     DosError notFound) {
  out = ResolvedPath{};
  out.names = &names_;
  const bool reuse = std::exchange(reuseLook_, false);
  char drive = default_;
  if (path.size() >= 2 && path[1] == ':') {
    if (DriveIndex(path[0]) < 0) return HostStatus::Failed(DosError::InvalidDrive, "no such drive");
    drive = UpperDriveLetter(path[0]);
    path.remove_prefix(2);
  }
  out.drive = drive;
  out.root = drives_.Root(drive);
  if (out.root.empty())
    return HostStatus::Failed(DosError::InvalidDrive, std::string("no drive ") + drive + ":");
  struct stat rootStat;
  bool namesQuiet = false;
  if (HostStatus root = LookAtRoot(drive, out.root, rootStat, namesQuiet, reuse); !root.Ok())
    return root;

  if (!path.empty() && (path.front() == '\\' || path.front() == '/')) {
    path.remove_prefix(1);
  } else {
    const CurrentDir& cur = Current(drive);
    out.host = cur.host;
    out.dos = cur.dos;
  }

  // "." stays, ".." goes up but never above the root.
  std::vector<std::string_view> parts = SplitComponents(path);
  if (wantParent) {
    if (parts.empty()) return HostStatus::Failed(DosError::PathNotFound, "no name given");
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
    HostStatus known =
        ResolveKnown(key, depth, rootStat, namesQuiet, parts, wantParent, out, notFound, answered);
    if (answered) return known;
  }

  if (HostStatus walked = Walk(parts, wantParent, out, notFound); !walked.Ok()) return walked;
  if (plain) RememberWalked(key, out, depth, rootStat);
  return {};
}

namespace {
constexpr std::size_t kMaxKnownDirs = 64;
}  // namespace

HostStatus HostPathResolver::ResolveKnown(const std::string& key, std::size_t depth,
                                          const struct stat& rootStat, bool namesQuiet,
                                          const std::vector<std::string_view>& parts, bool wantParent,
                                          ResolvedPath& out, DosError notFound, bool& answered) {
  answered = false;
  auto it = known_.find(key);
  if (it == known_.end()) return {};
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
      return {};
    }
    // The directory's own table answers where it is kept; elsewhere the
    // last name is looked up as on the long way, only the walk is saved.
    using Trusted = HostNameCache::Trusted;
    std::string hostName;
    Trusted found = names_.FindTrusted(out.root, k.path, k.dev, k.ino, parts.back(), hostName, out.st,
                                       out.DirFdOr(), &out.link);
    if (found == Trusted::NoTable && out.dir && IsValidDosName(parts.back())) {
      // As Find does first: the host name that is exactly the upper-case
      // DOS name owns it outright.
      std::string upper = DosUpper(parts.back());
      if (!IsPrivateHostName(upper) &&
          HostEntryExistsAt(out.dir->fd, out.root, k.path, upper, out.st, out.link)) {
        hostName = std::move(upper);
        found = Trusted::Found;
      }
    }
    SysError missing{ENOENT};
    if (found == Trusted::NoTable) {
      // Looked up by path: the entry is reached by path too.
      out.dir.reset();
      out.link = false;
      missing = names_.Find(out.root, k.path, parts.back(), hostName, out.st);
      found = missing.Ok() ? Trusted::Found : Trusted::Missing;
    }
    answered = true;
    if (found != Trusted::Found) {
      return HostStatus::Failed(notFound, DescribeFailure("cannot find", parts.back(), missing));
    }
    out.host = k.host;
    out.host.push_back(std::move(hostName));
    out.dos = k.dos;
    out.dos.push_back(DosUpper(parts.back()));
    return {};
  }
  known_.erase(it);
  return {};
}

bool HostPathResolver::Remember(const std::string& key, const ResolvedPath& r, std::size_t depth,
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
  // Where the walk ended at the directory itself, it has just looked at
  // it (following a link, as stat does); the descriptor opened below is
  // checked against that look all the same.
  struct stat ds;
  if (r.host.size() == depth && depth > 0 && S_ISDIR(r.st.st_mode)) {
    ds = r.st;
  } else if (stat(dir.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode)) {
    return false;
  }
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

}  // namespace gp
