#pragma once
// The back-up of a whole tree: every changed file of it copied into a
// destination directory under its path relative to the tree's root, the
// directories on the way made under their host names. Each copy is the
// copy engine's, with a batch's promise: a complete copy put in place by
// rename or link, older back-ups whole until replaced, names that differ
// only in case kept apart, times, modes and holes kept, and the copies
// synced before any source is marked backed up. Each destination
// directory is held from its first copy on.
//
// No failure waits for a key: each is kept with its reason, the run goes
// on with the next file, and the end tells them all. Only a failure that
// no later file would escape (the copies cannot be written out, the
// destination went away) ends the run early.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/errors.h"
#include "ops/whole_tree_walk.h"

namespace gp {

class AppendFile;
struct DirNode;
struct FrameState;
struct Machine;

struct WholeTreeCounts {
  std::uint64_t Files = 0;  // to copy, and their bytes
  std::uint64_t Bytes = 0;
  std::uint64_t Done = 0;  // taken, copied or failed, and their bytes
  std::uint64_t DoneBytes = 0;
  std::uint64_t Copied = 0;  // on the medium with their sources marked
  std::uint64_t CopiedBytes = 0;
  std::uint64_t Failed = 0;
};

struct WholeTreeFailure {
  std::string Path;  // relative, in host names; a directory's ends in "/"
  std::uint64_t Size = 0;
  std::string Reason;
};

enum class WholeTreeEnd {
  Finished,  // every file taken
  Stopped,   // asked to stop (ESC, a signal) between two files
  Broken,    // a failure that stops the run (Why)
};

struct WholeTreeResult {
  WholeTreeCounts Counts;
  std::uint64_t Skipped = 0;      // not reached
  std::uint64_t Directories = 0;  // copied from
  std::vector<WholeTreeFailure> Failures;
  WholeTreeEnd End = WholeTreeEnd::Finished;
  std::string Why;
};

// Follows the run; called on the run's thread.
class WholeTreeWatcher {
 public:
  virtual ~WholeTreeWatcher() = default;
  // Before each file's copy.
  virtual void Starting(std::string_view path, std::uint64_t size, const WholeTreeCounts& counts) = 0;
  // While a large file is copied: its bytes so far.
  virtual void Moving(std::uint64_t fileBytes, const WholeTreeCounts& counts) = 0;
  // Asked between two files: true stops the run there.
  virtual bool Stop() = 0;
};

struct WholeTreeJob {
  const ChangedTree* Tree = nullptr;
  char DestinationDrive = ' ';
  std::string Destination;  // a directory path ending in a backslash
  // The loaded trees whose counts follow the copies; either may be none.
  DirNode* SourceRoot = nullptr;
  DirNode* DestinationRoot = nullptr;
  // The record, and how it names the two ends; none: no record.
  AppendFile* Log = nullptr;
  std::string SourceShown;
  std::string DestinationShown;
};

// Runs the back-up. The service's write-back of the command is done too
// (its failure breaks the run).
WholeTreeResult BackUpWholeTree(Machine& m, const FrameState& frame, const WholeTreeJob& job,
                                WholeTreeWatcher& watcher);

// The words for one failure of the copy engine: its message, and the
// host's reason where it adds one. drive: the destination's letter.
std::string FaultText(ErrorCode message, std::string_view reason, char drive);

}  // namespace gp
