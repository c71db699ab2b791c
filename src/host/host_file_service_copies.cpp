// The host file service's back-up copies: made under a temporary name,
// put in place, made ahead on other threads, synced and their sources
// marked backed up.

#include "host/host_file_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_names.h"
#include "host/host_attributes.h"
#include "host/host_copy_fill.h"
#include "host/host_copy_job.h"
#include "host/host_entries.h"
#include "host/host_identity.h"
#include "host/host_workers.h"

namespace gp {

FileHandle HostFileService::CreateCopy(std::string_view destPath, FileHandle sourceFile,
                                       std::uint32_t unitSize, CopyTarget& target) {
  target = CopyTarget{};
  if (unitSize == 0) return Refuse(DosError::GeneralFailure, "unit size 0");
  const OpenFile* source = handles_.Find(sourceFile);
  if (source == nullptr || source->entryName.empty())
    return Refuse(DosError::InvalidHandle, "no source file handle");
  // The source's open has just looked at the drives.
  resolver_.ReuseLastLook();
  ResolvedPath dest;
  if (!Report(resolver_.Resolve(destPath, true, dest))) return kNoFile;
  if (!IsValidDosName(dest.last)) return Refuse(DosError::InvalidName, "not a DOS name: " + dest.last);
  std::unique_ptr<OpenFile> copy;
  if (!Report(copies_.Create(source->entryName, source->looked, dest, unitSize, target, memo_, copy)))
    return kNoFile;
  return handles_.Add(std::move(copy));
}

FileService::CopyFill HostFileService::FillCopy(
    FileHandle from, FileHandle to, std::uint64_t size, const FileStamp& stamp,
    const std::function<void(std::uint64_t, std::uint64_t)>& moved) {
  OpenFile* in = handles_.Find(from);
  OpenFile* out = handles_.Find(to);
  if (in == nullptr || out == nullptr || out->tempName.empty() || !out->pending.empty()) {
    (void)Fail(DosError::InvalidHandle, "no such copy");
    return CopyFill::CopyFailed;
  }
  // Told block by block, as the copy's progress line shows it; a file of
  // one block is told of once whichever way it goes, so it goes by the
  // kernel where the two file systems have not refused that.
  const std::pair<dev_t, dev_t> between{in->looked.st_dev, out->copyDev};
  const bool refused =
      std::find(noKernelCopy_.begin(), noKernelCopy_.end(), between) != noKernelCopy_.end();
  const CopyFillWay way{kCopyBlock, size <= kCopyBlock && !refused};
  bool kernelRefused = false;
  CopyFillResult filled = FillCopyFile(*in, *out, size, stamp, way, kernelRefused, moved);
  if (kernelRefused) noKernelCopy_.push_back(between);
  if (!filled.status.Ok()) (void)Report(std::move(filled.status));
  return filled.fill;
}

bool HostFileService::CommitCopy(FileHandle file, std::uint8_t attributes) {
  OpenFile* f = handles_.Find(file);
  if (f == nullptr) return Fail(DosError::InvalidHandle, "no such file handle");
  if (f->tempName.empty()) return Fail(DosError::InvalidHandle, "not a copy");
  HostStatus committed = copies_.Commit(*f, attributes, names_);
  handles_.Release(file);
  return Report(std::move(committed));
}

void HostFileService::RemoveLeftCopies(std::string_view directory) {
  // Once per directory and run; the copy itself sweeps a directory that
  // took the name of one swept before.
  if (std::find(sweptDirs_.begin(), sweptDirs_.end(), directory) != sweptDirs_.end()) return;
  sweptDirs_.emplace_back(directory);
  // The directory as the parent of a name in it: a drive's root too.
  ResolvedPath where;
  if (!resolver_.Resolve(std::string(directory) + "*", true, where).Ok()) return;
  const std::string dir = where.HostPath();
  const int fd = where.dir ? where.dir->fd : open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0) copies_.RemoveLeftCopies(fd, st.st_dev, st.st_ino);
  if (!where.dir) close(fd);
}

