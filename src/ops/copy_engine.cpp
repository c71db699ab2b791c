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

bool SameStamp(const FileStamp& a, const FileStamp& b) {
  return a.dos == b.dos && a.hostSec == b.hostSec && a.hostNsec == b.hostNsec &&
         a.changeSec == b.changeSec && a.changeNsec == b.changeNsec;
}

// The state of one copy from the opening of the source on. The first
// failure is noted, never acted on at once: the files are always closed,
// and a copy with any failure is thrown away as a whole.
class CopyRun {
 public:
  explicit CopyRun(FileService& fs) : fs_(fs) {}

  // Notes the outcome of a call made at `step`, on the source (Track) or
  // on the copy (TrackCopy); true when it succeeded.
  bool Track(bool succeeded, CopyStep step) { return Noted(succeeded, step, false); }
  bool TrackCopy(bool succeeded, CopyStep step) { return Noted(succeeded, step, true); }
  void Fail(CopyFailure failure, bool onCopy = false) {
    if (failure_) return;
    failure_ = failure;
    onCopy_ = onCopy;
  }

  bool good() const { return !failure_; }
  CopyFailure failure() const { return failure_.value_or(CopyFailure{}); }
  // The first failure was the copy's on its way to the disk: writing it,
  // cutting it, putting it in place. (A copy whose time the drive did not
  // keep is whole, and in place.)
  bool failedOnCopy() const {
    return failure_ && onCopy_ && failure_->message != ErrorCode::TimeNotKept;
  }

 private:
  bool Noted(bool succeeded, CopyStep step, bool onCopy) {
    const DosError failure = Outcome(fs_, succeeded);
    if (failure == DosError::None) return true;
    Fail(CopyFailureFor(step, failure), onCopy);
    return false;
  }

  FileService& fs_;
  std::optional<CopyFailure> failure_;
  bool onCopy_ = false;
};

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

// Moves the bytes in blocks of 75 units. A block that is not full goes out
// with one unit more, so the trailing part of the last unit is written along
// with the stale bytes behind it; the cut to the exact size removes those.
// The loop ends after any short read or write. Gives the whole units read.
//
// A file that fills the destination to the last byte leaves no room for the
// stale unit behind it: a write that comes up short only there has put out
// every byte of the file and does not spoil the copy.
std::uint64_t CopyBlocks(FileService& fs, CopyRun& run, FileHandle from, FileHandle to,
                         std::uint64_t size, std::uint8_t* buffer, const CopyProgress& progress) {
  std::uint64_t unitsRead = 0;
  std::uint64_t unitsWritten = 0;
  std::uint32_t units = 0;
  std::uint32_t written = 0;
  do {
    units = 0;
    if (!run.Track(fs.BlockRead(from, buffer, kCopyBlockUnits, units), CopyStep::Move)) break;
    unitsRead += units;
    const std::uint32_t toWrite = units == kCopyBlockUnits ? kCopyBlockUnits : units + 1;
    written = 0;
    const bool wrote = fs.BlockWrite(to, buffer, toWrite, written);
    const DosError failure = Outcome(fs, wrote);
    unitsWritten += written;
    if (failure != DosError::None || written != toWrite) {
      const bool diskFull = failure == DosError::None || failure == DosError::DiskFull;
      if (!diskFull) {
        run.Fail(CopyFailureFor(CopyStep::Move, failure), true);
      } else if (unitsWritten * kCopyUnitSize < size) {
        run.Fail(CopyFailureFor(CopyStep::Move, DosError::DiskFull), true);
      }
      break;
    }
    if (progress) progress(std::min<std::uint64_t>(unitsWritten * kCopyUnitSize, size), size);
  } while (units != 0 && written == units);
  return unitsRead;
}

// The exact size of an open file, counted in bytes; the handle is back at
// its copy unit size afterwards, or the call fails.
bool SizeOfOpen(FileService& fs, FileHandle file, std::uint64_t& size) {
  if (!Succeeds(fs, fs.SetUnitSize(file, 1))) return false;
  const bool sized = Succeeds(fs, fs.FileSize(file, size));
  return Succeeds(fs, fs.SetUnitSize(file, kCopyUnitSize)) && sized;
}

