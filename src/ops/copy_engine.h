#pragma once
// The per-file work of the batches: the back-up copy, erase, clearing the
// archive bit and setting new attributes. Every operation keeps the archive
// counts of the loaded trees in step with the disk: a DirNode's ArchiveCount
// moves by one exactly when an archive bit of one of its entries changed on
// disk. A symbolic link is no such entry: the bit it shows is its target's,
// counted in the target's own directory.
//
// A copy draws nothing: it gives back what came of it (CopyOutcome), which
// the batch tells (TellCopy). The other operations show their errors
// themselves (message box, beep, wait for a key) and reach the caller only
// through the result. No operation asks a question; none keeps state
// between calls.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_types.h"
#include "dos/file_service.h"
#include "frame/errors.h"
#include "ops/copy_outcome.h"

namespace gp {

struct FrameState;
struct Machine;
struct DirNode;
struct FileEntry;

// Told how far the copy of one file has got: the bytes in the copy so far
// and the file's size. Called on the copying thread after every block or
// piece, so it must be cheap; it may draw, and it may look at the disk.
using CopyProgress = std::function<void(std::uint64_t copied, std::uint64_t size)>;

// Where the copies of one batch go; the batch holds its own copy.
struct CopyDestination {
  char DriveLetter = ' ';  // upper case, the letter typed at the copy prompt
  std::string Directory;   // ending in a backslash, of any length
  // The directory's node in a loaded tree, whose ArchiveCount follows the
  // copies; none when that drive's tree is not loaded.
  DirNode* Node = nullptr;
};

// Owned by the running batch and cleared when it starts. The engine raises
// it when going on with further files is pointless (the destination is full,
// a destination cannot be created, a copy went wrong part way); it never
// lowers it.
struct BatchStop {
  bool Raised = false;
};

// A source whose copy is in place but not yet known to be on the medium.
// It counts as backed up (its archive bit cleared, its directory's count
// lowered) only once SettleCopies has synced the copies, so that a crash or
// a stick pulled out too early leaves it reading as changed, never lost.
struct CopiedSource {
  std::string Path;
  std::uint8_t Attributes = 0;  // as read before the copy
  FileStamp Stamp;              // the time that was copied
  std::uint64_t Size = 0;       // the bytes that were copied
  DirNode* Directory = nullptr;
  FileEntry* Entry = nullptr;  // the batch's entry of the source, if any
};

// A failure of one file, kept for the run to tell at its end rather than
// shown at once: the ledger's entry of the file, the message and the host's
// words for what failed (empty where the message says it all).
struct CopyFault {
  FileEntry* Entry = nullptr;
  ErrorCode Message = ErrorCode::None;
  std::string Reason;
};

// The copies of one batch still waiting for SettleCopies, and the room
// left on the destination: asked once, counted down by each copy, and
// asked again when a file seems not to fit and after a copy that failed on
// its way to the disk (a full disk is still told by the write that meets
// it).
struct CopyLedger {
  std::vector<CopiedSource> Pending;
  // The batch's entry whose file is being copied, given to its source in
  // Pending; and the entries whose sources SettleCopies found stored as
  // backed up (their new attributes written, or none to write), which the
  // batch then shows as done.
  FileEntry* Entry = nullptr;
  std::vector<FileEntry*> Stored;
  // Where given, every failure goes here and none is shown: a run that
  // waits for no one's key (a whole tree, the command line) tells them all
  // at its end. A failed sync gives one for each entry it leaves changed.
  std::vector<CopyFault>* Faults = nullptr;
  bool SpaceKnown = false;
  std::int64_t FreeBytes = 0;
  std::int64_t ClusterBytes = 0;
};

// Asks the destination's room afresh into the ledger; false where the
// drive does not tell it (SpaceKnown stays false, FreeBytes -1), so that
// the next copy asks again.
bool LookAtSpace(Machine& m, const CopyDestination& destination, CopyLedger& ledger);

// Copies `name` from the source directory to the destination: the exact
// bytes, the source's time stamp at full host precision, its host name, its
// permission bits and its attributes plus the archive bit. The copy is
// written under a temporary name and replaces an older back-up only when it
// is complete. Copied only when the copy is good; the source then waits in
// the ledger to be marked backed up. On every failure the source keeps its
// attributes and its count, an older back-up is left as it was, and no
// partial copy is left behind. `progress`, when given, follows the copy.
// Nothing is shown.
[[nodiscard]] CopyOutcome CopyFile(Machine& m, DirNode& source, std::string_view name,
                                   const CopyDestination& destination, CopyLedger& ledger,
                                   const CopyProgress& progress = {});
// CopyFile, told (TellCopy): true only when the copy is good.
[[nodiscard]] bool CopyOneFile(Machine& m, const FrameState& frame, DirNode& source,
                               std::string_view name, const CopyDestination& destination,
                               BatchStop& stop, CopyLedger& ledger, const CopyProgress& progress = {});

// What came of a copy made on another thread (FileService::PrepareCopy),
// taken in the batch's order, as CopyFile's; none where nothing was done
// (nor left on the disk) and the file is to be copied by CopyFile, alone:
// also where its copy failed on a disk that no longer holds it.
[[nodiscard]] std::optional<CopyOutcome> TakeCopyJob(Machine& m, DirNode& source, std::string_view name,
                                                     const CopyDestination& destination,
                                                     CopyLedger& ledger,
                                                     std::unique_ptr<FileService::CopyJob> job);
// The source and destination paths CopyFile acts on; false where it
// would refuse them as illegal.
bool CopyPaths(const DirNode& source, std::string_view name, const CopyDestination& destination,
               std::string& sourcePath, std::string& destPath);

// Syncs the copies made since the last settling, then clears the archive bit
// of each source that is still as it was copied (a copy through a link
// leaves the link's target alone). A failed sync is shown, and its sources
// stay changed; so is the first source that cannot be marked, with the
// reason. The entries of the sources whose attributes were stored go to
// ledger.Stored.
void SettleCopies(Machine& m, const FrameState& frame, CopyLedger& ledger);
// The same, once the copies waiting are a few seconds old or a few hundred
// megabytes large; a long batch calls it after every file.
void SettleCopiesIfDue(Machine& m, const FrameState& frame, CopyLedger& ledger);

// Deletes `name`; true when the file is gone. A read-only file is refused
// with a message; any other failure is silent.
[[nodiscard]] bool EraseOneFile(Machine& m, const FrameState& frame, DirNode& source,
                                std::string_view name);

// Clears the archive bit and keeps read-only, hidden and system. True when
// the attributes were written; a failure is shown by what kept them from it
// (a write-protected disk, a protected file, a full disk). A symbolic link
// has no bit of its own to clear: it is left as it is, its target too, and
// true.
[[nodiscard]] bool ClearArchiveBit(Machine& m, const FrameState& frame, DirNode& source,
                                   std::string_view name);

// Gives the file exactly the chosen attributes. True only when the file reads
// back with exactly them; the count follows the archive bit read back. An
// entry that is now a directory is refused. Failures are not shown: the
// caller tells them once for the whole batch.
[[nodiscard]] bool SetFileAttributes(FileService& fs, DirNode& source, std::string_view name,
                                     const AttributeFlags& attributes);

// Size in bytes; 0 when the file cannot be opened (nothing is shown and no
// failure is left pending).
std::uint64_t FileSizeOf(FileService& fs, std::string_view path);

// The delete call: None when the file was deleted, else the DOS error.
[[nodiscard]] DosError DeleteFile(FileService& fs, std::string_view path);

}  // namespace gp