bool HostFileService::HoldCopyDestination(std::string_view directory) {
  ResolvedPath where;
  if (!Report(resolver_.Resolve(std::string(directory) + "*", true, where))) return false;
  const std::string dir = where.HostPath();
  struct stat st;
  const bool looked = where.dir ? fstat(where.dir->fd, &st) == 0 : stat(dir.c_str(), &st) == 0;
  if (!looked) return Report(CallFailed("cannot look at", dir, LastError(), DosError::PathNotFound));
  copies_.Hold(dir, st.st_dev, st.st_ino);
  return true;
}

std::unique_ptr<FileService::CopyJob> HostFileService::PrepareCopy(std::string_view sourcePath,
                                                                   std::string_view destPath,
                                                                   bool sameLook) {
  if (sameLook) resolver_.ReuseLastLook();
  ResolvedPath src;
  std::string host;
  if (!TrustedEntry(sourcePath, src, host)) return nullptr;
  const std::string srcDir = src.HostPath();
  if (IsPrivateHostName(host) || stores_.InDir(src.root, srcDir) != nullptr) return nullptr;
  // The source's look at the drives serves the destination's.
  resolver_.ReuseLastLook();
  ResolvedPath dest;
  if (!resolver_.Resolve(destPath, true, dest).Ok() || !dest.trusted || !dest.dir ||
      !IsValidDosName(dest.last)) {
    return nullptr;
  }
  const std::string destDir = dest.HostPath();
  if (stores_.InDir(dest.root, destDir) != nullptr) return nullptr;
  copies_.RemoveLeftCopies(dest.dir->fd, dest.dirDev, dest.dirIno);
  // The destination's names, watched, tell where there is no older back-up
  // to look at.
  using Trusted = HostNameCache::Trusted;
  Trusted target = names_.HostTrusted(destDir, dest.dirDev, dest.dirIno, host);
  if (target == Trusted::NoTable && unwatchedDest_ != destDir) {
    if (names_.Vouch(dest.root, destDir) != 0) {
      target = names_.HostTrusted(destDir, dest.dirDev, dest.dirIno, host);
    } else {
      unwatchedDest_ = destDir;
    }
  }
  HostCopyJob::Plan plan;
  plan.sourceDir = src.dir;
  plan.sourceName = std::move(host);
  plan.destDir = dest.dir;
  plan.destDirPath = destDir;
  plan.destDev = dest.dirDev;
  plan.tempName = copies_.NextTempName();
  plan.drive = dest.drive;
  plan.umask = copies_.Umask();
  plan.defaultAcl = copies_.DefaultAclIn(dest.dir->fd, dest.dirDev, dest.dirIno);
  plan.targetUnchecked = target == Trusted::Missing;
  plan.unnamed = copies_.UnnamedOn(dest.dirDev);
  plan.sourceDev = src.dirDev;
  plan.smallByKernel = std::find(noKernelCopy_.begin(), noKernelCopy_.end(),
                                 std::pair{src.dirDev, dest.dirDev}) == noKernelCopy_.end();
  return std::make_unique<HostCopyJob>(std::move(plan));
}

FileService::CopyFinish HostFileService::FinishCopy(std::unique_ptr<CopyJob> job,
                                                    std::uint8_t attributes) {
  auto* hostJob = dynamic_cast<HostCopyJob*>(job.get());
  if (hostJob != nullptr && hostJob->UnnamedRefused()) copies_.NoUnnamedOn(hostJob->DestDev());
  if (hostJob != nullptr && hostJob->KernelCopyRefused())
    noKernelCopy_.emplace_back(hostJob->SourceDev(), hostJob->DestDev());
  std::unique_ptr<OpenFile> copy = hostJob != nullptr ? hostJob->TakeCopy() : nullptr;
  if (!copy) return CopyFinish::Again;
  HostStatus committed = copies_.Commit(*copy, attributes, names_);
  if (committed.Ok()) {
    if (const SeenDosAttrib& seen = hostJob->SourceValue(); seen.seen) seenSources_.push_back(seen);
    return CopyFinish::Done;
  }
  if (copy->replaceRefused) return CopyFinish::Again;
  Report(std::move(committed));
  return CopyFinish::Failed;
}

