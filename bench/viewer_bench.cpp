// The text viewer: the time from V to the first page of a 1 GiB text file
// beside a 1 KiB one, the time per PgDn page over 10,000 pages on a headless
// screen, and the heap the viewer holds while it shows each file (it reads
// the file once, byte by byte, so the heap must not grow with the file).
// The fixtures live under the system temp dir and are removed.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/program.h"
#include "dos/find_entries.h"
#include "host/drive_table.h"
#include "host/host_file_service.h"
#include "ops/text_viewer.h"
#include "term/headless_display.h"
#include "term/key_source.h"
#include "term/screen.h"

#include "bench_dir.h"
#include "heap_count.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// PgDn `pages` times, then ESC; notes when the first page was waited on.
class PagingKeys : public gp::KeySource {
 public:
  explicit PagingKeys(int pages) : pages_(pages) {}
  gp::PcKey ReadKey() override {
    if (reads_++ == 0) firstWait = Clock::now();
    if (reads_ <= pages_) return {81, true};
    return {27, false};
  }
  bool KeyWaiting() override { return false; }
  Clock::time_point firstWait;

 private:
  int pages_;
  int reads_ = 0;
};

// Lines of ordinary text, numbered, 40 to 70 bytes each, ended by CR LF.
std::string TextLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "Line " + std::to_string(i) + " of the quarterly report, as typed";
    text.append(static_cast<std::size_t>(i % 31), '.');
    text += "\r\n";
  }
  return text;
}

void WriteFile(const std::string& path, const std::string& text, std::uint64_t size) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  // The rest of a large file is a hole: what the first page reads is real.
  if (size > text.size() && truncate(path.c_str(), static_cast<off_t>(size)) != 0) {
    std::perror("truncate");
    std::exit(1);
  }
}

struct Viewing {
  double firstPageMs = 0;
  double totalMs = 0;
  long long heapBytes = 0;  // the most the viewer held above what was live before
};

Viewing View(const std::string& root, const std::string& name, int pages) {
  gp::DriveTable table;
  table.SetDrive('C', root, "/");
  table.StartDrive = 'C';
  gp::HostFileService fs(table);
  gp::HeadlessDisplay display;
  gp::Screen con(display);
  PagingKeys keys(pages);
  gp::Program p(fs, con, keys);
  // V comes from the directory screen, whose list has read the directory:
  // the drive is in use already (its root watched, its names known).
  gp::ForEachEntry(fs, "C:\\*.*", gp::attr::AllEntries, [](const gp::DirEntry&) {});
  (void)fs.IoErrorCode();
  const long long before = gp_bench::LiveHeap();
  gp_bench::ResetPeakHeap();
  const auto start = Clock::now();
  gp::ViewTextFile(p.m, p.frame, "C:\\", name);
  const auto end = Clock::now();
  return Viewing{Millis(start, keys.firstWait), Millis(start, end), gp_bench::PeakHeap() - before};
}

// The best of a few runs, the page cache warm after the first.
Viewing Best(const std::string& root, const std::string& name, int pages, int runs) {
  Viewing best{1e12, 1e12, 0};
  for (int i = 0; i < runs; ++i) {
    const Viewing v = View(root, name, pages);
    best.firstPageMs = std::min(best.firstPageMs, v.firstPageMs);
    best.totalMs = std::min(best.totalMs, v.totalMs);
    best.heapBytes = std::max(best.heapBytes, v.heapBytes);
  }
  return best;
}

}  // namespace

int main() {
  const std::string root = gp_bench::MakeBenchDir("viewer-bench");
  constexpr int kPages = 10000;
  const std::string head = TextLines(2000);
  WriteFile(root + "/SMALL.TXT", head.substr(0, 1024), 0);
  WriteFile(root + "/BIG.TXT", head, 1ull << 30);
  WriteFile(root + "/PAGES.TXT", TextLines(20 * kPages + 21), 0);

  const Viewing small = Best(root, "SMALL.TXT", 0, 5);
  const Viewing big = Best(root, "BIG.TXT", 0, 5);
  std::printf("V to the first page:  1 KiB %6.3f ms   1 GiB %6.3f ms   (goal: 1 GiB within 10 ms)\n",
              small.firstPageMs, big.firstPageMs);
  const Viewing paged = Best(root, "PAGES.TXT", kPages, 3);
  const double perPage = (paged.totalMs - paged.firstPageMs) / kPages;
  std::printf("PgDn, headless:       %d pages %8.1f ms   %6.4f ms a page   (goal: at most 0.2 ms)\n",
              kPages, paged.totalMs - paged.firstPageMs, perPage);
  std::printf(
      "heap while viewing:   1 KiB %lld bytes   1 GiB %lld bytes   %d pages %lld bytes"
      "   (goal: the same for every size)\n",
      small.heapBytes, big.heapBytes, kPages, paged.heapBytes);
  std::filesystem::remove_all(root);
  return 0;
}
