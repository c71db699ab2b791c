// The back-up copy against the host's own tools, on the same files in the
// same file system: one 1 GiB file, and 10,000 files of 4 KiB copied one
// CopyOneFile at a time and settled as a batch settles them. The references
// are `cp --preserve=timestamps`, the same cp followed by `sync -f` on the
// destination (the promise the back-up keeps: its sources count as backed
// up only once the copies are on the medium), and for the small files
// `rsync -a`. Each ratio is the median of a few pairs of runs, ours and
// the anchor's back to back, which one first alternating; the times shown
// are the medians of the runs. The page cache is written back (untimed)
// before each run, and every run
// copies into an empty directory. The small files' archive bits are set
// again a second before each run, as files are changed some time before
// their back-up; a second figure has them set just before. First, when
// strace is there, the system calls each small file's copy makes.

#include <stdlib.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "bench_dir.h"
#include "files/file_list.h"
#include "host/drive_table.h"
#include "host/host_file_service.h"
#include "ops/copy_ahead.h"
#include "ops/copy_engine.h"
#include "term/headless_display.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "tree/tree_types.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kBigSize = 1ull << 30;
constexpr int kSmallCount = 10000;
constexpr std::size_t kSmallSize = 4096;
constexpr int kRuns = 5;
// The copy threads of the second set of figures (GP_COPY_THREADS's default).
constexpr unsigned kThreads = 4;

