#include "ops/copy_engine.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "dos/dos_types.h"
#include "dos/file_service.h"
#include "frame/errors.h"
#include "frame/frame_state.h"
#include "ops/copy_failures.h"
#include "ops/engine_steps.h"
#include "tree/drives.h"
#include "tree/tree_types.h"
#include "ui/machine.h"
#include "ui/primitives.h"

namespace gp {
namespace {

using namespace engine;  // the steps every engine call is made of

// A destination directory that lost its backslash would put the copy
// somewhere else.
bool DestinationDirectoryWhole(const CopyDestination& destination) {
  const std::string& dir = destination.Directory;
  return !dir.empty() && dir.back() == '\\';
}

// The room a copy of `size` bytes needs, as the drive's signed figures
// count it.
std::int64_t Need(std::uint64_t size) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(
      size, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
}

// A copy in place that carries the archive bit: the destination's count
// follows, the room it takes is counted off, and its source counts as
// backed up once the copy is on the medium.
void Counted(bool destCounted, const CopyDestination& destination, CopyLedger& ledger,
             CopiedSource copied) {
  if (!destCounted && destination.Node != nullptr) ++destination.Node->ArchiveCount;
  // The room the copy takes, in whole clusters; a copy that replaced an
  // older back-up gave some back, which the next look finds.
  const std::int64_t need = Need(copied.Size);
  if (ledger.FreeBytes > 0) {
    const std::int64_t cluster = std::max<std::int64_t>(ledger.ClusterBytes, 1);
    const std::int64_t taken = (need / cluster + (need % cluster != 0 ? 1 : 0)) * cluster;
    ledger.FreeBytes = std::max<std::int64_t>(ledger.FreeBytes - taken, 0);
  }
  copied.Entry = ledger.Entry;
  ledger.Pending.push_back(std::move(copied));
}

// Whether a copy of `need` bytes that failed on its way to the disk, and
// is gone again, met the end of the room: a write that finds no room fails
// with whatever the driver calls it (fusefat says EPERM, others EIO or
// EFBIG), and the room counted down from one look misses what the file
// system spends beyond the bytes (the slack of whole clusters, blocks
// kept by partly written files). So the room is asked again, and where it
// holds less than the file that failed, the failure is lack of space.
bool OutOfSpace(Machine& m, const CopyDestination& destination, CopyLedger& ledger, std::int64_t need) {
  return LookAtSpace(m, destination, ledger) && need > ledger.FreeBytes;
}

CopyOutcome Refusal(CopyFailure failure, std::string reason = {}) {
  return CopyOutcome{false, failure.message, std::move(reason), failure.stopsBatch};
}

CopyOutcome Copied() { return CopyOutcome{true, ErrorCode::None, {}, false}; }

// The source of one copy. Reading needs no write permission on a host, so
// a read-only source is read as it is: its attributes are not touched
// until it is marked backed up, and no failure can leave them changed. It
// is reached by its name once; every later step goes through its handle.
struct CopySource {
  FileHandle file = kNoFile;
  DosError openFailure = DosError::None;  // why it did not open, where it did not
  std::uint8_t attributes = 0;
  std::uint64_t size = 0;
  FileStamp stamp;

