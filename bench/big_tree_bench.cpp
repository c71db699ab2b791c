// A drive of 100,000 directories holding 1,000,000 files (10 a directory,
// up to 12 levels below the root): the start-up scan beside find and
// getfattr reading the same entries, the memory the tree takes per
// directory, a cursor move on it beside one on a small tree, and the clear
// everywhere beside find -exec setfattr. Ratios are medians of pairs of
// runs, which one first alternating, after one run of each so that all read
// from the page cache alike.
//
// The fixture lives under the system temp directory (about 1.1 million
// inodes) and is removed at the end. A third of the files carry a stored
// archive bit, a third a stored clear one, and a third nothing.

#include <fcntl.h>
#include <malloc.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "bench_dir.h"
#include "host/drive_table.h"
#include "host/host_file_service.h"
#include "menu/archive_clear.h"
#include "pty_child.h"
#include "term/headless_display.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "term/terminal_display.h"
#include "tree/tree_layout.h"
#include "tree/tree_movement.h"
#include "tree/tree_scan.h"
#include "tree/tree_screen.h"
#include "tree/tree_types.h"
#include "ui/keyboard.h"

namespace {

constexpr int kFilesPerDir = 10;
constexpr int kPairs = 3;
constexpr int kMoves = 2000;

namespace fs = std::filesystem;

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

gp_bench::PairedRuns Pairs(const std::function<void()>& ours, const std::function<void()>& theirs) {
  ours();
  theirs();
  return gp_bench::AlternatingPairs(
      kPairs, [&] { return Seconds(ours); }, [&] { return Seconds(theirs); });
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

void MakeFiles(const std::string& dir, long& made, std::vector<std::string>& files) {
  static const char kArchive[] = "0x20";
  static const char kClear[] = "0x0";
  for (int f = 0; f < kFilesPerDir; ++f, ++made) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.DAT", f);
    const std::string path = dir + "/" + name;
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) {
      std::perror(path.c_str());
      std::exit(1);
    }
    close(fd);
    if (made % 3 == 1) setxattr(path.c_str(), "user.DOSATTRIB", kArchive, sizeof kArchive, 0);
    if (made % 3 == 2) setxattr(path.c_str(), "user.DOSATTRIB", kClear, sizeof kClear, 0);
    files.push_back(path);
  }
}

void MakeDir(const std::string& dir, long& dirs, long& made, std::vector<std::string>& files) {
  fs::create_directory(dir);
  ++dirs;
  MakeFiles(dir, made, files);
}

// Ten a level down to level 4 (11,110 directories), below each of the
// 10,000 of level 4 a chain of 8 more, and a second child beside the chain
// under the first 8,890 of them: 100,000 directories, the deepest on level
// 12 below the root.
std::vector<std::string> MakeFixture(const std::string& root, long& dirs) {
  std::vector<std::string> files;
  files.reserve(1'000'000);
  long made = 0;
  MakeFiles(root, made, files);
  int level4 = 0;
  char name[16];
  for (int a = 0; a < 10; ++a) {
    std::snprintf(name, sizeof name, "/A%d", a);
    const std::string da = root + name;
    MakeDir(da, dirs, made, files);
    for (int b = 0; b < 10; ++b) {
      std::snprintf(name, sizeof name, "/B%d", b);
      const std::string db = da + name;
      MakeDir(db, dirs, made, files);
      for (int c = 0; c < 10; ++c) {
        std::snprintf(name, sizeof name, "/C%d", c);
        const std::string dc = db + name;
        MakeDir(dc, dirs, made, files);
        for (int d = 0; d < 10; ++d, ++level4) {
          std::snprintf(name, sizeof name, "/D%d", d);
          std::string chain = dc + name;
          MakeDir(chain, dirs, made, files);
          if (level4 < 8890) MakeDir(chain + "/SIDE", dirs, made, files);
          for (int e = 0; e < 8; ++e) {
            std::snprintf(name, sizeof name, "/E%d", e);
            chain += name;
            MakeDir(chain, dirs, made, files);
          }
        }
      }
    }
  }
  return files;
}

struct Scanned {
  gp::HostFileService service;
  gp::HeadlessDisplay display;
  gp::Screen screen{display};
  gp::ScriptedKeys keys;
  gp::Program p{service, screen, keys};
  explicit Scanned(const gp::DriveTable& table) : service(table) {
    p.tree.ShowScanProgress = false;
    p.tree.ArchiveDirsOnly = false;
  }
  void Scan() {
    gp::ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
    gp::LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
    p.tree.View.Root = p.tree.Slots[0].Root;
    p.tree.View.RowCount = p.tree.Slots[0].RowCount;
  }
};

gp::DriveTable TableFor(const std::string& root) {
  gp::DriveTable table;
  table.SetDrive('C', root, "/");
  return table;
}

// The processor time of one Down from the top of the tree, over kMoves of
// them (the window scrolls every one past row 19), and the screen cells the
// last of them changed.
struct MoveCost {
  double cpuMs = 0;
  int cellsChanged = 0;
};

