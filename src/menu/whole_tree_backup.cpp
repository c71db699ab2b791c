#include "menu/whole_tree_backup.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "dos/file_service.h"
#include "dos/quiet_calls.h"
#include "frame/errors.h"
#include "menu/whole_tree_screens.h"
#include "ops/backup_log.h"
#include "ops/copy_engine.h"
#include "ops/destination_browser.h"
#include "ops/other_drive_destination.h"
#include "ops/whole_tree_figures.h"
#include "ops/whole_tree_run.h"
#include "ops/whole_tree_walk.h"
#include "term/screen.h"
#include "tree/drives.h"
#include "tree/tree_state.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {
namespace {

// The run on the screen: its figures redrawn at most ten times a second,
// the keyboard polled between files.
class ScreenWatcher : public WholeTreeWatcher {
 public:
  ScreenWatcher(Machine& m, const FrameState& frame)
      : m_(m), frame_(frame), keyboard_(m), start_(std::chrono::steady_clock::now()) {}

  void Starting(std::string_view path, std::uint64_t, const WholeTreeCounts& counts) override {
    path_.assign(path);
    Draw(counts, 0, false);
  }
  void Moving(std::uint64_t fileBytes, const WholeTreeCounts& counts) override {
    Draw(counts, fileBytes, false);
    // A large file is told on the screen while it is copied.
    m_.con.FlushIfDue();
  }
  bool Stop() override {
    // An ESC seen once stops the run, whatever later polls find.
    if (keyboard_.PollEscape() == static_cast<char>(key::Esc)) escaped_ = true;
    return escaped_;
  }
  void Last(const WholeTreeCounts& counts) { Draw(counts, 0, true); }

 private:
  void Draw(const WholeTreeCounts& counts, std::uint64_t fileBytes, bool now) {
    const auto at = std::chrono::steady_clock::now();
    if (!now && drawn_ && at - drawnAt_ < kWholeTreeDrawEvery) return;
    drawn_ = true;
    drawnAt_ = at;
    ShowWholeTreeProgress(PenOf(m_, frame_), path_, counts, fileBytes, at - start_);
  }

  Machine& m_;
  const FrameState& frame_;
  KeyboardText keyboard_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawnAt_{};
  bool drawn_ = false;
  bool escaped_ = false;
  std::string path_;
};

void Refuse(Machine& m, const FrameState& frame, ErrorCode message) {
  const Pen pen = PenOf(m, frame);
  DrawMessageBox(pen);
  ShowError(m, frame, message);
  ClearMessageBox(pen);
}

// The destination as a copy asks it; none where the user gave up or the
// drive was refused (told already).
std::optional<CopyDestination> AskDestination(Machine& m, FrameState& frame, TreeState& tree) {
  const std::optional<char> letter = AskDriveLetter(m, frame, prompt::CopyDrive, false);
  if (!letter) return std::nullopt;
  if (*letter != frame.CurrentDrive) return OtherDriveDestination(tree, *letter);
  CopyDestination chosen{*letter, {}, nullptr};
  if (BrowseDestination(m, frame, tree, chosen)) return std::nullopt;
  return chosen;
}

bool InsideTree(FileService& fs, const DirNode& root, const CopyDestination& destination) {
  bool inside = false;
  // A destination that cannot be looked at fails its copies, each told.
  (void)quiet::Encloses(fs, root.Path, destination.Directory, inside);
  return inside;
}

// Waits for RETURN (true) or ESC.
bool Reviewed(Machine& m) {
  for (;;) {
    const PcKey k = ReadKeyCode(m);
    if (k.code == key::Esc) return false;
    if (k.code == key::Return) return true;
  }
}

DirNode* DestinationTree(TreeState& tree, char letter) {
  for (TreeSlot& slot : tree.Slots)
    if (slot.DriveLetter == letter && slot.Root != nullptr) return slot.Root;
  return nullptr;
}

// A directory as the record names it: on the host, as the command line
// names its two ends, where the service can tell.
std::string Shown(FileService& fs, const std::string& dosPath) {
  std::string host = fs.HostPathOf(dosPath);
  return host.empty() ? dosPath : host;
}

void Run(Machine& m, FrameState& frame, TreeState& tree, DirNode& root,
         const CopyDestination& destination, const ChangedTree& changed) {
  FileService& fs = m.fs;
  // Without its record the run still copies; the files tell why.
  std::unique_ptr<AppendFile> log = quiet::OpenAppendFile(fs, destination.Directory, kBackupLogName);
  ShowWholeTreeStandby(PenOf(m, frame));
  m.con.Flush();
  WholeTreeJob job;
  job.Tree = &changed;
  job.DestinationDrive = destination.DriveLetter;
  job.Destination = destination.Directory;
  job.SourceRoot = &root;
  job.DestinationRoot = DestinationTree(tree, destination.DriveLetter);
  job.Log = log.get();
  job.SourceShown = Shown(fs, root.Path);
  job.DestinationShown = Shown(fs, destination.Directory);
  ScreenWatcher watcher(m, frame);
  const WholeTreeResult result = BackUpWholeTree(m, frame, job, watcher);
  watcher.Last(result.Counts);
  ShowWholeTreeSummary(PenOf(m, frame), result);
  (void)ReadKeyCode(m);
}

}  // namespace

void BackUpWholeTreeItem(Machine& m, FrameState& frame, TreeState& tree, DirNode& root) {
  const std::optional<CopyDestination> destination = AskDestination(m, frame, tree);
  if (!destination) return;
  if (InsideTree(m.fs, root, *destination)) {
    Refuse(m, frame, ErrorCode::DestinationInsideTree);
    return;
  }
  const ChangedTree changed = FindChangedFiles(m.fs, root.Path);
  ShowWholeTreeReview(PenOf(m, frame), root.Path, destination->Directory, changed);
  if (Reviewed(m)) Run(m, frame, tree, root, *destination, changed);
}

}  // namespace gp
