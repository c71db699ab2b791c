// The back-up of a whole tree: 10,000 changed files of 4 KiB in 100
// directories, backed up by `gp --backup SRC DEST` as a cron job runs it,
// beside `cp -r --preserve=timestamps` alone and followed by `sync -f`;
// then, with 1% of the files changed since that back-up, beside
// `rsync -a SRC/ DEST/` into a copy of the same age; last, main menu item 5
// over the same tree on a pseudo-terminal, beside the command line. Each
// ratio is the median of pairs of runs, which one first alternating.

#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "bench_dir.h"
#include "host/drive_table.h"
#include "host/host_attributes.h"
#include "host/host_file_service.h"
#include "menu/main_menu.h"
#include "pty_child.h"
#include "term/key_source.h"
#include "term/scripted_keys.h"
#include "term/terminal_display.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "ui/keyboard.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDirectories = 100;
constexpr int kPerDirectory = 100;
constexpr std::size_t kSize = 4096;
constexpr int kPairs = 5;

using Clock = std::chrono::steady_clock;

std::string Quoted(const fs::path& path) {
  std::string quoted(1, '\'');
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

double Timed(const std::string& command) {
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "whole_tree_bench: '%s' failed\n", command.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

fs::path FileOf(const fs::path& src, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "D%03d/F%05d.DAT", i / kPerDirectory, i);
  return src / name;
}

// Every file changed again, settled on the disk and old enough that the
// program takes its directories' names on trust, as a nightly run finds them.
void AllChanged(const fs::path& src) {
  for (int d = 0; d < kDirectories; ++d) {
    char name[8];
    std::snprintf(name, sizeof name, "D%03d", d);
    gp_bench::MarkChanged(src / name);
  }
  sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
}

// One file in a hundred written again.
void OnePercentChanged(const fs::path& src, unsigned round) {
  for (int i = 0; i < kDirectories * kPerDirectory; i += 100)
    gp_bench::WriteFile(FileOf(src, i + static_cast<int>(round % 100)), kSize,
                        round * 7919 + static_cast<unsigned>(i));
  sync();
}

bool BackedUp(const fs::path& path) {
  char value[64];
  const ssize_t n = getxattr(path.c_str(), gp::kDosAttribXattr, value, sizeof value);
  return n >= 3 && std::string(value, 3) == "0x0";
}

void MustHold(bool held, const char* what) {
  if (held) return;
  std::fprintf(stderr, "whole_tree_bench: %s\n", what);
  std::exit(1);
}

// The menu's back-up timed from the destination's letter to the key that
// leaves its summary: the walk, the copies and their marks.
class TimedKeys : public gp::KeySource {
 public:
  gp::PcKey ReadKey() override {
    const gp::PcKey keys[] = {gp::Plain('5'), gp::Plain('a'), gp::Plain(gp::key::Return),
                              gp::Plain(' ')};
    if (next_ == 1) started_ = Clock::now();
    if (next_ == 3) ended_ = Clock::now();
    if (next_ >= 4) return gp::Plain(gp::key::Esc);
    return keys[next_++];
  }
  bool KeyWaiting() override { return false; }
  double Seconds() const {
    return started_ && ended_ ? std::chrono::duration<double>(*ended_ - *started_).count() : -1;
  }

 private:
  int next_ = 0;
  std::optional<Clock::time_point> started_, ended_;
};

gp_bench::Report ThroughTheMenu(const fs::path& src, const fs::path& dest) {
  std::string error;
  auto terminal = gp::TerminalDisplay::Open(error);
  if (!terminal) return {};
  gp::Screen con(*terminal);
  TimedKeys keys;
  gp::DriveTable table;
  table.SetDrive('C', src.string(), "/");
  table.SetDrive('A', dest.string(), "/");
  table.StartDrive = 'C';
  gp::HostFileService service(table);
  gp::Program p(service, con, keys);
  p.tree.ShowScanProgress = false;
  gp::ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  gp::LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  p.tree.View.Root = p.tree.Slots[0].Root;
  gp::MainMenu(p.m, p.frame, p.tree, *p.tree.View.Root);
  terminal->Release();
  return {keys.Seconds(), 0};
}

}  // namespace