MoveCost CursorMoves(Scanned& s) {
  gp::TreeState& tree = s.p.tree;
  tree.Cursor = gp::TreeCursor{};
  tree.View.FirstVisible = 1;
  tree.View.LastVisible = gp::kWindowRows;
  const gp::Pen pen = gp::PenOf(s.p.m, s.p.frame);
  const int moves = std::min(kMoves, tree.View.RowCount - 1);
  std::vector<std::string> before;
  const double start = CpuSeconds();
  for (int i = 0; i < moves; ++i) {
    if (i == moves - 1) {
      for (int r = 1; r <= 25; ++r) before.push_back(s.screen.RowText(r));
    }
    gp::MoveTreeCursor(pen, tree, gp::TreeMove::Next, tree.ActiveSlot().Grid, tree.Cursor, tree.View);
  }
  MoveCost cost;
  cost.cpuMs = (CpuSeconds() - start) * 1000 / moves;
  for (int r = 1; r <= 25; ++r) {
    const std::string now = s.screen.RowText(r);
    for (std::size_t c = 0; c < now.size(); ++c) cost.cellsChanged += now[c] != before[r - 1][c];
  }
  return cost;
}

// The bytes a real terminal gets from the tree screen of the drive `table`
// for `moves` presses of Down from the top, the screen's first drawing and
// the terminal's setting up and giving back included: the cost of the
// moves alone is the difference from a run without any.
std::size_t TerminalBytes(const gp::DriveTable& table, int moves) {
  const gp_bench::ChildResult r = gp_bench::OnTerminal([&] {
    std::string error;
    auto terminal = gp::TerminalDisplay::Open(error);
    if (!terminal) return gp_bench::Report{};
    gp::Screen con(*terminal);
    gp::ScriptedKeys keys;
    gp::HostFileService service(table);
    gp::Program p(service, con, keys);
    p.tree.ShowScanProgress = false;
    // Every directory a stop of the cursor, as on the headless moves.
    p.tree.ArchiveDirsOnly = false;
    gp::ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
    gp::LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
    p.tree.View.Root = p.tree.Slots[0].Root;
    p.tree.View.RowCount = p.tree.Slots[0].RowCount;
    for (int i = 0; i < moves; ++i) keys.Wait({gp::Ext(gp::key::Down)});
    gp::EnterTreeScreen(p.m, p.frame, p.tree, p.tree.View.Root);
    try {
      (void)gp::TreeScreen(p.m, p.frame, p.tree);
    } catch (const gp::ScriptExhausted&) {
      // every Down was read
    }
    con.Flush();
    terminal->Release();
    return gp_bench::Report{1, static_cast<long>(keys.Read())};
  });
  if (r.seconds < 0 || r.count != moves) {
    std::fprintf(stderr, "the tree screen on a terminal failed\n");
    std::exit(1);
  }
  return r.bytes;
}

// Bytes to the terminal per Down, over `moves` of them.
double BytesPerMove(const gp::DriveTable& table, int moves) {
  const std::size_t none = TerminalBytes(table, 0);
  const std::size_t some = TerminalBytes(table, moves);
  return static_cast<double>(some - none) / moves;
}

// A small drive whose tree window shows exactly what the first rows of
// `slot` show: those rows' directories with their files, each with its next
// sibling too (which keeps the lines drawn beside the rows above as they
// are), made under `mirror`.
void MirrorFirstRows(const gp::TreeSlot& slot, int rows, const std::string& mirror) {
  long dirs = 0;
  long made = 0;
  std::vector<std::string> files;
  fs::create_directories(mirror);
  MakeFiles(mirror, made, files);
  const int end = slot.Grid.EndOfRow(std::min(rows, slot.Grid.Rows()));
  for (int i = 1; i < end; ++i) {
    const gp::DirNode* node = slot.Grid.Node(i);
    for (const gp::DirNode* d : {node, static_cast<const gp::DirNode*>(node->NextSibling)}) {
      if (d == nullptr) continue;
      std::string rel = d->Path.substr(3);  // after "C:\"
      std::replace(rel.begin(), rel.end(), '\\', '/');
      const std::string path = mirror + "/" + rel;
      if (!fs::exists(path)) MakeDir(path, dirs, made, files);
    }
  }
}

}  // namespace

