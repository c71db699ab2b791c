// The back-up as the user runs it, and what the screen costs a long copy.
//
// First 10,000 files of 4 KiB backed up through the screens: the directory
// screen of C:\MANY, T to tag all, C, A, RETURN on the batch screen, timed
// from that RETURN until the directory screen waits for a key again (the
// copies synced and their sources marked). The program runs in a child on a
// pseudo-terminal, its output drained and counted as a terminal would take
// it. The anchors are `cp -r --preserve=timestamps` and the same cp followed
// by `sync -f` on the destination; each ratio is the median of pairs of runs,
// ours and the anchor's back to back, which one first alternating.
//
// Then one 1 GiB file copied and synced in such a child, with the batch
// screen's progress line drawn to the terminal, against the same copy with
// no terminal shown and no progress line.

#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "app/screen_loop.h"
#include "bench_dir.h"
#include "files/directory_screen.h"
#include "frame/frame_state.h"
#include "host/drive_table.h"
#include "host/host_attributes.h"
#include "host/host_file_service.h"
#include "ops/copy_engine.h"
#include "ops/copy_progress_line.h"
#include "pty_child.h"
#include "syscall_count.h"
#include "term/headless_display.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "term/terminal_display.h"
#include "tree/tree_layout.h"
#include "tree/tree_types.h"
#include "ui/keyboard.h"

namespace fs = std::filesystem;

using gp_bench::ChildResult;
using gp_bench::OnTerminal;
using gp_bench::Report;