bool HostFileService::SyncCopies() {
  const bool synced = Report(copies_.Sync());
  // What the copies saw serves only the marks that follow their sync.
  if (!synced) seenSources_.clear();
  return synced;
}

bool HostFileService::SyncDue() const { return copies_.SyncDue(); }

namespace {

// MarkBackedUp once the source is found; write(own, birth) stores its
// attributes, given the look at the file just now and the birth time it
// found (none where its file system keeps none). entryLooked: the resolver
// looked at the entry itself (r.st); where it did not, the one look here
// serves for all.
template <typename Write>
HostStatus MarkResolved(const ResolvedPath& r, bool entryLooked, const FileStamp& copied,
                        std::uint64_t size, bool& marked, struct stat& own, Write write) {
  marked = false;
  if (r.AtRoot() || (entryLooked && !S_ISREG(r.st.st_mode)))
    return HostStatus::Failed(DosError::AccessDenied, r.HostPath() + ": not a file");
  std::optional<BirthTime> birth;
  const bool gotOwn = r.dir ? StatWithBirthAt(r.dir->fd, r.host.back(), own, birth)
                            : lstat(r.HostPath().c_str(), &own) == 0;
  if (!gotOwn) {
    const SysError why = LastError();
    return CallFailed("cannot look at", r.HostPath(), why);
  }
  if (r.link || S_ISLNK(own.st_mode)) return {};
  if (!S_ISREG(own.st_mode))
    return HostStatus::Failed(DosError::AccessDenied, r.HostPath() + ": not a file");
  if (own.st_mtim.tv_sec != copied.hostSec || own.st_mtim.tv_nsec != copied.hostNsec ||
      static_cast<std::uint64_t>(own.st_size) != size) {
    return {};
  }
  // Written since the copy began, though its time was put back.
  if (copied.changeNsec >= 0 &&
      (own.st_ctim.tv_sec != copied.changeSec || own.st_ctim.tv_nsec != copied.changeNsec)) {
    return {};
  }
  if (SysError refused = write(own, birth); !refused.Ok()) {
    return CallFailed("cannot set attributes of", r.HostPath(), refused);
  }
  marked = true;
  return {};
}

// Fewer sources are marked one after the other: the helpers would cost more
// than they save.
constexpr std::size_t kMarkSideBySideFrom = 64;

constexpr unsigned kMarkHelpers = 7;

// The values the copies saw of their sources, by file, for the marks.
class SeenIndex {
 public:
  explicit SeenIndex(std::vector<SeenDosAttrib>& seen) : seen_(seen) {
    std::sort(seen_.begin(), seen_.end(), [](const SeenDosAttrib& a, const SeenDosAttrib& b) {
      return std::pair{a.dev, a.ino} < std::pair{b.dev, b.ino};
    });
  }
  // The value seen of the file `own` is of, where it still holds.
  const SeenDosAttrib* Of(const struct stat& own) const {
    const auto at = std::lower_bound(seen_.begin(), seen_.end(), std::pair{own.st_dev, own.st_ino},
                                     [](const SeenDosAttrib& a, const std::pair<dev_t, ino_t>& b) {
                                       return std::pair{a.dev, a.ino} < b;
                                     });
    return at != seen_.end() && at->HoldsFor(own) ? &*at : nullptr;
  }

 private:
  std::vector<SeenDosAttrib>& seen_;
};

}  // namespace