  void Close(FileService& fs) {
    if (file != kNoFile) Succeeds(fs, fs.Close(file));
    file = kNoFile;
  }
};

// Opens the source and reads its attributes and size; none where it is
// illegal (gone, or a path the engine will not act on). One that does not
// open is looked at by name, to tell a missing file from one that cannot
// be read, and sized by FileSizeOf, so that the room is still told before
// the failure to open, as for a source sized before its opening.
std::optional<CopySource> OpenCopySource(FileService& fs, const std::string& path) {
  CopySource from;
  from.file = fs.Open(path, OpenMode::Read, 1);
  from.openFailure = Outcome(fs, from.file != kNoFile);
  if (from.file != kNoFile && !Succeeds(fs, fs.GetOpenAttributes(from.file, from.attributes))) {
    from.Close(fs);
    return std::nullopt;
  }
  if (from.file == kNoFile && !Succeeds(fs, fs.GetAttributes(path, from.attributes)))
    return std::nullopt;
  if (from.file != kNoFile && !Succeeds(fs, fs.FileSize(from.file, from.size))) {
    from.Close(fs);
    from.openFailure = DosError::GeneralFailure;
  }
  if (from.file == kNoFile) from.size = FileSizeOf(fs, path);
  return from;
}

// How the copy's filling and commit ended: the first failure, and whether
// it was the copy's on its way to the disk (writing it, putting it in
// place; a copy whose time the drive did not keep is whole, and in place).
struct CopyEnd {
  std::optional<CopyFailure> failure;
  bool onCopy = false;
};

// Fills the copy `to`, closes the source and puts the copy in place, or
// throws it away (closed uncommitted; the old back-up stays).
CopyEnd FillAndCommit(FileService& fs, CopySource& from, FileHandle to, const CopyProgress& progress) {
  using Fill = FileService::CopyFill;
  const Fill fill = fs.FillCopy(from.file, to, from.size, from.stamp, progress);
  const DosError failure = Outcome(fs, fill == Fill::Filled || fill == Fill::SourceChanged);
  from.Close(fs);
  CopyEnd end;
  switch (fill) {
    case Fill::Filled:
      break;
    case Fill::SourceChanged:
      // A read that came up short, or a source that changed under the
      // copy, gives a copy that is not the file being marked as backed up.
      end.failure = kSourceChangedFailure;
      break;
    case Fill::SourceFailed:
      end.failure = CopyFailureFor(CopyStep::Move, failure);
      break;
    case Fill::CopyFailed:
      end.failure = CopyFailureFor(CopyStep::Move, failure);
      end.onCopy = true;
      break;
    case Fill::TimeFailed:
      end.failure = CopyFailureFor(CopyStep::PutInPlace, failure);
      end.onCopy = true;
      break;
  }
  if (end.failure) {
    Succeeds(fs, fs.Close(to));
  } else if (const DosError unput = Outcome(
                 fs, fs.CommitCopy(to, static_cast<std::uint8_t>(from.attributes | attr::Archive)));
             unput != DosError::None) {
    end.failure = CopyFailureFor(CopyStep::PutInPlace, unput);
    end.onCopy = true;
  }
  if (end.failure && end.failure->message == ErrorCode::TimeNotKept) end.onCopy = false;
  return end;
}

// The copy of an opened source from the look at the room on; the source is
// closed on every way out. destCounted: the copy replaced a back-up that
// was in the destination's count.
CopyOutcome CopyFromSource(Machine& m, CopySource& from, const std::string& destPath,
                           const CopyDestination& destination, CopyLedger& ledger,
                           const CopyProgress& progress, bool& destCounted) {
  FileService& fs = m.fs;
  auto refuse = [&](CopyFailure failure, bool withReason = true) {
    // The reason is taken before the close, whose own could replace it.
    std::string reason = withReason ? fs.FailureReason() : std::string();
    from.Close(fs);
    return Refusal(failure, std::move(reason));
  };
  // Signed comparison: an invalid drive has -1 free bytes, so every file,
  // even an empty one, is refused there.
  fs.RemoveLeftCopies(destination.Directory);
  const std::int64_t need = Need(from.size);
  if (!ledger.SpaceKnown || need > ledger.FreeBytes) LookAtSpace(m, destination, ledger);
  if (need > ledger.FreeBytes) return refuse({ErrorCode::NotEnoughSpace, true}, false);
  if (from.file == kNoFile) return refuse(CopyFailureFor(CopyStep::OpenSource, from.openFailure));
  if (const DosError failure = Outcome(fs, fs.GetFileTime(from.file, from.stamp));
      failure != DosError::None) {
    return refuse(CopyFailureFor(CopyStep::OpenSource, failure));
  }
  // The old back-up is the destination of exactly the source's host name: a
  // read-only one is left alone (the batch goes on); one with the archive
  // bit is already in the destination's count.
  FileService::CopyTarget target;
  const FileHandle to = fs.CreateCopy(destPath, from.file, 1, target);
  if (const DosError failure = Outcome(fs, to != kNoFile); failure != DosError::None) {
    if (target.exists && (target.attributes & attr::ReadOnly) != 0) {
      return refuse({ErrorCode::OverwriteReadOnly, false}, false);
    }
    return refuse(CopyFailureFor(CopyStep::Create, failure));
  }
  destCounted = target.exists && (target.attributes & attr::Archive) != 0;
  const CopyEnd end = FillAndCommit(fs, from, to, progress);
  if (!end.failure) return Copied();
  // Asked once the copy is gone, the room is what the whole file would
  // find.
  if (end.onCopy && OutOfSpace(m, destination, ledger, need)) {
    return Refusal({ErrorCode::NotEnoughSpace, true}, fs.FailureReason());
  }
  return Refusal(*end.failure, fs.FailureReason());
}

}  // namespace

bool LookAtSpace(Machine& m, const CopyDestination& destination, CopyLedger& ledger) {
  const DriveSpace space = DiskSpace(m.fs, destination.DriveLetter);
  ledger.SpaceKnown = space.Valid();
  ledger.FreeBytes = space.FreeBytes;
  ledger.ClusterBytes = space.BytesPerCluster;
  return ledger.SpaceKnown;
}

std::uint64_t FileSizeOf(FileService& fs, std::string_view path) {
  const FileHandle file = fs.Open(path, OpenMode::Read, 1);
  if (!Succeeds(fs, file != kNoFile)) return 0;
  std::uint64_t size = 0;
  if (!Succeeds(fs, fs.FileSize(file, size))) size = 0;
  Succeeds(fs, fs.Close(file));
  return size;
}

DosError DeleteFile(FileService& fs, std::string_view path) { return Outcome(fs, fs.Delete(path)); }

CopyOutcome CopyFile(Machine& m, DirNode& source, std::string_view name,
                     const CopyDestination& destination, CopyLedger& ledger,
                     const CopyProgress& progress) {
  FileService& fs = m.fs;
  std::string sourcePath;
  std::string destPath;
  // An illegal source: gone, or a path the engine will not act on. Nothing
  // on disk has changed.
  if (!CopyPaths(source, name, destination, sourcePath, destPath)) {
    return Refusal({ErrorCode::IllegalFile, false});
  }
  std::optional<CopySource> from = OpenCopySource(fs, sourcePath);
  if (!from) return Refusal({ErrorCode::IllegalFile, false}, fs.FailureReason());
  bool destCounted = false;
  CopyOutcome outcome = CopyFromSource(m, *from, destPath, destination, ledger, progress, destCounted);
  if (outcome.copied) {
    Counted(destCounted, destination, ledger,
            CopiedSource{sourcePath, from->attributes, from->stamp, from->size, &source});
  }
  return outcome;
}

std::optional<CopyOutcome> TakeCopyJob(Machine& m, DirNode& source, std::string_view name,
                                       const CopyDestination& destination, CopyLedger& ledger,
                                       std::unique_ptr<FileService::CopyJob> job) {
  // A job that did not copy, or a file that seems not to fit in the room
  // last seen (which only a look with nothing else under way may tell), is
  // copied the whole way.
  if (!job || !job->copied || !ledger.SpaceKnown) return std::nullopt;
  const std::int64_t need = Need(job->size);
  if (need > ledger.FreeBytes) return std::nullopt;
  const std::uint8_t sourceAttr = job->sourceAttributes;
  const FileStamp stamp = job->stamp;
  const std::uint64_t size = job->size;
  const bool destCounted = job->target.exists && (job->target.attributes & attr::Archive) != 0;
  FileService& fs = m.fs;
  switch (fs.FinishCopy(std::move(job), static_cast<std::uint8_t>(sourceAttr | attr::Archive))) {
    case FileService::CopyFinish::Again:
      return std::nullopt;
    case FileService::CopyFinish::Failed: {
      const CopyFailure failure = CopyFailureFor(CopyStep::PutInPlace, Outcome(fs, false));
      // Where the disk holds less than the file now, with the copies ahead
      // still on it, the file is made again alone once they are gone, and
      // that copy tells whether it fits.
      if (failure.message != ErrorCode::TimeNotKept && OutOfSpace(m, destination, ledger, need)) {
        return std::nullopt;
      }
      return Refusal(failure, fs.FailureReason());
    }
    case FileService::CopyFinish::Done:
      break;
  }
  Counted(destCounted, destination, ledger,
          CopiedSource{PathIn(source.Path, name), sourceAttr, stamp, size, &source});
  return Copied();
}

bool CopyPaths(const DirNode& source, std::string_view name, const CopyDestination& destination,
               std::string& sourcePath, std::string& destPath) {
  sourcePath = PathIn(source.Path, name);
  destPath =
      DestinationDirectoryWhole(destination) ? PathIn(destination.Directory, name) : std::string();
  return !sourcePath.empty() && !destPath.empty();
}

void SettleCopies(Machine& m, const FrameState& frame, CopyLedger& ledger) {
  FileService& fs = m.fs;
  if (const DosError failure = Outcome(fs, fs.SyncCopies()); failure != DosError::None) {
    const ErrorCode message = failure == DosError::DestinationGone ? ErrorCode::DestinationWentAway
                                                                   : ErrorCode::CopiesNotWritten;
    if (ledger.Faults != nullptr) {
      for (const CopiedSource& copied : ledger.Pending) {
        ShowEngineError(m, frame, ledger, copied.Entry, message, fs.FailureReason());
      }
    } else {
      ShowEngineError(m, frame, ledger, nullptr, message);
    }
    ledger.Pending.clear();
    return;
  }
  std::vector<const CopiedSource*> marking;
  std::vector<FileService::BackedUpSource> sources;
  for (const CopiedSource& copied : ledger.Pending) {
    if ((copied.Attributes & attr::Archive) == 0) {
      ledger.Stored.push_back(copied.Entry);
      continue;
    }
    marking.push_back(&copied);
    sources.push_back({copied.Path, static_cast<std::uint8_t>(copied.Attributes & ~attr::Archive),
                       copied.Stamp, copied.Size});
  }
  const std::vector<FileService::BackedUpMark> marks = fs.MarkAllBackedUp(sources);
  // Told in the batch's order, as if each had been marked in turn.
  bool told = false;  // one message for a drive that refuses them all
  for (std::size_t i = 0; i < marks.size(); ++i) {
    fs.Pend(marks[i]);
    const bool stored = told ? Succeeds(fs, marks[i].done)
                             : AttributesStored(m, frame, &ledger, marking[i]->Entry, marks[i].done);
    if (!stored) {
      // A run that keeps its failures keeps each one.
      told = ledger.Faults == nullptr;
      continue;
    }
    if (marks[i].marked) --marking[i]->Directory->ArchiveCount;
    ledger.Stored.push_back(marking[i]->Entry);
  }
  ledger.Pending.clear();
}

void SettleCopiesIfDue(Machine& m, const FrameState& frame, CopyLedger& ledger) {
  if (m.fs.SyncDue()) SettleCopies(m, frame, ledger);
}

bool EraseOneFile(Machine& m, const FrameState& frame, DirNode& source, std::string_view name) {
  const auto file = PathAndAttributes(m.fs, source, name);
  if (!file) return false;
  const auto& [path, attributes] = *file;
  if (attributes & attr::ReadOnly) {
    ShowBoxError(m, frame, ErrorCode::EraseReadOnly);
    return false;
  }
  const bool counted = (attributes & attr::Archive) != 0 && !IsLink(m.fs, path);
  if (DeleteFile(m.fs, path) != DosError::None) return false;
  if (counted) --source.ArchiveCount;
  return true;
}

bool ClearArchiveBit(Machine& m, const FrameState& frame, DirNode& source, std::string_view name) {
  FileService& fs = m.fs;
  const auto file = PathAndAttributes(fs, source, name);
  if (!file) return false;
  const auto& [path, attributes] = *file;
  // A link has no archive bit of its own to clear; its target's is cleared
  // where the target lies.
  if (IsLink(fs, path)) return true;
  if (!AttributesStored(m, frame, nullptr, nullptr,
                        fs.SetAttributes(path, attributes & ~attr::Archive)))
    return false;
  if (attributes & attr::Archive) --source.ArchiveCount;
  return true;
}

bool SetFileAttributes(FileService& fs, DirNode& source, std::string_view name,
                       const AttributeFlags& attributes) {
  const auto file = PathAndAttributes(fs, source, name);
  // The list's entry is a file: one that became a directory is left alone.
  if (!file || (file->attributes & attr::Directory) != 0) return false;
  const auto& [path, old] = *file;
  const std::uint8_t chosen = attributes.Bits();
  const bool wrote = Succeeds(fs, fs.SetAttributes(path, chosen));
  // A host may keep a bit it was told to drop (a dot name reads as hidden
  // whatever is stored), so the change counts as done only when the file
  // reads back as chosen, and the count follows what it reads back.
  std::uint8_t now = 0;
  if (!Succeeds(fs, fs.GetAttributes(path, now))) return false;
  const bool had = (old & attr::Archive) != 0;
  const bool has = (now & attr::Archive) != 0;
  if (has != had && !IsLink(fs, path)) source.ArchiveCount += has ? 1 : -1;
  constexpr std::uint8_t kChosenBits = attr::Archive | attr::System | attr::Hidden | attr::ReadOnly;
  return wrote && (now & kChosenBits) == chosen;
}

}  // namespace gp
