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
  explicit ScreenWatcher(DirectoryParts p)
      : p_(p), keyboard_(p.m), start_(std::chrono::steady_clock::now()) {}

  void Starting(std::string_view path, std::uint64_t, const WholeTreeCounts& counts) override {
    path_.assign(path);
    Draw(counts, 0, false);
  }
  void Moving(std::uint64_t fileBytes, const WholeTreeCounts& counts) override {
    Draw(counts, fileBytes, false);
    // A large file is told on the screen while it is copied.
    p_.m.con.FlushIfDue();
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
    ShowWholeTreeProgress(p_.pen(), path_, counts, fileBytes, at - start_);
  }

  DirectoryParts p_;
  KeyboardText keyboard_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawnAt_{};
  bool drawn_ = false;
  bool escaped_ = false;
  std::string path_;
};

void Refuse(DirectoryParts p, ErrorCode message) {
  DrawMessageBox(p.pen());
  ShowError(p.m, p.frame, message);
  ClearMessageBox(p.pen());
}

// The destination as a copy asks it; none where the user gave up or the
// drive was refused (told already).
std::optional<CopyDestination> AskDestination(DirectoryParts p) {
  const std::optional<char> letter = AskDriveLetter(p.m, p.frame, prompt::CopyDrive, false);
  if (!letter) return std::nullopt;
  if (*letter != p.frame.CurrentDrive) return OtherDriveDestination(p.tree, *letter);
  CopyDestination chosen{*letter, {}, nullptr};
  if (BrowseDestination(p.m, p.frame, p.tree, chosen)) return std::nullopt;
  return chosen;
}

bool InsideTree(FileService& fs, const DirNode& root, const CopyDestination& destination) {
  bool inside = false;
  // A destination that cannot be looked at fails its copies, each told.
  (void)quiet::Encloses(fs, root.Path, destination.Directory, inside);
  return inside;
}

// Waits for RETURN (true) or ESC.
bool Reviewed(DirectoryParts p) {
  for (;;) {
    const PcKey k = ReadKeyCode(p.m);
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

void Run(DirectoryParts p, DirNode& root, const CopyDestination& destination,
         const ChangedTree& changed) {
  FileService& fs = p.m.fs;
  // Without its record the run still copies; the files tell why.
  std::unique_ptr<AppendFile> log = quiet::OpenAppendFile(fs, destination.Directory, kBackupLogName);
  ShowWholeTreeStandby(p.pen());
  p.m.con.Flush();
  WholeTreeJob job;
  job.Tree = &changed;
  job.DestinationDrive = destination.DriveLetter;
  job.Destination = destination.Directory;
  job.SourceRoot = &root;
  job.DestinationRoot = DestinationTree(p.tree, destination.DriveLetter);
  job.Log = log.get();
  job.SourceShown = Shown(fs, root.Path);
  job.DestinationShown = Shown(fs, destination.Directory);
  ScreenWatcher watcher(p);
  const WholeTreeResult result = BackUpWholeTree(p.m, p.frame, job, watcher);
  watcher.Last(result.Counts);
  ShowWholeTreeSummary(p.pen(), result);
  (void)ReadKeyCode(p.m);
}

}  // namespace

void BackUpWholeTreeItem(DirectoryParts p, DirNode& root) {
  const std::optional<CopyDestination> destination = AskDestination(p);
  if (!destination) return;
  if (InsideTree(p.m.fs, root, *destination)) {
    Refuse(p, ErrorCode::DestinationInsideTree);
    return;
  }
  const ChangedTree changed = FindChangedFiles(p.m.fs, root.Path);
  ShowWholeTreeReview(p.pen(), root.Path, destination->Directory, changed);
  if (Reviewed(p)) Run(p, root, *destination, changed);
}

}  // namespace gp