// A copy in place that carries the archive bit: the destination's count
// follows, the room it takes is counted off, and its source counts as
// backed up once the copy is on the medium.
void Counted(bool destCounted, const CopyDestination& destination, CopyLedger& ledger,
             CopiedSource copied) {
  if (!destCounted && destination.Node != nullptr) ++destination.Node->ArchiveCount;
  // The room the copy takes, in whole clusters; a copy that replaced an
  // older back-up gave some back, which the next look finds.
  const auto need = static_cast<std::int64_t>(std::min<std::uint64_t>(
      copied.Size, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
  if (ledger.FreeBytes > 0) {
    const std::int64_t cluster = std::max<std::int64_t>(ledger.ClusterBytes, 1);
    const std::int64_t taken = (need / cluster + (need % cluster != 0 ? 1 : 0)) * cluster;
    ledger.FreeBytes = std::max<std::int64_t>(ledger.FreeBytes - taken, 0);
  }
  copied.Entry = ledger.Entry;
  ledger.Pending.push_back(std::move(copied));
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

bool CopyOneFile(Machine& m, const FrameState& frame, DirNode& source, std::string_view name,
                 const CopyDestination& destination, BatchStop& stop, CopyLedger& ledger,
                 const CopyProgress& progress) {
  FileService& fs = m.fs;
  const std::string sourcePath = PathIn(source.Path, name);
  const std::string destPath =
      DestinationDirectoryWhole(destination) ? PathIn(destination.Directory, name) : std::string();

  // An illegal source: gone, or a path the engine will not act on. Nothing
  // on disk has changed.
  auto illegal = [&] {
    ShowEngineError(m, frame, ledger, ledger.Entry, ErrorCode::IllegalFile,
                    sourcePath.empty() || destPath.empty() ? std::string_view{} : fs.FailureReason());
    return false;
  };
  if (sourcePath.empty() || destPath.empty()) return illegal();

  // Reading needs no write permission on a host, so a read-only source is
  // read as it is: its attributes are not touched until it is marked backed
  // up, and no failure can leave them changed. The source is reached by
  // its name once; every later step goes through its handle. One that does
  // not open is looked at by name to tell a missing file from one that
  // cannot be read.
  std::uint8_t sourceAttr = 0;
  FileHandle from = fs.Open(sourcePath, OpenMode::Read, kCopyUnitSize);
  DosError openFailure = Outcome(fs, from != kNoFile);
  bool opened = openFailure == DosError::None;
  if (opened && !Succeeds(fs, fs.GetOpenAttributes(from, sourceAttr))) {
    Succeeds(fs, fs.Close(from));
    return illegal();
  }
  if (!opened && !Succeeds(fs, fs.GetAttributes(sourcePath, sourceAttr))) return illegal();
  // A refusal from here on closes the source while it is open.
  auto refuse = [&](CopyFailure failure, bool withReason = true) {
    // The reason is taken before the close, whose own could replace it.
    const std::string reason = withReason ? fs.FailureReason() : std::string();
    if (opened) Succeeds(fs, fs.Close(from));
    ShowEngineError(m, frame, ledger, ledger.Entry, failure.message, reason);
    if (failure.stopsBatch) stop.Raised = true;
    return false;
  };

  // The size comes from the source's own handle; only a source that does
  // not open is sized by FileSizeOf, and the space check is still told
  // before the failure to open, as for a source sized before its opening.
  // Signed comparison: an invalid drive has -1 free bytes, so every file,
  // even an empty one, is refused there.
  std::uint64_t size = 0;
  if (opened && !SizeOfOpen(fs, from, size)) {
    Succeeds(fs, fs.Close(from));
    opened = false;
    openFailure = DosError::GeneralFailure;
  }
  if (!opened) size = FileSizeOf(m.fs, sourcePath);
  fs.RemoveLeftCopies(destination.Directory);
  const auto need = static_cast<std::int64_t>(std::min<std::uint64_t>(
      size, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
  if (!ledger.SpaceKnown || need > ledger.FreeBytes) LookAtSpace(m, destination, ledger);
  if (need > ledger.FreeBytes) return refuse({ErrorCode::NotEnoughSpace, true}, false);
  if (!opened) return refuse(CopyFailureFor(CopyStep::OpenSource, openFailure));
  FileStamp stamp;
  if (const DosError failure = Outcome(fs, fs.GetFileTime(from, stamp)); failure != DosError::None) {
    return refuse(CopyFailureFor(CopyStep::OpenSource, failure));
  }

  // The old back-up is the destination of exactly the source's host name: a
  // read-only one is left alone (the batch goes on); one with the archive
  // bit is already in the destination's count.
  FileService::CopyTarget target;
  const FileHandle to = fs.CreateCopy(destPath, from, kCopyUnitSize, target);
  if (const DosError failure = Outcome(fs, to != kNoFile); failure != DosError::None) {
    if (target.exists && (target.attributes & attr::ReadOnly) != 0) {
      return refuse({ErrorCode::OverwriteReadOnly, false}, false);
    }
    return refuse(CopyFailureFor(CopyStep::Create, failure));
  }
  const bool destCounted = target.exists && (target.attributes & attr::Archive) != 0;

  CopyRun run(fs);
  {
    // A large file goes by the kernel, where the host can copy between
    // the two; elsewhere, and for small files, by blocks.
    bool cameShort = false;
    bool byKernel = false;
    if (size >= kKernelCopySize) {
      std::uint64_t done = 0;
      byKernel = true;
      while (done < size && !cameShort) {
        const std::uint64_t want = std::min(FileService::kKernelPiece, size - done);
        std::uint64_t copied = 0;
        const DosError failure = Outcome(fs, fs.CopyRange(from, to, done, want, copied));
        if (failure == DosError::NotSupported) {
          // The blocks start over from the first byte, in both files.
          byKernel = false;
          if (done != 0) run.TrackCopy(fs.Seek(to, 0), CopyStep::Move);
          break;
        }
        if (failure != DosError::None) {
          run.Fail(CopyFailureFor(CopyStep::Move, failure), true);
          break;
        }
        done += copied;
        cameShort = copied != want;
        if (progress) progress(done, size);
      }
    }
    if (!byKernel && run.good()) {
      // Zeroed once, so the stale bytes of the last unit are never
      // leftovers of other memory, even for the moment they are on disk.
      const auto buffer = std::make_unique<std::uint8_t[]>(kCopyBufferSize);
      cameShort = CopyBlocks(fs, run, from, to, size, buffer.get(), progress) != size / kCopyUnitSize;
    }

    // A read that came up short, or a source that changed under the copy,
    // gives a copy that is not the file being marked as backed up.
    if (run.good()) {
      std::uint64_t sizeNow = 0;
      FileStamp stampNow;
      if (run.Track(fs.SetUnitSize(from, 1), CopyStep::Move) &&
          run.Track(fs.FileSize(from, sizeNow), CopyStep::Move) &&
          run.Track(fs.GetFileTime(from, stampNow), CopyStep::Move) &&
          (cameShort || sizeNow != size || !SameStamp(stamp, stampNow))) {
        run.Fail(kSourceChangedFailure);
      }
    }
  }
  if (run.good() && run.TrackCopy(fs.SetUnitSize(to, 1), CopyStep::Move) &&
      run.TrackCopy(fs.Seek(to, size), CopyStep::Move)) {
    run.TrackCopy(fs.Truncate(to), CopyStep::Move);
  }
  if (run.good()) run.TrackCopy(fs.SetFileTime(to, stamp), CopyStep::PutInPlace);
  Succeeds(fs, fs.Close(from));
  opened = false;
  if (run.good()) {
    run.TrackCopy(fs.CommitCopy(to, static_cast<std::uint8_t>(sourceAttr | attr::Archive)),
                  CopyStep::PutInPlace);
  } else {
    // Closed uncommitted, the copy is thrown away; the old back-up stays.
    Succeeds(fs, fs.Close(to));
  }
  if (!run.good()) {
    // Asked once the copy is gone, the room is what the whole file would
    // find.
    if (run.failedOnCopy() && OutOfSpace(m, destination, ledger, need)) {
      return refuse({ErrorCode::NotEnoughSpace, true});
    }
    return refuse(run.failure());
  }
  Counted(destCounted, destination, ledger, CopiedSource{sourcePath, sourceAttr, stamp, size, &source});
  return true;
}

CopyJobOutcome TakeCopyJob(Machine& m, const FrameState& frame, DirNode& source, std::string_view name,
                           const CopyDestination& destination, BatchStop& stop, CopyLedger& ledger,
                           std::unique_ptr<FileService::CopyJob> job) {
  // A job that did not copy, or a file that seems not to fit in the room
  // last seen (which only a look with nothing else under way may tell), is
  // copied the whole way.
  if (!job || !job->copied || !ledger.SpaceKnown) return CopyJobOutcome::Again;
  const auto need = static_cast<std::int64_t>(std::min<std::uint64_t>(
      job->size, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
  if (need > ledger.FreeBytes) return CopyJobOutcome::Again;
  const std::uint8_t sourceAttr = job->sourceAttributes;
  const FileStamp stamp = job->stamp;
  const std::uint64_t size = job->size;
  const bool destCounted = job->target.exists && (job->target.attributes & attr::Archive) != 0;
  FileService& fs = m.fs;
  switch (fs.FinishCopy(std::move(job), static_cast<std::uint8_t>(sourceAttr | attr::Archive))) {
    case FileService::CopyFinish::Again:
      return CopyJobOutcome::Again;
    case FileService::CopyFinish::Failed: {
      const CopyFailure failure = CopyFailureFor(CopyStep::PutInPlace, Outcome(fs, false));
      // Where the disk holds less than the file now, with the copies ahead
      // still on it, the file is made again alone once they are gone, and
      // that copy tells whether it fits.
      if (failure.message != ErrorCode::TimeNotKept && OutOfSpace(m, destination, ledger, need)) {
        return CopyJobOutcome::Again;
      }
      ShowEngineError(m, frame, ledger, ledger.Entry, failure.message, fs.FailureReason());
      if (failure.stopsBatch) stop.Raised = true;
      return CopyJobOutcome::Failed;
    }
    case FileService::CopyFinish::Done:
      break;
  }
  Counted(destCounted, destination, ledger,
          CopiedSource{PathIn(source.Path, name), sourceAttr, stamp, size, &source});
  return CopyJobOutcome::Copied;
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
