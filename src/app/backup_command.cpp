/*
 * Runs the unattended back-up from arguments to exit code. RunBackupCommand checks the arguments
 * and sets up the signals; Run then maps the two host directories to drives, collects the changed
 * files and either lists them or hands them to BackUpWholeTree as a job. The signal handler shares
 * only gStopSignal with the rest: the progress watcher polls it to end the run, and ExitCodeOf
 * turns it into the exit code.
 */
#include "app/backup_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include "app/backup_arguments.h"
#include "app/backup_progress.h"
#include "dos/quiet_calls.h"
#include "frame/frame_state.h"
#include "frame/program_exit.h"
#include "host/drive_table.h"
#include "host/host_append_file.h"
#include "host/host_file_service.h"
#include "ops/backup_log.h"
#include "ops/whole_tree_run.h"
#include "ops/whole_tree_walk.h"
#include "term/headless_display.h"
#include "term/key_source.h"
#include "term/screen.h"
#include "ui/machine.h"

namespace gp {
namespace {

constexpr char kSourceDrive = 'C';
constexpr char kDestinationDrive = 'D';

volatile std::sig_atomic_t gStopSignal = 0;

// The first signal is kept: SIGINT followed by SIGTERM still ends in 130. The handler does nothing
// but store the number, which is all that is needed between files.
extern "C" void NoteStopSignal(int signal) {
  if (gStopSignal == 0) gStopSignal = signal;
}

// SIGINT and SIGTERM stop the run between two files; everything written
// out by then counts.
void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  // The calls under way go on: the run looks at the signal between files.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// A closed standard stream would hand its number to the first file opened,
// and the summary would be written into it.
void KeepStandardStreamsOpen() {
  // open gives the lowest free number, and going up from 0 the lower ones are already taken, so
  // /dev/null lands on fd itself; a different number is closed again.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) close(null);
    }
  }
}

// No one types: the engine is never asked to wait for a key here.
class NoKeys : public KeySource {
 public:
  // A read that came all the same would get ESC at once instead of blocking a cron job.
  PcKey ReadKey() override { return PcKey{27, false}; }
  bool KeyWaiting() override { return false; }
};

