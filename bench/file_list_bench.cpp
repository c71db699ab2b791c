// Loading a large directory into the file list with the start switches,
// beside `ls -lt` on the same directory (the median ratio of pairs of runs,
// which one first alternating), and the heap the list keeps per entry. The
// fixtures live under the system temp dir and are removed.

#include <fcntl.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "files/file_list.h"
#include "files/file_list_load.h"
#include "host/host_file_service.h"
#include "term/display.h"
#include "term/key_source.h"
#include "term/screen.h"

#include "bench_dir.h"
#include "heap_count.h"

namespace {

struct NoDisplay : gp::Display {
  int StartMode() const override { return gp::video::Color80; }
  void Show(const gp::Screen&) override {}
  void Bell(int, int) override {}
};
struct NoKeys : gp::KeySource {
  gp::PcKey ReadKey() override { return {27, false}; }
  bool KeyWaiting() override { return false; }
};

using Clock = std::chrono::steady_clock;

constexpr int kPairs = 5;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// n files; every third one backed up (archive clear), the others changed, with
// modification times spread over a few days and many equal ones. Named by
// `format`: 8.3 names, or long ones that the list keeps as well.
void MakeFixture(const std::string& dir, int n, const char* format) {
  std::filesystem::create_directories(dir);
  for (int i = 0; i < n; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, format, i);
    const std::string path = dir + "/" + name;
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) {
      std::perror("open");
      std::exit(1);
    }
    if (write(fd, name, 10) != 10) std::exit(1);
    if (i % 3 == 0) fsetxattr(fd, "user.DOSATTRIB", "0x0", 4, 0);
    struct timespec t[2];
    t[0].tv_sec = t[1].tv_sec = 800'000'000 + (i * 7919L) % 300'000;
    t[0].tv_nsec = t[1].tv_nsec = 0;
    futimens(fd, t);
    close(fd);
  }
}

double TimeLs(const std::string& dir) {
  const std::string cmd = "ls -lt '" + dir + "' > /dev/null";
  auto a = Clock::now();
  if (std::system(cmd.c_str()) != 0) return -1;
  return Seconds(a, Clock::now());
}

void Bench(const std::string& base, int n, const char* format = "F%06d.DAT") {
  const std::string dir = base + "/C/BIG";
  MakeFixture(dir, n, format);
  gp::DriveTable table;
  table.SetDrive('C', base + "/C", "/");
  table.StartDrive = 'C';
  gp::HostFileService fs(table);
  NoDisplay display;
  gp::Screen con(display);
  NoKeys keys;
  gp::Program p(fs, con, keys);  // start switches: ArchiveFilesOnly, ARC only

  long long perEntry = 0;
  long long peakPerEntry = 0;
  std::int32_t loaded = 0;
  auto load = [&] {
    gp::FileList list;
    const long long before = gp_bench::LiveHeap();
    gp_bench::ResetPeakHeap();
    auto a = Clock::now();
    gp::ResetTotals(list);
    (void)gp::LoadFileList(p.m, p.frame, p.dir, list, "C:\\BIG\\", p.dir.ArchiveFilesOnly);
    gp::HomeCursor(list);
    const double seconds = Seconds(a, Clock::now());
    loaded = list.FileCount;
    if (loaded > 0) {
      perEntry = (gp_bench::LiveHeap() - before) / loaded;
      peakPerEntry = (gp_bench::PeakHeap() - before) / loaded;
    }
    gp::FreeFileList(list);
    return seconds;
  };
  // Pairs of runs, the list's and ls's back to back, which one first
  // alternating, after one of each to fill the caches alike.
  (void)load();
  if (TimeLs(dir) < 0) {
    std::fprintf(stderr, "file_list_bench: ls -lt failed\n");
    std::exit(1);
  }
  const gp_bench::PairedRuns runs =
      gp_bench::AlternatingPairs(kPairs, load, [&] { return TimeLs(dir); });
  // The directory search alone, for telling the file service's share from
  // the list's own.
  std::vector<double> searches;
  for (int run = 0; run < kPairs; ++run) {
    auto a = Clock::now();
    gp::FindState state;
    gp::DirEntry entry;
    for (bool ok = fs.FindFirst("C:\\BIG\\*.*", 0x3F, state, entry); ok;
         ok = fs.FindNext(state, entry)) {
    }
    (void)fs.IoErrorCode();
    searches.push_back(Seconds(a, Clock::now()));
  }
  std::printf(
      "%7d files (%d loaded) named %s: LoadFileList %8.3f s (search alone %.3f s)"
      "   ls -lt %8.3f s   ratio %s\n"
      "%49s heap a loaded entry: %lld bytes kept, %lld at the peak of the load (goal < 100 "
      "bytes)%s\n",
      n, loaded, format, runs.ours, gp_bench::MedianOf(searches), runs.theirs,
      gp_bench::AgainstGoal(runs.ratio, 0.35).c_str(), "", perEntry, peakPerEntry,
      peakPerEntry < 100 ? "" : ", missed");
  std::filesystem::remove_all(dir);
}

}  // namespace

int main() {
  std::string base = (std::filesystem::temp_directory_path() / "gp-file-list-bench-XXXXXX").string();
  if (mkdtemp(base.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  Bench(base, 10'000);
  Bench(base, 100'000);
  // Names that are no 8.3 names: the list keeps each host name beside its
  // alias. They differ in their first letters, as most long names do, so
  // that the figure is the list's and not that of aliases crowding one stem.
  Bench(base, 100'000, "%06d file of the list.dat");
  std::filesystem::remove_all(base);
  return 0;
}
