/*
 * Takes the directories in the order the walk found them: each gets its destination directory,
 * then its files go to the copy engine one by one. The engine reports through the shared ledger
 * and fault list, and Take turns these reports into counts, log lines and failures. A copy may be
 * settled several files after it was made, so entries and directory nodes stay in place until
 * Finish has settled the last ones. result_.End doubles as the signal to go on: once it is no
 * longer Finished, the loops end, but Finish still runs.
 */
#include "ops/whole_tree_run.h"

#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "dos/file_service.h"
#include "dos/quiet_calls.h"
#include "files/file_list.h"
#include "frame/errors.h"
#include "frame/frame_state.h"
#include "ops/backup_log.h"
#include "ops/copy_ahead.h"
#include "ops/copy_engine.h"
#include "tree/tree_types.h"
#include "ui/machine.h"

namespace gp {
namespace {

// The directories of a loaded tree by their paths.
std::unordered_map<std::string, DirNode*> NodesByPath(DirNode* root) {
  // Keys are the nodes' paths exactly as spelled, so a lookup must use the same text. A null root
  // gives an empty map, and each lookup then finds nothing.
  std::unordered_map<std::string, DirNode*> nodes;
  std::vector<DirNode*> stack;
  if (root != nullptr) stack.push_back(root);
  while (!stack.empty()) {
    DirNode* node = stack.back();
    stack.pop_back();
    nodes.emplace(node->Path, node);
    for (DirNode* child = node->FirstChild; child != nullptr; child = child->NextSibling)
      stack.push_back(child);
  }
  return nodes;
}

// The message without the blanks that centre it in the box.
std::string MessageText(ErrorCode message) {
  std::string_view text = ErrorText(message);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// A file of the run: its directory and its place there.
struct FileRef {
  // Both are indexes, into the tree's Directories and into that directory's Files.
  std::size_t directory = 0;
  std::size_t file = 0;
};

// Serves one run, as Run moves the result out. The job, its tree, the frame and the watcher are
// held by reference and must outlive it.
class WholeTreeBackup {
 public:
  WholeTreeBackup(Machine& m, const FrameState& frame, const WholeTreeJob& job,
                  WholeTreeWatcher& watcher)
      : m_(m),
        frame_(frame),
        job_(job),
        tree_(*job.Tree),
        watcher_(watcher),
        log_(job.Log),
        sources_(NodesByPath(job.SourceRoot)),
        destinations_(NodesByPath(job.DestinationRoot)) {
    // The ledger keeps the address of a member, so this object must stay where it was built.
    ledger_.Faults = &faults_;
    result_.Counts.Files = tree_.FileCount;
    result_.Counts.Bytes = tree_.Bytes;
    made_.emplace("", job.Destination);
  }

  WholeTreeResult Run() {
    log_.Add(LogStartLine(std::time(nullptr), job_.SourceShown, job_.DestinationShown));
    (void)log_.Flush();
    for (std::size_t i = 0; i < tree_.Directories.size() && result_.End == WholeTreeEnd::Finished; ++i)
      CopyDirectory(i);
    Finish();
    return std::move(result_);
  }

 private:
  void CopyDirectory(std::size_t index);
  void CopyFiles(std::size_t index, std::vector<FileEntry>& entries, DirNode& source,
                 const CopyDestination& destination);
  // The destination directory of a tree directory, made as needed.
  bool DestinationOf(const TreeDirectory& dir, std::string& dos, std::string& why);
  void Failed(std::string path, std::uint64_t size, std::string reason);
  void FailAll(std::size_t index, const std::string& reason);
  // What the engine has settled or refused since the last look.
  void Take();
  void Finish();

  Machine& m_;
  const FrameState& frame_;
  const WholeTreeJob& job_;
  const ChangedTree& tree_;
  WholeTreeWatcher& watcher_;
  BackupLog log_;
  std::unordered_map<std::string, DirNode*> sources_;
  std::unordered_map<std::string, DirNode*> destinations_;
  // Directories not in a loaded tree stand in for it, for as long as their
  // copies may wait to be settled.
  std::deque<DirNode> scratch_;
  // The entries of every directory begun, which the ledger names until the
  // end; and which file each one is.
  std::deque<std::vector<FileEntry>> entries_;
  // Keyed by address: an entry that moved would no longer be found, and its outcome would go
  // unreported.
  std::unordered_map<const FileEntry*, FileRef> refs_;
  // Destination directories made or found, by their relative host paths.
  std::map<std::string, std::string> made_;
  // Sized from tree_, which must therefore stay declared above it.
  std::vector<bool> copiedFrom_ = std::vector<bool>(tree_.Directories.size(), false);
  std::vector<CopyFault> faults_;
  CopyLedger ledger_;
  BatchStop stop_;
  WholeTreeResult result_;
};

// Walks down the host names, reusing what earlier directories made. For names a and b the keys are
// "a/" and "a/b/"; a later a/c finds "a/" and makes only c. A directory that cannot be made is not
// remembered, so the next one below it tries again.
bool WholeTreeBackup::DestinationOf(const TreeDirectory& dir, std::string& dos, std::string& why) {
  std::string key;
  std::string at = job_.Destination;
  for (const std::string& name : dir.HostNames) {
    key.append(name).push_back('/');
    if (auto found = made_.find(key); found != made_.end()) {
      at = found->second;
      continue;
    }
    std::string next;
    if (!quiet::MakeCopyDirectory(m_.fs, at, name, next)) {
      why = "Cannot create directory: " + m_.fs.FailureReason();
      return false;
    }
    at = made_.emplace(key, std::move(next)).first->second;
  }
  dos = at;
  return true;
}

// Leaves Done to the callers, because a failure may also be an unread directory, which is no file
// of the total. The log line comes first, since path and reason are moved away after it.
void WholeTreeBackup::Failed(std::string path, std::uint64_t size, std::string reason) {
  log_.Add(LogFailedLine(path, size, reason));
  ++result_.Counts.Failed;
  result_.Failures.push_back(WholeTreeFailure{std::move(path), size, std::move(reason)});
}

// The files count as done as well as failed, so that they do not turn up as skipped at the end.
void WholeTreeBackup::FailAll(std::size_t index, const std::string& reason) {
  const TreeDirectory& dir = tree_.Directories[index];
  for (const TreeFile& f : dir.Files) {
    Failed(RelativeHostPath(dir, f.HostName), f.Size, reason);
    ++result_.Counts.Done;
    result_.Counts.DoneBytes += f.Size;
  }
}

void WholeTreeBackup::CopyDirectory(std::size_t index) {
  const TreeDirectory& dir = tree_.Directories[index];
  if (dir.Unread) {
    // The empty file name leaves a path that ends in "/", which marks the failure as a
    // directory's.
    Failed(RelativeHostPath(dir, ""), 0, FaultText(ErrorCode::CannotReadDirectory, dir.Reason, ' '));
    (void)log_.Flush();
  }
  if (dir.Files.empty()) return;
  std::string dos;
  std::string why;
  if (!DestinationOf(dir, dos, why)) {
    FailAll(index, why);
    (void)log_.Flush();
    return;
  }
  // Held as it is now: copies that would land anywhere else do not count.
  (void)quiet::HoldCopyDestination(m_.fs, dos);
  // A destination outside the loaded tree is normal and goes on with a null node.
  auto node = destinations_.find(dos);
  const CopyDestination destination{job_.DestinationDrive, dos,
                                    node != destinations_.end() ? node->second : nullptr};
  DirNode* source = nullptr;
  if (auto found = sources_.find(dir.DosPath); found != sources_.end()) {
    source = found->second;
  } else {
    source = &scratch_.emplace_back();
    source->Path = dir.DosPath;
  }
  // Given its full size at once and never resized: refs_, the links between entries and the ledger
  // all hold addresses into it. The deque leaves earlier vectors in place as it grows.
  std::vector<FileEntry>& entries = entries_.emplace_back(dir.Files.size());
  for (std::size_t i = 0; i < dir.Files.size(); ++i) {
    FileEntry& e = entries[i];
    e.Name.Assign(dir.Files[i].DosName);
    e.Size = static_cast<std::int64_t>(dir.Files[i].Size);
    e.Tagged = true;
    if (i > 0) {
      e.Prev = &entries[i - 1];
      entries[i - 1].Next = &e;
    }
    refs_.emplace(&e, FileRef{index, i});
  }
  CopyFiles(index, entries, *source, destination);
}

void WholeTreeBackup::CopyFiles(std::size_t index, std::vector<FileEntry>& entries, DirNode& source,
                                const CopyDestination& destination) {
  const TreeDirectory& dir = tree_.Directories[index];
  // Copies made ahead and not taken when the directory is left are dropped.
  std::optional<CopyAhead> ahead;
  // Without several threads and several files there is nothing to gain ahead, and each file is
  // copied in its turn below.
  if (m_.fs.CopyThreads() > 1 && entries.size() > 1)
    ahead.emplace(m_, frame_, source, destination, stop_, ledger_, m_.fs.CopyThreads());
  // Counts the current file too: of three files, the calls see 3, 2 and 1.
  int left = static_cast<int>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i, --left) {
    // Asked before the file is counted, so this file and those after it end up as skipped.
    if (watcher_.Stop()) {
      result_.End = WholeTreeEnd::Stopped;
      return;
    }
    FileEntry& e = entries[i];
    const TreeFile& file = dir.Files[i];
    ledger_.Entry = &e;
    watcher_.Starting(RelativeHostPath(dir, file.HostName), file.Size, result_.Counts);
    // The counts passed here do not hold this file yet; its bytes so far come separately.
    const CopyProgress moved = [&](std::uint64_t copied, std::uint64_t) {
      watcher_.Moving(copied, result_.Counts);
    };
    const std::size_t faultsBefore = faults_.size();
    const bool copied =
        ahead ? ahead->Copy(e, left, moved)
              : CopyOneFile(m_, frame_, source, file.DosName, destination, stop_, ledger_, moved);
    // A file that stops a batch (no room for it, a name that cannot be
    // made) stops nothing here: later files may fare better.
    stop_.Raised = false;
    // A copy that failed without leaving a fault would vanish from the report, so it is given a
    // general one.
    if (!copied && faults_.size() == faultsBefore)
      faults_.push_back(CopyFault{&e, ErrorCode::CannotWriteCopy, {}});
    ++result_.Counts.Done;
    result_.Counts.DoneBytes += file.Size;
    // Settling comes before Take, so that whatever it stores or refuses is reported in this same
    // pass.
    SettleCopiesIfDue(m_, frame_, ledger_);
    Take();
    if (result_.End != WholeTreeEnd::Finished) return;
  }
}

// Empties both lists, so that no outcome is counted twice.
void WholeTreeBackup::Take() {
  const bool any = !faults_.empty() || !ledger_.Stored.empty();
  for (const CopyFault& fault : faults_) {
    // These two end the run even when the fault names no known file. The first reason is kept, as
    // later ones may only follow from it.
    if (fault.Message == ErrorCode::DestinationWentAway ||
        fault.Message == ErrorCode::CopiesNotWritten) {
      result_.End = WholeTreeEnd::Broken;
      if (result_.Why.empty()) result_.Why = FaultText(fault.Message, fault.Reason, ' ');
    }
    auto ref = refs_.find(fault.Entry);
    if (ref == refs_.end()) continue;
    const TreeDirectory& dir = tree_.Directories[ref->second.directory];
    const TreeFile& file = dir.Files[ref->second.file];
    Failed(RelativeHostPath(dir, file.HostName), file.Size,
           FaultText(fault.Message, fault.Reason, job_.DestinationDrive));
  }
  faults_.clear();
  for (FileEntry* e : ledger_.Stored) {
    auto ref = refs_.find(e);
    if (ref == refs_.end()) continue;
    const TreeDirectory& dir = tree_.Directories[ref->second.directory];
    const TreeFile& file = dir.Files[ref->second.file];
    log_.Add(LogCopiedLine(RelativeHostPath(dir, file.HostName), file.Size));
    ++result_.Counts.Copied;
    result_.Counts.CopiedBytes += file.Size;
    // A flag for each directory, not a count, so that a directory with many copies counts once.
    copiedFrom_[ref->second.directory] = true;
  }
  ledger_.Stored.clear();
  if (any) (void)log_.Flush();
}

void WholeTreeBackup::Finish() {
  // However the run ends, what it copied is synced before it counts.
  SettleCopies(m_, frame_, ledger_);
  Take();
  if (!quiet::FinishCommand(m_.fs)) {
    result_.End = WholeTreeEnd::Broken;
    if (result_.Why.empty())
      result_.Why = FaultText(ErrorCode::AttributesNotChanged, m_.fs.FailureReason(), ' ');
  }
  for (bool from : copiedFrom_) result_.Directories += from ? 1 : 0;
  // Stopped after 7 of 10 files, this gives 3. Unread directories raise Failed but not Done, so
  // they do not disturb it.
  result_.Skipped = result_.Counts.Files - result_.Counts.Done;
  const WholeTreeCounts& c = result_.Counts;
  log_.Add(SummaryLine(c.Copied, c.CopiedBytes, result_.Directories, c.Failed) + "\n");
  // A record that cannot be written breaks the run too, but does not replace the reason of an
  // earlier break.
  if (!log_.Flush() && result_.End != WholeTreeEnd::Broken) {
    result_.End = WholeTreeEnd::Broken;
    result_.Why = log_.Failure();
  }
}

}  // namespace

// A blank drive leaves the letter out, and an empty reason leaves the message alone.
std::string FaultText(ErrorCode message, std::string_view reason, char drive) {
  std::string text = MessageText(message);
  if (message == ErrorCode::NotEnoughSpace && drive != ' ') text += std::string(" ") + drive;
  // A host reason reads "<what> <path>: <error>": the error is what it adds.
  const std::size_t colon = reason.rfind(": ");
  // Cuts at the last ": ", so a path that itself contains one is dropped whole. A reason without
  // it is kept as it is.
  if (colon != std::string_view::npos) reason.remove_prefix(colon + 2);
  if (!reason.empty()) text.append(": ").append(reason);
  return text;
}

WholeTreeResult BackUpWholeTree(Machine& m, const FrameState& frame, const WholeTreeJob& job,
                                WholeTreeWatcher& watcher) {
  WholeTreeBackup run(m, frame, job, watcher);
  return run.Run();
}

}  // namespace gp