// The directory, and those above it, made where missing.
bool MakeDirectories(const std::string& path, std::string& why) {
  // Needs an absolute path: the search starts behind the leading slash, so "/mnt/usb/new" makes
  // /mnt, /mnt/usb and /mnt/usb/new in turn.
  std::string at;
  std::size_t from = 1;
  while (from <= path.size()) {
    std::size_t slash = path.find('/', from);
    if (slash == std::string::npos) slash = path.size();
    at = path.substr(0, slash);
    from = slash + 1;
    // EEXIST is also what a plain file of that name gives, so the stat after the loop decides
    // whether the end is a directory.
    if (mkdir(at.c_str(), 0777) != 0 && errno != EEXIST) {
      why = "cannot make " + at + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    why = path + " is no directory";
    return false;
  }
  return true;
}

void Say(std::FILE* to, const std::string& line) {
  std::fputs(("gp: " + line + "\n").c_str(), to);
  std::fflush(to);
}

// Names go to `out` and unreadable directories to `err`. Such a directory turns the code to 1, but
// the listing goes on.
int DryRun(const ChangedTree& tree, std::FILE* out, std::FILE* err) {
  int code = 0;
  for (const TreeDirectory& dir : tree.Directories) {
    if (dir.Unread) {
      Say(err, "cannot read " + EscapedName(RelativeHostPath(dir, "")) + ": " + dir.Reason);
      code = kSomeFailedExitCode;
    }
    for (const TreeFile& f : dir.Files)
      std::fprintf(out, "%s\n", EscapedName(RelativeHostPath(dir, f.HostName)).c_str());
  }
  std::fprintf(out, "%s\n", SummaryLine(tree.FileCount, tree.Bytes, tree.DirectoryCount, 0).c_str());
  // Output is buffered, so a full disk may show only at this flush; it outranks the code gathered
  // so far.
  return std::fflush(out) == 0 ? code : kIoErrorExitCode;
}

// The order is the ranking: a broken run gives 3 even after a signal, and a signal outranks failed
// files. SIGTERM is 15, so it gives 143. A signal that came during the last file still counts.
int ExitCodeOf(const WholeTreeResult& result) {
  if (result.End == WholeTreeEnd::Broken) return kIoErrorExitCode;
  if (gStopSignal != 0) return 128 + gStopSignal;
  return result.Counts.Failed > 0 ? kSomeFailedExitCode : 0;
}

int Report(const WholeTreeResult& result, std::FILE* out, std::FILE* err) {
  for (const WholeTreeFailure& f : result.Failures)
    Say(err, "failed: " + EscapedName(f.Path) + ": " + EscapedName(f.Reason));
  if (result.End == WholeTreeEnd::Broken) Say(err, "stopped: " + EscapedName(result.Why));
  const WholeTreeCounts& c = result.Counts;
  std::fprintf(out, "%s\n", SummaryLine(c.Copied, c.CopiedBytes, result.Directories, c.Failed).c_str());
  if (std::fflush(out) != 0) return kIoErrorExitCode;
  return ExitCodeOf(result);
}

// The record: --log FILE, or gpbackup.log in the destination, kept out of
// the destination's changed files.
std::unique_ptr<AppendFile> OpenLog(FileService& fs, const BackupArguments& a, std::string& why) {
  // A given file is opened by its host path; the default one goes through the file service as a
  // name on the destination drive, so its failure reason comes from there.
  if (!a.Log.empty()) return OpenHostAppendFile(a.Log, why);
  std::unique_ptr<AppendFile> log =
      quiet::OpenAppendFile(fs, std::string(1, kDestinationDrive) + ":\\", kBackupLogName);
  if (!log) why = fs.FailureReason();
  return log;
}

int Run(const BackupArguments& a, std::FILE* out, std::FILE* err) {
  std::string why;
  // A dry run must leave the disk as it was: it makes no destination here and returns below before
  // the log is opened.
  if (!a.DryRun && !MakeDirectories(a.Destination, why)) {
    Say(err, why);
    return kIoErrorExitCode;
  }
  DriveTable drives;
  drives.SetDrive(kSourceDrive, a.Source);
  drives.SetDrive(kDestinationDrive, a.Destination);
  drives.StartDrive = kSourceDrive;
  HostFileService files(std::move(drives));
  const ChangedTree tree = FindChangedFiles(files, std::string(1, kSourceDrive) + ":\\");
  if (a.DryRun) return DryRun(tree, out, err);

  std::unique_ptr<AppendFile> log = OpenLog(files, a, why);
  if (!log) {
    Say(err, "cannot open the log: " + why);
    return kIoErrorExitCode;
  }
  // The engine works through a Machine, which wants a screen and keys; these stand in for the
  // terminal.
  HeadlessDisplay display;
  Screen screen(display);
  NoKeys keys;
  Machine m(files, screen, keys);
  FrameState frame;
  frame.LastDriveLetter = kDestinationDrive;
  // The job holds bare pointers to the tree and the log, so both must outlive the BackUpWholeTree
  // call.
  WholeTreeJob job;
  job.Tree = &tree;
  job.DestinationDrive = kDestinationDrive;
  job.Destination = std::string(1, kDestinationDrive) + ":\\";
  job.Log = log.get();
  job.SourceShown = a.Source;
  job.DestinationShown = a.Destination;
  BackupProgress progress(err, [] { return gStopSignal != 0; });
  const WholeTreeResult result = BackUpWholeTree(m, frame, job, progress);
  // The progress line is cleared before Report writes failures to the same stream.
  progress.Done();
  return Report(result, out, err);
}

}  // namespace

int RunBackupCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  // Comes before anything that may open a file.
  KeepStandardStreamsOpen();
  std::string why;
  const std::optional<BackupArguments> a = ReadBackupArguments(args, why);
  if (!a) {
    Say(err, why);
    std::fputs("usage: gp --backup SOURCE DEST [--dry-run] [--log FILE]\n", err);
    return kUsageExitCode;
  }
  struct stat st;
  // A missing destination is fine, as Run makes it; an existing one of another kind is a usage
  // error, not an I/O error.
  if (stat(a->Destination.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    Say(err, "the destination '" + a->Destination + "' is no directory");
    return kUsageExitCode;
  }
  // Reset before the handlers are in place, so that no signal they catch is wiped out.
  gStopSignal = 0;
  CatchStopSignals();
  return Run(*a, out, err);
}

}  // namespace gp