bool HostFileService::MarkBackedUp(std::string_view path, std::uint8_t attributes,
                                   const FileStamp& copied, std::uint64_t size, bool& marked) {
  marked = false;
  ResolvedPath r;
  if (!Report(resolver_.Resolve(path, false, r))) return false;
  struct stat own;
  return Report(MarkResolved(r, true, copied, size, marked, own,
                             [&](const struct stat&, const std::optional<BirthTime>&) {
                               return StoreAttributesOf(r, false, attributes);
                             }));
}

std::vector<FileService::BackedUpMark> HostFileService::MarkAllBackedUp(
    std::span<const BackedUpSource> sources) {
  if (sources.size() < kMarkSideBySideFrom || HostWorkers::HelpersUpTo(kMarkHelpers) == 0) {
    seenSources_.clear();
    return FileService::MarkAllBackedUp(sources);
  }
  // The sources are found here, where the name tables are, and marked on
  // the helpers: those on drives with extended attributes, reached through
  // their directory. Any other, and any the helpers could not mark, is
  // marked here afterwards as MarkBackedUp would, its failure told.
  struct Source {
    ResolvedPath r;
    struct stat own {};        // the look the mark made
    bool entryLooked = false;  // by the resolver as well
    bool aside = false;        // for the helpers
    bool markedAside = false;
  };
  std::vector<Source> found(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    Source& f = found[i];
    // The sources of one settling are found in one moment: the drives are
    // looked at for the first, and taken as found for the others. Each
    // entry is looked at once, by its mark: here only its directory and its
    // host name are found, as for an open, where the directory is taken on
    // trust; elsewhere the path is resolved the whole way.
    if (i > 0) resolver_.ReuseLastLook();
    std::string host;
    if (TrustedEntry(sources[i].path, f.r, host)) {
      f.r.host.push_back(std::move(host));
    } else {
      if (i > 0) resolver_.ReuseLastLook();
      f.r = ResolvedPath{};
      f.entryLooked = resolver_.Resolve(sources[i].path, false, f.r).Ok();
      if (!f.entryLooked || f.r.link) continue;
    }
    f.aside = f.r.dir && !f.r.AtRoot() && StoreOf(f.r) == nullptr;
  }
  (void)IoErrorCode();
  const SeenIndex seen(seenSources_);
  std::vector<BackedUpMark> marks(sources.size());
  HostWorkers helpers(HostWorkers::HelpersUpTo(kMarkHelpers));
  helpers.ForEach(sources.size(), [&](std::size_t i) {
    Source& f = found[i];
    if (!f.aside) return;
    const BackedUpSource& s = sources[i];
    const ResolvedPath& r = f.r;
    bool marked = false;
    f.markedAside = MarkResolved(r, f.entryLooked, s.copied, s.size, marked, f.own,
                                 [&](const struct stat& own, const std::optional<BirthTime>& birth) {
                                   return WriteHostAttributesAt(r.dir->fd, r.ParentPath(),
                                                                r.host.back(), own, false, s.attributes,
                                                                nullptr, nullptr, &birth, seen.Of(own));
                                 })
                        .Ok();
    marks[i].done = f.markedAside;
    marks[i].marked = marked && f.markedAside;
  });
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (found[i].markedAside) {
      // What the memo knew of the file is no longer so.
      memo_.Forget(found[i].own);
      continue;
    }
    const BackedUpSource& s = sources[i];
    BackedUpMark& mark = marks[i];
    mark.done = MarkBackedUp(s.path, s.attributes, s.copied, s.size, mark.marked);
    mark.error = IoErrorCode();
    if (mark.error != DosError::None) mark.reason = FailureReason();
  }
  seenSources_.clear();
  return marks;
}

bool HostFileService::CopyRange(FileHandle from, FileHandle to, std::uint64_t offset,
                                std::uint64_t bytes, std::uint64_t& copied) {
  return Report(handles_.CopyRange(from, to, offset, bytes, copied));
}

}  // namespace gp