namespace {

constexpr int kSmallCount = 10000;
constexpr std::size_t kSmallSize = 4096;
constexpr std::uint64_t kBigSize = 1ull << 30;
constexpr int kPairs = 5;

using Clock = std::chrono::steady_clock;

void MarkChanged(const fs::path& dir) {
  gp_bench::MarkChanged(dir);
  sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

bool BackedUp(const fs::path& path) {
  char value[64];
  const ssize_t n = getxattr(path.c_str(), gp::kDosAttribXattr, value, sizeof value);
  return n >= 3 && std::string(value, 3) == "0x0";
}

// The keys of the back-up, each read when the program waits for one; the
// time from the read that gives RETURN on the batch screen to the next read.
class TimedKeys : public gp::KeySource {
 public:
  explicit TimedKeys(std::vector<gp::PcKey> keys) : keys_(std::move(keys)) {}
  gp::PcKey ReadKey() override {
    if (started_ && !ended_) {
      ended_ = Clock::now();
      gp_bench::CountMark(gp_bench::kCountEnd);
    }
    if (next_ >= keys_.size()) return gp::Plain(gp::key::Esc);
    const gp::PcKey key = keys_[next_++];
    if (next_ == keys_.size() - 1) {
      started_ = Clock::now();
      gp_bench::CountMark(gp_bench::kCountBegin);
    }
    return key;
  }
  bool KeyWaiting() override { return false; }
  double Seconds() const {
    if (!started_ || !ended_) return -1;
    return std::chrono::duration<double>(*ended_ - *started_).count();
  }

 private:
  std::vector<gp::PcKey> keys_;
  std::size_t next_ = 0;
  std::optional<Clock::time_point> started_, ended_;
};

gp::DriveTable Drives(const fs::path& root) {
  gp::DriveTable table;
  table.SetDrive('C', (root / "C").string(), "/");
  table.SetDrive('A', (root / "A").string(), "/");
  table.StartDrive = 'C';
  return table;
}

// The back-up of C:\<dir>, which holds `count` files.
Report BackupThroughScreens(const fs::path& root, const char* dir = "MANY", int count = kSmallCount) {
  std::string error;
  auto terminal = gp::TerminalDisplay::Open(error);
  if (!terminal) return {};
  gp::Screen con(*terminal);
  // T, C, A, and RETURN on the batch screen; ESC leaves the directory screen.
  TimedKeys keys({gp::Plain('t'), gp::Plain('c'), gp::Plain('a'), gp::Plain(gp::key::Return),
                  gp::Plain(gp::key::Esc)});
  gp::HostFileService service(Drives(root));
  gp::Program p(service, con, keys);
  gp::TreeSlot& slot = p.tree.Slots[0];
  gp::DirNode* cRoot = slot.Nodes.NewNode();
  *cRoot = gp::DirNode{"C:(ROOT)", nullptr, nullptr, 0, "C:\\"};
  cRoot->FirstChild = slot.Nodes.NewNode();
  *cRoot->FirstChild =
      gp::DirNode{dir, nullptr, nullptr, count, std::string("C:\\").append(dir).append("\\")};
  slot.Root = cRoot;
  slot.DriveLetter = 'C';
  gp::LayoutGrid(cRoot, slot.Grid, slot.RowCount);
  p.tree.Cursor = {1, 2, 0};
  p.frame.CurrentDrive = 'C';
  p.frame.CurrentPath = "C:\\";
  gp::DirectoryScreen(p.m, p.frame, p.tree, p.dir, gp::DirectoryBatchCommands());
  terminal->Release();
  return {keys.Seconds(), 0};
}

// Forwards to the terminal and counts the shows.
class CountedDisplay : public gp::Display {
 public:
  explicit CountedDisplay(gp::Display& to) : to_(to) {}
  int StartMode() const override { return to_.StartMode(); }
  void Show(const gp::Screen& screen) override {
    ++shows;
    to_.Show(screen);
  }
  void Bell(int hz, int ms) override { to_.Bell(hz, ms); }
  void Release() override { to_.Release(); }
  long shows = 0;

 private:
  gp::Display& to_;
};

Report BigCopy(const fs::path& root, bool shown) {
  std::string error;
  std::unique_ptr<gp::TerminalDisplay> terminal;
  gp::HeadlessDisplay headless;
  std::optional<CountedDisplay> counted;
  if (shown) {
    terminal = gp::TerminalDisplay::Open(error);
    if (!terminal) return {};
    counted.emplace(*terminal);
  }
  gp::Screen con(shown ? static_cast<gp::Display&>(*counted) : headless);
  gp::ScriptedKeys keys;
  gp::HostFileService service(Drives(root));
  gp::Program p(service, con, keys);
  gp::DirNode cRoot{"C:(ROOT)", nullptr, nullptr, 1, "C:\\"};
  gp::DirNode aRoot{"A:(ROOT)", nullptr, nullptr, 0, "A:\\"};
  const int before = counted ? static_cast<int>(counted->shows) : 0;
  const auto start = Clock::now();
  bool copied = false;
  {
    gp::BatchStop stop;
    gp::CopyLedger ledger;
    std::optional<gp::CopyProgressLine> line;
    if (shown) line.emplace(gp::PenOf(p.m, p.frame));
    copied = gp::CopyOneFile(p.m, p.frame, cRoot, "BIG.DAT", {'A', "A:\\", &aRoot}, stop, ledger,
                             line ? line->Hook() : gp::CopyProgress{});
    gp::SettleCopies(p.m, p.frame, ledger);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (terminal) terminal->Release();
  if (!copied) return {};
  return {seconds, counted ? counted->shows - before : 0};
}

// What one drawing of the progress line costs when it is drawn and shown:
// a clock that moves a tenth of a second at every reading makes each call
// draw, as a copy told about every tenth of a second would.
Report DrawCost() {
  constexpr int kDraws = 2000;
  std::string error;
  auto terminal = gp::TerminalDisplay::Open(error);
  if (!terminal) return {};
  gp::Screen con(*terminal);
  con.TextMode(gp::video::Color80);
  con.Flush();
  auto fake = Clock::now();
  const auto start = Clock::now();
  {
    gp::CopyProgressLine line(gp::Pen{con, true},
                              [&] { return fake += std::chrono::milliseconds(100); });
    for (int i = 1; i <= kDraws; ++i)
      line.Told(static_cast<std::uint64_t>(i) * 38400 * 1000, kBigSize * 100);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  terminal->Release();
  return {seconds / kDraws, kDraws};
}

double Timed(const std::function<bool()>& run) {
  const auto start = Clock::now();
  if (!run()) {
    std::fprintf(stderr, "backup_screen_bench: a run failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quoted(const fs::path& path) {
  std::string quoted(1, '\'');
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

// The same 10,000 files backed up again over the back-up the runs before
// left, every source written since (a new modification time, its archive
// bit set), beside `rsync -a` and cp, each over its own older copies.
void OverAnExistingBackUp(const fs::path& root) {
  const fs::path many = root / "C" / "MANY", a = root / "A", ref = root / "REF" / "MANY";
  if (!Shell("command -v rsync >/dev/null 2>&1")) {
    std::printf("over an existing back-up: skipped (no rsync)\n");
    return;
  }
  fs::create_directories(ref);
  auto written = [&] {
    const auto now = fs::file_time_type::clock::now();
    for (const auto& e : fs::directory_iterator(many)) fs::last_write_time(e.path(), now);
    MarkChanged(many);
  };
  auto ours = [&] {
    written();
    const ChildResult r = OnTerminal([&] { return BackupThroughScreens(root); });
    if (r.seconds < 0 || fs::file_size(a / "F09999.DAT") != kSmallSize ||
        !BackedUp(many / "F00000.DAT") || !BackedUp(many / "F09999.DAT")) {
      std::fprintf(stderr, "backup_screen_bench: the back-up over an older one failed\n");
      std::exit(1);
    }
    return r.seconds;
  };
  const std::string rsync =
      "rsync -a " + Quoted(many.string() + "/") + " " + Quoted(ref.string() + "/");
  const std::string cp =
      "cp -r --preserve=timestamps " + Quoted(many.string() + "/.") + " " + Quoted(ref);
  auto tool = [&](const std::string& command) {
    written();
    return Timed([&] { return Shell(command); });
  };
  // Every contender's older back-up is there before the first timed run.
  (void)Timed([&] { return Shell(cp); });
  const gp_bench::PairedRuns toRsync =
      gp_bench::AlternatingPairs(kPairs, ours, [&] { return tool(rsync); });
  const gp_bench::PairedRuns toCp = gp_bench::AlternatingPairs(kPairs, ours, [&] { return tool(cp); });
  std::printf("the same 10,000 over the back-up before, every source written since\n");
  std::printf("                gp %.3f s   rsync -a %.3f s   cp -r --preserve=timestamps %.3f s\n",
              toRsync.ours, toRsync.theirs, toCp.theirs);
  std::printf("                gp/rsync %s   gp/cp %s\n",
              gp_bench::AgainstGoal(toRsync.ratio, 0.8).c_str(),
              gp_bench::AgainstGoal(toCp.ratio, 1.0).c_str());
  fs::remove_all(ref);
}

// 1,000 files of 64 KiB through the screens into an empty directory,
// beside cp.
void MidSizedFiles(const fs::path& root) {
  constexpr int kMidCount = 1000;
  constexpr std::size_t kMidSize = 64 * 1024;
  const fs::path mid = root / "C" / "MID", a = root / "A", ref = root / "REF" / "MID";
  fs::create_directories(mid);
  for (int i = 0; i < kMidCount; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "M%04d.DAT", i);
    gp_bench::WriteFile(mid / name, kMidSize, static_cast<unsigned>(i) + 7);
  }
  auto ours = [&] {
    gp_bench::Empty(a);
    MarkChanged(mid);
    const ChildResult r = OnTerminal([&] { return BackupThroughScreens(root, "MID", kMidCount); });
    if (r.seconds < 0 || fs::file_size(a / "M0999.DAT") != kMidSize || !BackedUp(mid / "M0000.DAT")) {
      std::fprintf(stderr, "backup_screen_bench: the back-up of 64 KiB files failed\n");
      std::exit(1);
    }
    return r.seconds;
  };
  const std::string cp = "cp -r --preserve=timestamps " + Quoted(mid) + " " + Quoted(ref);
  const gp_bench::PairedRuns toCp = gp_bench::AlternatingPairs(kPairs, ours, [&] {
    fs::remove_all(ref);
    sync();
    return Timed([&] { return Shell(cp); });
  });
  std::printf("1,000 x 64 KiB backed up through the screens\n");
  std::printf("                gp %.3f s   cp -r --preserve=timestamps %.3f s   gp/cp %s\n", toCp.ours,
              toCp.theirs, gp_bench::AgainstGoal(toCp.ratio, 0.9).c_str());
  fs::remove_all(mid);
  fs::remove_all(ref);
}

}  // namespace

// The floor program beside this one in the build.
std::string FloorProgram() {
  return (fs::read_symlink("/proc/self/exe").parent_path() / "floor_copy").string();
}

// The system calls of one back-up through the screens, and of the floor's
// copy of the same files, from full traces.
void CountCalls(const fs::path& root) {
  const fs::path many = root / "C" / "MANY", ref = root / "REF";
  gp_bench::Empty(root / "A");
  MarkChanged(many);
  const std::string log = (root / "trace.log").string();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const auto ours = gp_bench::Traced(Quoted(self) + " --once " + Quoted(root), log);
  // Again over the back-up just made, every source written since.
  MarkChanged(many);
  const auto over = gp_bench::Traced(Quoted(self) + " --once " + Quoted(root), log);
  fs::remove_all(ref / "MANY");
  fs::create_directories(ref / "MANY");
  const auto floor =
      gp_bench::Traced(Quoted(FloorProgram()) + " " + Quoted(many) + " " + Quoted(ref / "MANY"), log);
  fs::remove(log);
  if (!ours || !over || !floor) {
    std::printf("                system calls not counted (no strace, or a traced run failed)\n");
    return;
  }
  std::printf("system calls from a full strace -f log, RETURN to the directory screen back\n");
  gp_bench::PrintPerFile("gp through the screens", *ours, kSmallCount);
  gp_bench::PrintPerFile("gp over the back-up before", *over, kSmallCount);
  gp_bench::PrintPerFile("the floor", *floor, kSmallCount);
  std::printf("                gp %s a file\n",
              gp_bench::AgainstGoal(static_cast<double>(ours->total) / kSmallCount, 12).c_str());
}

int main(int argc, char** argv) {
  // One back-up through the screens over fixtures already made, for a trace.
  if (argc == 3 && std::string(argv[1]) == "--once") {
    const ChildResult r = OnTerminal([&] { return BackupThroughScreens(argv[2]); });
    return r.seconds < 0 ? 1 : 0;
  }
  const fs::path root = gp_bench::MakeBenchDir("backup-screen");
  const fs::path many = root / "C" / "MANY", a = root / "A", ref = root / "REF";
  fs::create_directories(many);
  fs::create_directories(a);
  fs::create_directories(ref);
  std::printf("fixtures in %s\n", root.c_str());
  for (int i = 0; i < kSmallCount; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.DAT", i);
    gp_bench::WriteFile(many / name, kSmallSize, static_cast<unsigned>(i));
  }

  // Only the system calls, for a quick look at what a change saves.
  if (argc == 2 && std::string(argv[1]) == "--count") {
    CountCalls(root);
    fs::remove_all(root);
    return 0;
  }

  // --- the back-up through the screens --------------------------------------
  std::vector<double> gpTimes, cpTimes, cpSyncTimes, toCp, toCpSync;
  std::size_t bytes = 0;
  auto ours = [&] {
    gp_bench::Empty(a);
    MarkChanged(many);
    const ChildResult r = OnTerminal([&] { return BackupThroughScreens(root); });
    if (r.seconds < 0 || fs::file_size(a / "F09999.DAT") != kSmallSize ||
        !BackedUp(many / "F00000.DAT") || !BackedUp(many / "F09999.DAT")) {
      std::fprintf(stderr, "backup_screen_bench: the back-up through the screens failed\n");
      std::exit(1);
    }
    bytes = r.bytes;
    gpTimes.push_back(r.seconds);
    return r.seconds;
  };
  std::string cp = "cp -r --preserve=timestamps ";
  cp += Quoted(many);
  cp += ' ';
  cp += Quoted(ref / "MANY");
  auto anchor = [&](bool withSync, std::vector<double>& times) {
    fs::remove_all(ref / "MANY");
    sync();
    const double t = Timed([&] { return Shell(withSync ? cp + " && sync -f " + Quoted(ref) : cp); });
    times.push_back(t);
    return t;
  };
  for (int i = 0; i < kPairs; ++i) {
    for (bool withSync : {false, true}) {
      double g = 0, c = 0;
      std::vector<double>& times = withSync ? cpSyncTimes : cpTimes;
      if ((i + static_cast<int>(withSync)) % 2 == 0) {
        g = ours();
        c = anchor(withSync, times);
      } else {
        c = anchor(withSync, times);
        g = ours();
      }
      (withSync ? toCpSync : toCp).push_back(g / c);
    }
  }
  std::printf("ratios: medians of %d pairs of runs, which of the two goes first alternating\n", kPairs);
  std::printf(
      "10,000 x 4 KiB backed up through the screens (T, C, A, RETURN until the directory screen is "
      "back)\n");
  std::printf("                gp %.3f s   cp -r --preserve=timestamps %.3f s   cp + sync -f %.3f s\n",
              gp_bench::MedianOf(gpTimes), gp_bench::MedianOf(cpTimes),
              gp_bench::MedianOf(cpSyncTimes));
  std::printf("                gp/cp %s   gp/(cp + sync -f) %s\n",
              gp_bench::AgainstGoal(gp_bench::MedianOf(toCp), 0.8).c_str(),
              gp_bench::AgainstGoal(gp_bench::MedianOf(toCpSync), 0.6).c_str());
  std::printf("                %zu bytes to the terminal in the whole run\n", bytes);
  const std::string floor = Quoted(FloorProgram()) + " " + Quoted(many) + " " + Quoted(ref / "MANY");
  const gp_bench::PairedRuns toFloor = gp_bench::AlternatingPairs(kPairs, ours, [&] {
    fs::remove_all(ref / "MANY");
    fs::create_directories(ref / "MANY");
    sync();
    return Timed([&] { return Shell(floor); });
  });
  std::printf(
      "                the floor (unnamed copies, one syncfs, one mark a source) %.3f s   gp/floor "
      "%s\n",
      toFloor.theirs, gp_bench::AgainstGoal(toFloor.ratio, 1.05).c_str());
  OverAnExistingBackUp(root);
  MidSizedFiles(root);
  CountCalls(root);
  gp_bench::Empty(a);
  fs::remove_all(ref);

  // --- one large file, its progress shown or not ----------------------------
  gp_bench::WriteFile(root / "C" / "BIG.DAT", kBigSize, 1);
  long draws = 0;
  auto big = [&](bool shown) {
    fs::remove(a / "BIG.DAT");
    removexattr((root / "C" / "BIG.DAT").c_str(), gp::kDosAttribXattr);
    sync();
    const ChildResult r = OnTerminal([&] { return BigCopy(root, shown); });
    if (r.seconds < 0 || fs::file_size(a / "BIG.DAT") != kBigSize) {
      std::fprintf(stderr, "backup_screen_bench: the 1 GiB copy failed\n");
      std::exit(1);
    }
    if (shown) draws = r.count;
    return r.seconds;
  };
  const gp_bench::PairedRuns runs = gp_bench::AlternatingPairs(
      kPairs, [&] { return big(true); }, [&] { return big(false); });
  std::printf(
      "1 GiB file      progress line on a terminal %.3f s (%ld shows)   no terminal %.3f s   ratio "
      "%.3f\n",
      runs.ours, draws, runs.theirs, runs.ratio);
  const ChildResult cost = OnTerminal(DrawCost);
  std::printf(
      "                one drawing of the progress line, shown on the terminal: %.1f us (%zu bytes); "
      "at most ten a second: %.3f%% of the copy's time\n",
      cost.seconds * 1e6, cost.count > 0 ? cost.bytes / static_cast<std::size_t>(cost.count) : 0,
      cost.seconds * 10 * 100);
  fs::remove_all(root);
  return 0;
}