int main() {
  const fs::path root = gp_bench::MakeBenchDir("whole-tree");
  const fs::path src = root / "SRC", dest = root / "DEST", ref = root / "REF";
  const std::string gp =
      (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "gp").string();
  std::printf("fixtures in %s\n", root.c_str());
  for (int i = 0; i < kDirectories * kPerDirectory; ++i) {
    fs::create_directories(FileOf(src, i).parent_path());
    gp_bench::WriteFile(FileOf(src, i), kSize, static_cast<unsigned>(i));
  }
  const std::string backup =
      Quoted(gp) + " --backup " + Quoted(src) + " " + Quoted(dest) + " >/dev/null";
  const std::string cp = "cp -r --preserve=timestamps " + Quoted(src) + " " + Quoted(ref);
  std::printf("ratios: medians of %d pairs of runs, which of the two goes first alternating\n", kPairs);

  // --- everything changed ----------------------------------------------------
  auto ours = [&] {
    fs::remove_all(dest);
    AllChanged(src);
    const double t = Timed(backup);
    MustHold(fs::file_size(dest / "D099" / "F09999.DAT") == kSize && BackedUp(FileOf(src, 0)) &&
                 BackedUp(FileOf(src, 9999)),
             "the back-up of the whole tree failed");
    return t;
  };
  for (bool withSync : {false, true}) {
    const gp_bench::PairedRuns runs = gp_bench::AlternatingPairs(kPairs, ours, [&] {
      fs::remove_all(ref);
      sync();
      return Timed(withSync ? cp + " && sync -f " + Quoted(root) : cp);
    });
    std::printf("10,000 x 4 KiB in 100 directories, all changed: gp --backup %.3f s   %s %.3f s\n",
                runs.ours,
                withSync ? "cp -r --preserve=timestamps + sync -f" : "cp -r --preserve=timestamps",
                runs.theirs);
    std::printf("                gp/%s %s\n", withSync ? "(cp + sync -f)" : "cp",
                gp_bench::AgainstGoal(runs.ratio, withSync ? 0.7 : 0.9).c_str());
  }

  // --- 1% changed since the last back-up -------------------------------------
  fs::remove_all(ref);
  fs::remove_all(dest);
  AllChanged(src);
  Timed(backup);
  Timed("rsync -a " + Quoted(src) + "/ " + Quoted(ref) + "/");
  sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  unsigned round = 0;
  const gp_bench::PairedRuns some = gp_bench::AlternatingPairs(
      kPairs,
      [&] {
        // Each pair has its own changes, made before the first of its two runs.
        if (round % 2 == 0) OnePercentChanged(src, round / 2 + 1);
        ++round;
        const double t = Timed(backup);
        MustHold(BackedUp(FileOf(src, static_cast<int>((round + 1) / 2 % 100))),
                 "a changed file is not marked");
        return t;
      },
      [&] {
        if (round % 2 == 0) OnePercentChanged(src, round / 2 + 1);
        ++round;
        return Timed("rsync -a " + Quoted(src) + "/ " + Quoted(ref) + "/");
      });
  std::printf("1%% changed since the last back-up: gp --backup %.3f s   rsync -a SRC/ DEST/ %.3f s\n",
              some.ours, some.theirs);
  std::printf("                gp/rsync %s\n", gp_bench::AgainstGoal(some.ratio, 0.5).c_str());

  // --- main menu item 5 beside the command line -------------------------------
  const gp_bench::PairedRuns menu = gp_bench::AlternatingPairs(
      kPairs,
      [&] {
        fs::remove_all(dest);
        fs::create_directories(dest);
        AllChanged(src);
        const gp_bench::ChildResult r = gp_bench::OnTerminal([&] { return ThroughTheMenu(src, dest); });
        MustHold(r.seconds > 0 && fs::file_size(dest / "D099" / "F09999.DAT") == kSize &&
                     BackedUp(FileOf(src, 9999)),
                 "the back-up through the menu failed");
        return r.seconds;
      },
      ours);
  std::printf("main menu item 5 %.3f s (destination letter to summary)   gp --backup %.3f s\n",
              menu.ours, menu.theirs);
  std::printf("                menu/command line %s\n", gp_bench::AgainstGoal(menu.ratio, 1.1).c_str());
  fs::remove_all(root);
  return 0;
}
