// Scanning a drive of 200 directories holding 100,000 files, beside the
// tools that read the same metadata: getfattr reading every entry's
// user.DOSATTRIB, and rsync checking an up-to-date copy. Each ratio is the
// median of pairs of runs, the scan's and the tool's back to back, which
// one first alternating, after one run of each so that all read from the
// page cache alike.
//
// The fixture lives under the system temp directory and is removed at the
// end. A third of the files have no stored attributes, a third carry a
// stored archive bit, and a third were cleared through the file service
// (a stored clear bit with its change record), as after a back-up.

#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/program.h"
#include "host/drive_table.h"
#include "host/host_file_service.h"
#include "term/headless_display.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"

#include "bench_dir.h"

namespace {

constexpr int kTopDirs = 20;
constexpr int kSubDirs = 9;  // 20 + 20 x 9 = 200 directories, 181 tree rows
constexpr int kFilesPerDir = 500;
constexpr int kPairs = 5;

namespace fs = std::filesystem;

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// After one run of each, so that both read from the page cache alike.
gp_bench::PairedRuns Pairs(const std::function<void()>& ours, const std::function<void()>& theirs) {
  ours();
  theirs();
  return gp_bench::AlternatingPairs(
      kPairs, [&] { return Seconds(ours); }, [&] { return Seconds(theirs); });
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

void MakeFixture(const std::string& root) {
  gp::DriveTable table;
  table.SetDrive('C', root, "/");
  gp::HostFileService files(table);
  char name[32];
  int made = 0;
  for (int t = 0; t < kTopDirs; ++t) {
    for (int s = -1; s < kSubDirs; ++s) {
      std::snprintf(name, sizeof name, "TOP%02d", t);
      std::string dir = root + "/" + name;
      std::string dos = std::string("C:\\") + name;
      if (s >= 0) {
        std::snprintf(name, sizeof name, "SUB%02d", s);
        dir += std::string("/") + name;
        dos += std::string("\\") + name;
      }
      fs::create_directories(dir);
      for (int f = 0; f < kFilesPerDir; ++f, ++made) {
        std::snprintf(name, sizeof name, "F%04d.DAT", f);
        std::string path = dir + "/" + name;
        std::ofstream(path) << "data " << made << '\n';
        if (f % 3 == 1) {
          static const char kArchive[] = "0x20";
          setxattr(path.c_str(), "user.DOSATTRIB", kArchive, sizeof kArchive, 0);
        } else if (f % 3 == 2) {
          if (!files.SetAttributes(dos + "\\" + name, 0)) {
            std::fprintf(stderr, "scan_bench: cannot set the attributes of %s\n", name);
            std::exit(1);
          }
        }
      }
    }
  }
  (void)files.IoErrorCode();
}

}  // namespace

int main() {
  std::string base = (fs::temp_directory_path() / "gp-scan-bench-XXXXXX").string();
  if (mkdtemp(base.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  std::string drive = base + "/drive";
  std::string copy = base + "/copy";
  fs::create_directories(drive);
  std::printf("making %d directories with %d files ...\n", kTopDirs * (kSubDirs + 1),
              kTopDirs * (kSubDirs + 1) * kFilesPerDir);
  MakeFixture(drive);
  if (!Shell("rsync -a " + Quoted(drive + "/") + " " + Quoted(copy + "/"))) {
    std::fprintf(stderr, "rsync is needed for the comparison\n");
  }

  gp::DriveTable table;
  table.SetDrive('C', drive, "/");
  gp::HostFileService files(table);
  gp::HeadlessDisplay display;
  gp::Screen screen(display);
  gp::ScriptedKeys keys;
  gp::Program p(files, screen, keys);

  int rows = 0;
  long archived = 0;
  auto scan = [&] {
    p.tree.ShowScanProgress = false;
    gp::ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
    gp::LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
    rows = p.tree.ActiveSlot().RowCount;
    archived = 0;
    const gp::TreeGrid& grid = p.tree.ActiveSlot().Grid;
    for (int i = 0; i < grid.Cells(); ++i) archived += grid.Node(i)->ArchiveCount;
  };

  const gp_bench::PairedRuns getfattr = Pairs(
      scan, [&] { Shell("getfattr -R -n user.DOSATTRIB " + Quoted(drive) + " >/dev/null 2>&1"); });
  const gp_bench::PairedRuns rsync = Pairs(scan, [&] {
    Shell("rsync -a --dry-run " + Quoted(drive + "/") + " " + Quoted(copy + "/") + " >/dev/null 2>&1");
  });

  std::printf("tree of %d rows, %ld entries with the archive bit\n", rows, archived);
  std::printf("ratios: medians of %d pairs of runs, which of the two goes first alternating\n", kPairs);
  std::printf("ScanTree %.3f s   getfattr -R -n user.DOSATTRIB %.3f s   ScanTree / getfattr = %s\n",
              getfattr.ours, getfattr.theirs, gp_bench::AgainstGoal(getfattr.ratio, 0.45).c_str());
  std::printf("ScanTree %.3f s   rsync -a --dry-run, up-to-date copy %.3f s   ScanTree / rsync = %s\n",
              rsync.ours, rsync.theirs, gp_bench::AgainstGoal(rsync.ratio, 1.10).c_str());

  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