int main() {
  const std::string base = gp_bench::MakeBenchDir("big-tree-bench");
  const std::string drive = base + "/drive";
  const std::string small = base + "/small";
  fs::create_directories(drive);
  fs::create_directories(small);
  std::printf("making 100,000 directories with 1,000,000 files ...\n");
  std::fflush(stdout);
  long dirs = 0;
  const std::vector<std::string> files = MakeFixture(drive, dirs);
  for (int i = 0; i < 40; ++i) fs::create_directory(small + "/S" + std::to_string(i));
  // A small tree whose rows look like the big one's: 20 directories of
  // level 4, each with a chain of 8 below it and a second child beside it
  // (40 rows).
  const std::string shaped = base + "/shaped";
  for (int d = 0; d < 20; ++d) {
    std::string chain = shaped + "/A0/B0/C0/D" + std::to_string(d);
    fs::create_directories(chain + "/SIDE");
    for (int e = 0; e < 8; ++e) chain += "/E" + std::to_string(e);
    fs::create_directories(chain);
  }

  Scanned big(TableFor(drive));
  big.Scan();
  // The memory of the tree: what the heap holds with it less what it holds
  // once the slot lets it go (the file service's own caches stay in both).
  gp::TreeSlot& slot = big.p.tree.Slots[0];
  const int nodes = slot.Grid.Cells();
  const int rows = slot.RowCount;
  const std::size_t heapWith = mallinfo2().uordblks;
  slot.Root = nullptr;
  slot.Nodes.Clear();
  slot.Grid = gp::TreeGrid{};
  const std::size_t heapWithout = mallinfo2().uordblks;
  const double perNode = static_cast<double>(heapWith - heapWithout) / nodes;
  big.Scan();

  const std::string quoted = "'" + drive + "'";
  const gp_bench::PairedRuns find =
      Pairs([&] { big.Scan(); }, [&] { Shell("find " + quoted + " -printf '%T@ %s\\n' >/dev/null"); });
  const gp_bench::PairedRuns getfattr =
      Pairs([&] { big.Scan(); }, [&] { Shell("getfattr -R -d " + quoted + " >/dev/null 2>&1"); });

  Scanned little(TableFor(small));
  little.Scan();
  const MoveCost onBig = CursorMoves(big);
  const MoveCost onSmall = CursorMoves(little);
  // As many moves on each as the small tree has rows below its first, the
  // window scrolling with those past its 19th row.
  const int ptyMoves = little.p.tree.View.RowCount - 1;
  const double ptySmall = BytesPerMove(TableFor(small), ptyMoves);
  const double ptyBig = BytesPerMove(TableFor(drive), ptyMoves);
  const double ptyShaped = BytesPerMove(TableFor(shaped), ptyMoves);
  const std::string mirror = base + "/mirror";
  MirrorFirstRows(slot, ptyMoves + 40, mirror);
  const double ptyMirror = BytesPerMove(TableFor(mirror), ptyMoves);

  // The clear everywhere; before each run every file gets its archive bit
  // back and the drive is scanned afresh, neither timed.
  auto setEvery = [&] {
    static const char kArchive[] = "0x20";
    for (const std::string& f : files)
      setxattr(f.c_str(), "user.DOSATTRIB", kArchive, sizeof kArchive, 0);
  };
  std::vector<double> ours, theirs, ratios;
  const std::string setfattr =
      "find " + quoted + " -type f -exec setfattr -n user.DOSATTRIB -v 0x30783000 {} +";
  for (int pair = 0; pair < kPairs; ++pair) {
    setEvery();
    big.Scan();
    big.keys.Add({"y"});
    const double clear = Seconds([&] {
      gp::ClearArchiveEverywhere(big.p.m, big.p.frame, big.p.tree, *big.p.tree.Slots[0].Root);
    });
    setEvery();
    const double tool = Seconds([&] { Shell(setfattr); });
    ours.push_back(clear);
    theirs.push_back(tool);
    ratios.push_back(clear / tool);
  }

  std::printf("%ld directories and %zu files made; tree of %d nodes, %d rows\n", dirs, files.size(),
              nodes, rows);
  std::printf("memory: %.0f bytes per directory node (sizeof DirNode %zu), nothing per file\n", perNode,
              sizeof(gp::DirNode));
  std::printf("ScanTree %.3f s   find -printf %.3f s   ScanTree / find = %s\n", find.ours, find.theirs,
              gp_bench::AgainstGoal(find.ratio, 0.5).c_str());
  std::printf("ScanTree %.3f s   getfattr -R -d %.3f s   ScanTree / getfattr = %s\n", getfattr.ours,
              getfattr.theirs, gp_bench::AgainstGoal(getfattr.ratio, 0.4).c_str());
  std::printf(
      "cursor Down: %.4f ms of processor time on this tree, %.4f ms on one of 40 rows "
      "(goal <= 0.1 ms); %d and %d screen cells changed by the last\n",
      onBig.cpuMs, onSmall.cpuMs, onBig.cellsChanged, onSmall.cellsChanged);
  std::printf(
      "cursor Down on a pseudo-terminal: %.1f bytes a move on this tree, %.1f on a tree of 40 rows "
      "like its own, %.1f on one of 40 rows of one level (%d moves from the top on each); "
      "%.1f on a small tree of this one's first rows\n",
      ptyBig, ptyShaped, ptySmall, ptyMoves, ptyMirror);
  std::printf("ClearArchiveEverywhere %.3f s   find -exec setfattr %.3f s   Clear / setfattr = %s\n",
              gp_bench::MedianOf(ours), gp_bench::MedianOf(theirs),
              gp_bench::AgainstGoal(gp_bench::MedianOf(ratios), 0.6).c_str());

  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
