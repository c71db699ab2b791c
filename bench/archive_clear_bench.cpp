// The main menu's clear of every archive bit, over the scan benchmark's
// drive (200 directories holding 100,000 files, every one with its archive
// bit set), beside setfattr writing our text form of a clear attribute byte
// ("0x0" and its NUL) onto the same files.
//
// The fixture lives under the system temp directory and is removed at the
// end. Before each run of the clear every file gets its archive bit back and
// the drive is scanned afresh; neither is timed.

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "host/drive_table.h"
#include "host/host_file_service.h"
#include "menu/archive_clear.h"
#include "term/headless_display.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"

namespace {

constexpr int kTopDirs = 20;
constexpr int kSubDirs = 9;  // 20 + 20 x 9 = 200 directories
constexpr int kFilesPerDir = 500;
constexpr int kRuns = 5;

namespace fs = std::filesystem;

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of kRuns after one warm-up run; prepare runs before each, untimed.
double Best(const std::function<void()>& prepare, const std::function<void()>& work) {
  prepare();
  work();
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    prepare();
    best = std::min(best, Seconds(work));
  }
  return best;
}

std::vector<std::string> MakeFixture(const std::string& root) {
  std::vector<std::string> files;
  char name[32];
  int made = 0;
  for (int t = 0; t < kTopDirs; ++t) {
    for (int s = -1; s < kSubDirs; ++s) {
      std::snprintf(name, sizeof name, "TOP%02d", t);
      std::string dir = root + "/" + name;
      if (s >= 0) {
        std::snprintf(name, sizeof name, "SUB%02d", s);
        dir += std::string("/") + name;
      }
      fs::create_directories(dir);
      for (int f = 0; f < kFilesPerDir; ++f, ++made) {
        std::snprintf(name, sizeof name, "F%04d.DAT", f);
        files.push_back(dir + "/" + name);
        std::ofstream(files.back()) << "data " << made << '\n';
      }
    }
  }
  return files;
}

// Every file changed again: half carry the stored archive bit, half have
// no stored attributes at all, as files no program has marked.
void SetEveryArchiveBit(const std::vector<std::string>& files) {
  static const char kArchive[] = "0x20";
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i % 2 == 0) {
      setxattr(files[i].c_str(), "user.DOSATTRIB", kArchive, sizeof kArchive, 0);
    } else {
      removexattr(files[i].c_str(), "user.DOSATTRIB");
      removexattr(files[i].c_str(), "user.gleamypolish");
    }
  }
}

}  // namespace

int main() {
  std::string base = (fs::temp_directory_path() / "gp-clear-bench-XXXXXX").string();
  if (mkdtemp(base.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string drive = base + "/drive";
  fs::create_directories(drive);
  std::printf("making %d directories with %d files ...\n", kTopDirs * (kSubDirs + 1),
              kTopDirs * (kSubDirs + 1) * kFilesPerDir);
  const std::vector<std::string> files = MakeFixture(drive);

  gp::DriveTable table;
  table.SetDrive('C', drive, "/");
  gp::HostFileService service(table);
  gp::HeadlessDisplay display;
  gp::Screen screen(display);
  gp::ScriptedKeys keys;
  gp::Program p(service, screen, keys);
  p.tree.ShowScanProgress = false;

  long before = 0, after = 0;
  auto sum = [&p] {
    long n = 0;
    const gp::TreeGrid& grid = p.tree.ActiveSlot().Grid;
    for (int i = 0; i < grid.Cells(); ++i) n += grid.Node(i)->ArchiveCount;
    return n;
  };
  double clear = Best(
      [&] {
        SetEveryArchiveBit(files);
        gp::ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
        gp::LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
        before = sum();
        keys.Add({"y"});
      },
      [&] { gp::ClearArchiveEverywhere(p.m, p.frame, p.tree, *p.tree.Slots[0].Root); });
  after = sum();

  const std::string command =
      "find '" + drive + "' -type f -exec setfattr -n user.DOSATTRIB -v 0x30783000 {} +";
  double setfattr = Best([] {},
                         [&] {
                           if (std::system(command.c_str()) != 0)
                             std::fprintf(stderr, "setfattr is needed for the comparison\n");
                         });

  std::printf("%ld archive entries before each clear, %ld after the last\n", before, after);
  std::printf("ClearArchiveEverywhere                %8.3f s\n", clear);
  std::printf(
      "find -exec setfattr (0x0), same files %8.3f s   Clear / setfattr = %.2f (goal <= 0.60)\n",
      setfattr, clear / setfattr);

  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