double Seconds(const std::function<bool()>& run) {
  const auto start = std::chrono::steady_clock::now();
  if (!run()) {
    std::fprintf(stderr, "copy_bench: a run failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One way of copying: `prepare` (untimed) empties its destination first.
struct Contender {
  std::function<void()> prepare;
  std::function<bool()> run;
  std::vector<double> times = {};
  // The median: a run that met the writeback of some other program on the
  // machine weighs no more than one that had the disk to itself.
  double Median() const;
};

double Contender::Median() const { return gp_bench::MedianOf(times); }

double RunOnce(Contender& c) {
  c.prepare();
  sync();
  c.times.push_back(Seconds(c.run));
  return c.times.back();
}

// The ratio of ours to an anchor: the median of kRuns pairs of runs, one of
// each back to back, which goes first alternating, so that whatever the
// machine is busy with for a while weighs on both alike.
double PairedRatio(Contender& ours, Contender& anchor) {
  return gp_bench::AlternatingPairs(
             kRuns, [&] { return RunOnce(ours); }, [&] { return RunOnce(anchor); })
      .ratio;
}

// `count` files of kSmallSize in dir; their names.
std::vector<std::string> WriteSmallFiles(const fs::path& dir, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.DAT", i);
    names.emplace_back(name);
    gp_bench::WriteFile(dir / name, kSmallSize, static_cast<unsigned>(i));
  }
  return names;
}

// The files a back-up copies were changed some time before it; a file
// changed within the last second has its attributes read once more for
// each call on it (the layer cannot yet tell a later change apart by the
// change time).
void LetChangesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

// A tool's command line with its paths quoted for the shell; fixture paths
// hold no quote characters.
std::string Command(std::initializer_list<std::string> words) {
  std::string command;
  for (const std::string& word : words) {
    if (!command.empty()) command += ' ';
    if (word.front() == '/') {
      command += '\'';
      command += word;
      command += '\'';
    } else {
      command += word;
    }
  }
  return command;
}
bool Run(std::initializer_list<std::string> words) { return std::system(Command(words).c_str()) == 0; }
// The tool, then the destination's file system written out, as the back-up
// does before it counts its copies.
bool RunAndSync(std::initializer_list<std::string> words, const fs::path& destination) {
  const std::string command = Command(words) + " && " + Command({"sync", "-f", destination.string()});
  return std::system(command.c_str()) == 0;
}

// Whether a source is marked backed up: the copy was synced and settled.
bool BackedUp(const fs::path& path) {
  char value[64];
  const ssize_t n = getxattr(path.c_str(), gp::kDosAttribXattr, value, sizeof value);
  return n >= 3 && std::string(value, 3) == "0x0";
}

struct Engine {
  explicit Engine(const gp::DriveTable& table, unsigned threads = gp::CopyThreadsFromEnvironment())
      : service(table, threads), p(service, screen, keys) {}
  gp::HostFileService service;
  gp::HeadlessDisplay display;
  gp::Screen screen{display};
  gp::ScriptedKeys keys;  // none: a message would end the run
  gp::Program p;
};

// The files of one directory as a batch copies them: one after the other
// (a copy thread), or with copies made ahead on the service's threads, and
// settled at the end (and whenever due).
// markSources: the sources are marked backed up, when due and at the end,
// as a batch marks them; otherwise the copies are only synced at the end.
bool CopyBatch(Engine& engine, gp::DirNode& from, const std::vector<std::string>& names,
               const gp::CopyDestination& to, bool markSources = true) {
  std::vector<gp::FileEntry> entries(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    entries[i].Name.Assign(names[i]);
    entries[i].Size = static_cast<std::int64_t>(kSmallSize);
    entries[i].Tagged = true;
    entries[i].Next = i + 1 < names.size() ? &entries[i + 1] : nullptr;
  }
  gp::Machine& m = engine.p.m;
  gp::BatchStop stop;
  gp::CopyLedger ledger;
  bool copied = true;
  {
    std::optional<gp::CopyAhead> ahead;
    const unsigned threads = m.fs.CopyThreads();
    if (threads > 1 && entries.size() > 1)
      ahead.emplace(m, engine.p.frame, from, to, stop, ledger, threads);
    int left = static_cast<int>(entries.size());
    for (gp::FileEntry& e : entries) {
      copied = (ahead ? ahead->Copy(e, left, {})
                      : gp::CopyOneFile(m, engine.p.frame, from, e.Name.View(), to, stop, ledger)) &&
               !stop.Raised;
      --left;
      if (markSources) gp::SettleCopiesIfDue(m, engine.p.frame, ledger);
      if (!copied) break;
    }
  }
  if (!markSources) ledger.Pending.clear();
  gp::SettleCopies(m, engine.p.frame, ledger);
  return copied;
}

}  // namespace

// The counting run: `count` small files made, then (step Copy) copied as
// a batch copies them, or (step Settle) also marked backed up once the
// copies are synced. Run under strace for each step, the differences are
// the copies' own calls and the marking's.
enum class Step { Make, Copy, Settle };
int CountingRun(const fs::path& root, int count, Step step, unsigned threads);

struct CallCounts {
  double copy = -1;  // per copied file, the sync once per batch included
  double mark = -1;  // per source marked backed up
};

// The system calls per copied small file, from counting runs of this
// program under strace; -1 where strace is not there or a run failed.
CallCounts CallsPerFile(const char* self, unsigned threads) {
  constexpr int kCounted = 1000;
  if (std::system("command -v strace >/dev/null 2>&1") != 0) return {};
  auto total = [&](const char* step) -> long {
    // The fixtures are made and removed out here, so that removing the
    // copies is not counted with them.
    std::string pattern = (fs::temp_directory_path() / "gp-copy-count-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return -1;
    const fs::path root = pattern;
    const std::string out = (root / "strace.txt").string();
    const std::string command =
        Command({"strace", "-f", "-c", "-o", out, self, "--count", std::to_string(kCounted), step,
                 std::to_string(threads), root.string()}) +
        " >/dev/null";
    long calls = -1;
    if (std::system(command.c_str()) == 0) {
      std::ifstream in(out);
      std::string line;
      // The last line: "100.00  <seconds>  <usecs/call>  <calls>  <errors>  total"
      // (errors may be blank).
      while (std::getline(in, line)) {
        if (line.find("total") == std::string::npos) continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.size() >= 4) calls = std::stol(w[3]);
      }
    }
    fs::remove_all(root);
    return calls;
  };
  const long made = total("make"), copied = total("copy"), settled = total("settle");
  if (made < 0 || copied < 0 || settled < 0) return {};
  return {static_cast<double>(copied - made) / (kCounted - 1),
          static_cast<double>(settled - copied) / kCounted};
}

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--count") {
    const std::string step = argv[3];
    return CountingRun(argv[5], std::atoi(argv[2]),
                       step == "copy"     ? Step::Copy
                       : step == "settle" ? Step::Settle
                                          : Step::Make,
                       static_cast<unsigned>(std::atoi(argv[4])));
  }
  for (const unsigned threads : {1u, kThreads}) {
    const CallCounts calls = CallsPerFile(argv[0], threads);
    if (calls.copy < 0) {
      std::printf(
          "system calls per copied 4 KiB file (%u thread%s): skipped (no strace, or a counting run "
          "failed)\n",
          threads, threads == 1 ? "" : "s");
    } else {
      std::printf(
          "system calls per copied 4 KiB file (%u thread%s): %.1f  (goal <= 14), then %.1f to mark its "
          "source backed up\n",
          threads, threads == 1 ? "" : "s", calls.copy, calls.mark);
    }
  }
  std::string pattern = (fs::temp_directory_path() / "gp-copy-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = pattern;
  const fs::path c = root / "C", a = root / "A", ref = root / "REF";
  fs::create_directories(c / "MANY");
  fs::create_directories(a);
  fs::create_directories(ref);

  std::printf("fixtures in %s\n", root.c_str());
  gp_bench::WriteFile(c / "BIG.DAT", kBigSize, 1);
  const std::vector<std::string> names = WriteSmallFiles(c / "MANY", kSmallCount);

  gp::DriveTable table;
  table.SetDrive('C', c.string(), "/");
  table.SetDrive('A', a.string(), "/");
  table.StartDrive = 'C';
  Engine engine(table);
  gp::DirNode cRoot{"C:(ROOT)", nullptr, nullptr, 1, "C:\\"};
  gp::DirNode many{"MANY", nullptr, nullptr, kSmallCount, "C:\\MANY\\"};
  gp::DirNode aRoot{"A:(ROOT)", nullptr, nullptr, 0, "A:\\"};
  gp::DirNode aMany{"MANY", nullptr, nullptr, 0, "A:\\MANY\\"};

  // As a batch runs them: every copy, then the settling that syncs them and
  // marks their sources backed up.
  auto copyBig = [&] {
    gp::BatchStop stop;
    gp::CopyLedger ledger;
    const bool copied = gp::CopyOneFile(engine.p.m, engine.p.frame, cRoot, "BIG.DAT",
                                        {'A', "A:\\", &aRoot}, stop, ledger);
    gp::SettleCopies(engine.p.m, engine.p.frame, ledger);
    return copied && BackedUp(c / "BIG.DAT");
  };
  auto copyMany = [&](unsigned threads) {
    engine.service.SetCopyThreads(threads);
    const bool copied = CopyBatch(engine, many, names, {'A', "A:\\MANY\\", &aMany});
    return copied && BackedUp(c / "MANY" / names.front()) && BackedUp(c / "MANY" / names.back());
  };

  // --- one large file -------------------------------------------------------
  bool bigExact = true;
  Contender gpBig{[&] {
                    fs::remove(a / "BIG.DAT");
                    gp_bench::MarkChanged(c);
                  },
                  [&] {
                    const bool copied = copyBig();
                    bigExact = bigExact && fs::file_size(a / "BIG.DAT") == kBigSize &&
                               fs::last_write_time(a / "BIG.DAT") == fs::last_write_time(c / "BIG.DAT");
                    return copied;
                  }};
  Contender cpBig{[&] { fs::remove(ref / "BIG.DAT"); },
                  [&] {
                    return Run({"cp", "--preserve=timestamps", (c / "BIG.DAT").string(),
                                (ref / "BIG.DAT").string()});
                  }};
  Contender cpSyncBig{
      [&] { fs::remove(ref / "BIG.DAT"); },
      [&] {
        return RunAndSync(
            {"cp", "--preserve=timestamps", (c / "BIG.DAT").string(), (ref / "BIG.DAT").string()}, ref);
      }};
  const double bigToCp = PairedRatio(gpBig, cpBig);
  const double bigToCpSync = PairedRatio(gpBig, cpSyncBig);
  fs::remove(a / "BIG.DAT");
  fs::remove(ref / "BIG.DAT");

  // --- many small files -----------------------------------------------------
  auto settled = [&] {
    gp_bench::Empty(a / "MANY");
    gp_bench::MarkChanged(c / "MANY");
    sync();
    LetChangesSettle();
  };
  Contender gpMany1{settled, [&] { return copyMany(1); }};
  Contender gpMany{settled, [&] { return copyMany(kThreads); }};
  Contender gpManyFresh{[&] {
                          gp_bench::Empty(a / "MANY");
                          gp_bench::MarkChanged(c / "MANY");
                        },
                        [&] { return copyMany(kThreads); }};
  Contender cpMany{[&] { fs::remove_all(ref / "MANY"); },
                   [&] {
                     return Run({"cp", "-r", "--preserve=timestamps", (c / "MANY").string(),
                                 (ref / "MANY").string()});
                   }};
  Contender rsyncMany{
      [&] { fs::remove_all(ref / "MANY"); },
      [&] {
        return Run({"rsync", "-a", (c / "MANY").string() + "/", (ref / "MANY").string() + "/"});
      }};
  Contender cpSyncMany{
      [&] { fs::remove_all(ref / "MANY"); },
      [&] {
        return RunAndSync(
            {"cp", "-r", "--preserve=timestamps", (c / "MANY").string(), (ref / "MANY").string()}, ref);
      }};
  const double oneToCp = PairedRatio(gpMany1, cpMany);
  const double oneToCpSync = PairedRatio(gpMany1, cpSyncMany);
  const double smallToCp = PairedRatio(gpMany, cpMany);
  const double smallToCpSync = PairedRatio(gpMany, cpSyncMany);
  const double smallToRsync = PairedRatio(gpMany, rsyncMany);
  const double freshToCp = PairedRatio(gpManyFresh, cpMany);

  const double gib = static_cast<double>(kBigSize) / (1 << 30);
  const double big = gpBig.Median();
  std::printf("ratios: medians of %d pairs of runs, which of the two goes first alternating\n", kRuns);
  std::printf(
      "1 GiB file      gp %.3f s (%.2f GiB/s)   cp --preserve=timestamps %.3f s   cp + sync -f %.3f "
      "s%s\n",
      big, gib / big, cpBig.Median(), cpSyncBig.Median(), bigExact ? "" : "   COPY NOT EXACT");
  std::printf("                gp/cp %s   gp/(cp + sync -f) %s\n",
              gp_bench::AgainstGoal(bigToCp, 1.02).c_str(),
              gp_bench::AgainstGoal(bigToCpSync, 1.05).c_str());
  std::printf("                (one file: one copy at a time, whatever the threads)\n");
  std::printf(
      "10,000 x 4 KiB  cp -r --preserve=timestamps %.3f s   cp + sync -f %.3f s   rsync -a %.3f s\n",
      cpMany.Median(), cpSyncMany.Median(), rsyncMany.Median());
  std::printf("  1 thread      gp %.3f s   gp/cp %s   gp/(cp + sync -f) %s\n", gpMany1.Median(),
              gp_bench::AgainstGoal(oneToCp, 1.0).c_str(),
              gp_bench::AgainstGoal(oneToCpSync, 0.7).c_str());
  std::printf("  %u threads     gp %.3f s   gp/cp %s   gp/(cp + sync -f) %s   gp/rsync %.2f\n",
              kThreads, gpMany.Median(), gp_bench::AgainstGoal(smallToCp, 1.0).c_str(),
              gp_bench::AgainstGoal(smallToCpSync, 0.7).c_str(), smallToRsync);
  std::printf("                sources changed just before the run: gp %.3f s, gp/cp %.2f\n",
              gpManyFresh.Median(), freshToCp);

  fs::remove_all(root);
  return bigExact ? 0 : 1;
}

int CountingRun(const fs::path& root, int count, Step step, unsigned threads) {
  const fs::path c = root / "C", a = root / "A";
  fs::create_directories(c / "MANY");
  fs::create_directories(a / "MANY");
  std::vector<std::string> names = WriteSmallFiles(c / "MANY", count);
  // Made in the past as the bench's own fixtures are: no change-time doubt.
  LetChangesSettle();
  gp::DriveTable table;
  table.SetDrive('C', c.string(), "/");
  table.SetDrive('A', a.string(), "/");
  table.StartDrive = 'C';
  // The first file alone in the first step: what a batch opens once (the
  // directories, the name tables, the threads) is not a file's. Synced in
  // every step; marked only in the last.
  if (step == Step::Make) names.resize(1);
  Engine engine(table, threads);
  gp::DirNode many{"MANY", nullptr, nullptr, count, "C:\\MANY\\"};
  gp::DirNode aMany{"MANY", nullptr, nullptr, 0, "A:\\MANY\\"};
  return CopyBatch(engine, many, names, {'A', "A:\\MANY\\", &aMany}, step == Step::Settle) ? 0 : 1;
}
