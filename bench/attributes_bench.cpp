// F5's change of attributes on 10,000 tagged files (archive and read-only,
// as RETURN twice in CHANGE ATTRIBUTE gives them), the walk and the reload
// with it, beside `find -exec setfattr ... {} + -exec chmod a-w {} +` on the
// same files, which stores the same attribute and takes the write
// permissions away; the file service calls alone besides; and how often the
// batch list went to the terminal during the walk. Each figure is the best
// of a few runs; the files are made plain again (untimed) before each.

#include <sys/stat.h>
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
#include "files/file_list.h"
#include "files/file_list_load.h"
#include "host/drive_table.h"
#include "host/host_file_service.h"
#include "ops/attribute_batch.h"
#include "ops/copy_engine.h"
#include "term/display.h"
#include "term/key_source.h"
#include "term/screen.h"
#include "tree/tree_types.h"

#include "bench_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFiles = 10000;
constexpr int kRuns = 3;

double Seconds(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Best(const std::function<void()>& prepare, const std::function<void()>& run) {
  double best = 1e12;
  for (int i = 0; i < kRuns; ++i) {
    prepare();
    best = std::min(best, Seconds(run));
  }
  return best;
}

// Notes when the screen goes to the terminal.
struct CountingDisplay : gp::Display {
  int StartMode() const override { return gp::video::Color80; }
  void Show(const gp::Screen&) override { shows.push_back(Clock::now()); }
  void Bell(int, int) override {}
  std::vector<Clock::time_point> shows;
};

// RETURN for the change-attribute prompt, then ESC for whatever follows.
struct ConfirmKeys : gp::KeySource {
  gp::PcKey ReadKey() override { return {static_cast<std::uint8_t>(reads++ == 0 ? 13 : 27), false}; }
  bool KeyWaiting() override { return false; }
  int reads = 0;
};

void Plain(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string path = e.path().string();
    chmod(path.c_str(), 0644);
    removexattr(path.c_str(), "user.DOSATTRIB");
    removexattr(path.c_str(), "user.gleamypolish");
  }
}

void MakeFiles(const std::string& dir) {
  std::filesystem::create_directories(dir);
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/F%05d.TXT", i);
    std::ofstream(dir + name) << "some text\r\n";
  }
}

}  // namespace

int main() {
  const std::string base = gp_bench::MakeBenchDir("attributes-bench");
  const std::string dir = base + "/BIG";
  MakeFiles(dir);
  gp::DriveTable table;
  table.SetDrive('C', base, "/");
  table.StartDrive = 'C';

  // F5 as the directory screen runs it: every file listed and tagged, the
  // AttributeFlags ARC and R/O held in the display filter.
  std::size_t shows = 0;
  double walk = 1e12;  // the best run of the batch itself
  double closest = 0;  // the shortest time between two shows before the last
  Best([&] { Plain(dir); },
       [&] {
         gp::HostFileService fs(table);
         CountingDisplay display;
         gp::Screen con(display);
         ConfirmKeys keys;
         gp::Program p(fs, con, keys);
         p.frame.CurrentPath = "C:\\BIG\\";
         p.dir.ArchiveFilesOnly = false;
         gp::FileList list;
         (void)gp::LoadFileList(p.m, p.frame, p.dir, list, p.frame.CurrentPath, false);
         gp::HomeCursor(list);
         for (gp::FileEntry* e = list.Head; e != nullptr; e = e->Next) gp::SetTag(list, *e, true);
         p.dir.DisplayFilter.ReadOnly = true;
         display.shows.clear();
         const auto start = Clock::now();
         gp::ApplyNewAttributes(p.m, p.frame, p.tree, p.dir, list);
         walk = std::min(walk, std::chrono::duration<double>(Clock::now() - start).count());
         shows = display.shows.size();
         closest = 1e12;
         for (std::size_t i = 2; i + 1 < shows; ++i)
           closest = std::min(closest, std::chrono::duration<double, std::milli>(display.shows[i] -
                                                                                 display.shows[i - 1])
                                           .count());
       });

  // The same calls of the file service, without the screen and the reload.
  const double calls = Best(
      [&] { Plain(dir); },
      [&] {
        gp::HostFileService fs(table);
        gp::DirNode node{"BIG", nullptr, nullptr, kFiles, "C:\\BIG\\"};
        for (int i = 0; i < kFiles; ++i) {
          char name[16];
          std::snprintf(name, sizeof name, "F%05d.TXT", i);
          (void)gp::SetFileAttributes(fs, node, name, gp::AttributeFlags{true, false, false, true});
        }
      });

  const std::string cmd = "find '" + dir + "' -type f -exec setfattr -n user.DOSATTRIB -v 0x21 {} + " +
                          "-exec chmod a-w {} +";
  const double find = Best([&] { Plain(dir); },
                           [&] {
                             if (std::system(cmd.c_str()) != 0)
                               std::fprintf(stderr, "attributes_bench: find failed\n");
                           });

  std::printf(
      "F5 on %d tagged files: %7.3f s   service calls alone %7.3f s   find -exec setfattr, chmod %7.3f "
      "s"
      "   ratio %.2f (goal: at most 3)\n",
      kFiles, walk, calls, find, find > 0 ? walk / find : 0.0);
  // The first show is the wait at the prompt, the second the standby line
  // as the walk starts, the last the list as the walk left it; those
  // between are the paced ones.
  std::printf(
      "batch list to the terminal: %zu times, the paced ones at least %.1f ms apart"
      " (goal: at most one every 50 ms, and the last state)\n",
      shows, closest);
  std::filesystem::remove_all(base);
  return 0;
}
