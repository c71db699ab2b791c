// A drive without extended attributes: a FAT32 image mounted with fusefat.
// Two figures, each beside the host's own tool on the same image:
//   - the back-up of 10,000 files of 4 KiB in 100 directories from a local
//     disk to the image (CopyOneFile per file, each directory a batch,
//     settled and written back as a batch ends), against
//     `cp -r --preserve=timestamps`;
//   - the listing with attributes of those files on the image, with a
//     .gpattrib that holds an entry for each, as the tree scan reads its
//     directories, against `find -printf`.
// Beside the copy, the bare calls of a copy that keeps an older back-up
// whole, which tell how much of the gap to cp that promise costs itself.
// Each figure is the median of GP_FAT_BENCH_ROUNDS rounds (3), the tools
// taking turns. 100 files a directory, because fusefat takes time that
// grows with the square of a directory's entries: 10,000 in one take it an
// hour, whoever copies. GP_FAT_BENCH_FILES sets another count.
// Needs root and /dev/fuse (and fusefat, mkfs.vfat); says so and ends
// cleanly without them.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/program.h"
#include "bench_dir.h"
#include "dos/copy_temp_names.h"
#include "host/drive_table.h"
#include "host/host_file_service.h"
#include "ops/copy_engine.h"
#include "term/headless_display.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "tree/tree_types.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPerDirectory = 100;
constexpr std::size_t kFileSize = 4096;

// A run that fails ends the bench by an exception, so that the image is
// unmounted on the way out.
double Seconds(const std::function<bool()>& run) {
  const auto start = std::chrono::steady_clock::now();
  if (!run()) throw std::runtime_error("a run failed");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

struct Engine {
  explicit Engine(const gp::DriveTable& table) : service(table), p(service, screen, keys) {}
  gp::HostFileService service;
  gp::HeadlessDisplay display;
  gp::Screen screen{display};
  gp::ScriptedKeys keys;  // none: a message would end the run
  gp::Program p;
};

// The image stays mounted for as long as this lives.
struct Mount {
  std::string dir;
  ~Mount() { Unmount(); }
  void Unmount() {
    if (!dir.empty()) Shell("fusermount -u '" + dir + "' >/dev/null 2>&1 || umount -l '" + dir + "'");
    dir.clear();
  }
};

// The calls a copy that keeps an older back-up whole needs, bare: a look
// for the older back-up, the copy made under a temporary name, the rename
// into place, and its times given and read back there (fusefat stamps a
// file with the present as it renames it). What is left between this and
// cp is the cost of that promise on the drive; what is left above it is
// ours.
bool BareCopies(const fs::path& from, const fs::path& into, const std::vector<std::string>& names) {
  const int dir = open(into.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  std::vector<char> buffer(kFileSize * 2);
  bool ok = true;
  unsigned serial = 0;
  for (const std::string& name : names) {
    const int in = open((from / name).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    ok = in >= 0 && fstat(in, &st) == 0;
    const ssize_t got = ok ? read(in, buffer.data(), buffer.size()) : -1;
    if (in >= 0) close(in);
    struct stat old;
    // Named as ours are on such a drive: an 8.3 name, one directory entry.
    const std::string temp = gp::CopyTempName(99999, ++serial, true);
    const int out = ok && fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0
                        ? openat(dir, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                        : -1;
    ok = out >= 0 && got >= 0 && write(out, buffer.data(), static_cast<std::size_t>(got)) == got;
    if (out >= 0) ok = close(out) == 0 && ok;
    ok = ok && renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    struct stat kept;
    ok = ok && utimensat(dir, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstatat(dir, name.c_str(), &kept, AT_SYMLINK_NOFOLLOW) == 0;
    if (!ok) break;
  }
  close(dir);
  return ok;
}

}  // namespace

int main() try {
  if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0 ||
      !Shell("command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null")) {
    std::printf("fat_bench: skipped (needs root, /dev/fuse, fusefat and mkfs.vfat)\n");
    return 0;
  }
  std::string pattern = (fs::temp_directory_path() / "gp-fat-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = pattern;
  const fs::path c = root / "C", a = root / "A", image = root / "fat.img";
  const char* wanted = std::getenv("GP_FAT_BENCH_FILES");
  const int kFiles = wanted != nullptr && std::atoi(wanted) > 0 ? std::atoi(wanted) : 10000;
  const int directories = (kFiles + kPerDirectory - 1) / kPerDirectory;
  fs::create_directories(a);
  std::vector<std::string> dirs;
  std::vector<std::vector<std::string>> names(static_cast<std::size_t>(directories));
  std::vector<char> bytes(kFileSize);
  for (int i = 0; i < kFiles; ++i) {
    const auto d = static_cast<std::size_t>(i / kPerDirectory);
    if (d == dirs.size()) {
      char dir[16];
      std::snprintf(dir, sizeof dir, "D%02zu", d);
      dirs.emplace_back(dir);
      fs::create_directories(c / "MANY" / dir);
    }
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.DAT", i);
    names[d].emplace_back(name);
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((i * 31 + k) & 0xFF);
    std::ofstream(c / "MANY" / dirs[d] / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const char* roundsWanted = std::getenv("GP_FAT_BENCH_ROUNDS");
  const int rounds =
      roundsWanted != nullptr && std::atoi(roundsWanted) > 0 ? std::atoi(roundsWanted) : 3;
  // Room for every round's three copies, each file in its own clusters.
  const long long imageKiB = std::max<long long>(262144, 3LL * rounds * kFiles * 8 + 65536);
  if (!Shell("mkfs.vfat -F 32 -C '" + image.string() + "' " + std::to_string(imageKiB) +
             " >/dev/null 2>&1")) {
    return 1;
  }
  Mount mount;
  if (!Shell("fusefat -o rw+ '" + image.string() + "' '" + a.string() + "' >/dev/null 2>&1")) return 1;
  mount.dir = a.string();

  gp::DriveTable table;
  table.SetDrive('C', c.string(), "/");
  table.SetDrive('A', a.string(), "/");
  table.StartDrive = 'C';
  // Each round copies into directories of its own, ours, cp's and the bare
  // calls' one after the other, in turns that reverse from round to round:
  // the image fills as the rounds go, and whatever else the machine does
  // weighs on all alike.
  std::vector<double> gpTimes, cpTimes, copyRatios, bareRatios, floorRatios;
  for (int r = 0; r < rounds; ++r) {
    const std::string round = std::to_string(r);
    const std::string into = std::string("G").append(round);
    for (const std::string& dir : dirs) fs::create_directories(a / into / dir);
    auto ours = [&] {
      Engine engine(table);
      return Seconds([&] {
        for (std::size_t d = 0; d < dirs.size(); ++d) {
          gp::DirNode from{dirs[d], nullptr, nullptr, kPerDirectory, "C:\\MANY\\" + dirs[d] + "\\"};
          gp::DirNode dest{dirs[d], nullptr, nullptr, 0, "A:\\" + into + "\\" + dirs[d] + "\\"};
          gp::BatchStop stop;
          gp::CopyLedger ledger;
          const gp::CopyDestination to{'A', dest.Path, &dest};
          for (const std::string& name : names[d]) {
            if (!gp::CopyOneFile(engine.p.m, engine.p.frame, from, name, to, stop, ledger) ||
                stop.Raised)
              return false;
            gp::SettleCopiesIfDue(engine.p.m, engine.p.frame, ledger);
          }
          gp::SettleCopies(engine.p.m, engine.p.frame, ledger);
          if (!engine.service.FinishCommand()) return false;
        }
        return true;
      });
    };
    auto theirs = [&] {
      return Seconds([&] {
        return Shell("cp -r --preserve=timestamps '" + (c / "MANY").string() + "' '" +
                     (a / std::string("R").append(round)).string() + "'");
      });
    };
    auto bare = [&] {
      const fs::path at = a / std::string("B").append(round);
      for (const std::string& dir : dirs) fs::create_directories(at / dir);
      return Seconds([&] {
        for (std::size_t d = 0; d < dirs.size(); ++d) {
          if (!BareCopies(c / "MANY" / dirs[d], at / dirs[d], names[d])) return false;
        }
        return true;
      });
    };
    double gpTime = 0, cpTime = 0, bareTime = 0;
    if (r % 2 == 0) {
      gpTime = ours();
      cpTime = theirs();
      bareTime = bare();
    } else {
      bareTime = bare();
      cpTime = theirs();
      gpTime = ours();
    }
    gpTimes.push_back(gpTime);
    cpTimes.push_back(cpTime);
    copyRatios.push_back(gpTime / cpTime);
    bareRatios.push_back(bareTime / cpTime);
    floorRatios.push_back(gpTime / bareTime);
  }
  std::printf(
      "back-up of %d files of 4 KiB in %zu directories to FAT (fusefat), median of %d rounds: gp "
      "%.2f s, cp -r --preserve=timestamps %.2f s, ratio %s\n",
      kFiles, dirs.size(), rounds, gp_bench::MedianOf(gpTimes), gp_bench::MedianOf(cpTimes),
      gp_bench::AgainstGoal(gp_bench::MedianOf(copyRatios), 1.2).c_str());
  std::printf(
      "  the calls that keep an older back-up whole (look, temporary copy, times, rename), bare: "
      "%.2f x cp; gp/those calls %s\n",
      gp_bench::MedianOf(bareRatios),
      gp_bench::AgainstGoal(gp_bench::MedianOf(floorRatios), 1.1).c_str());

  // Every copy of the first round gets an entry in the image's .gpattrib.
  {
    Engine engine(table);
    for (std::size_t d = 0; d < dirs.size(); ++d) {
      for (const std::string& name : names[d]) {
        if (!engine.service.SetAttributes("A:\\G0\\" + dirs[d] + "\\" + name,
                                          gp::attr::Hidden | gp::attr::Archive)) {
          return 1;
        }
      }
    }
    if (!engine.service.FinishCommand()) return 1;
  }
  auto ourListing = [&] {
    std::size_t listed = 0;
    return Seconds([&] {
      Engine engine(table);
      for (const std::string& dir : dirs) {
        gp::FindState state;
        gp::DirEntry entry;
        for (bool ok = engine.service.FindFirst("A:\\G0\\" + dir + "\\*.*", gp::attr::AllEntries, state,
                                                entry);
             ok; ok = engine.service.FindNext(state, entry)) {
          if (entry.name != "." && entry.name != "..") ++listed;
        }
      }
      return listed >= static_cast<std::size_t>(kFiles);
    });
  };
  auto findListing = [&] {
    return Seconds([&] {
      return Shell("find '" + (a / "G0").string() + "' -printf '%p %s %T@ %m\\n' >/dev/null");
    });
  };
  const gp_bench::PairedRuns listings = gp_bench::AlternatingPairs(rounds, ourListing, findListing);
  std::printf(
      "listing of %d files on FAT with .gpattrib, median of %d rounds: gp %.2f s, find -printf "
      "%.2f s, ratio %s\n",
      kFiles, rounds, listings.ours, listings.theirs,
      gp_bench::AgainstGoal(listings.ratio, 1.5).c_str());
  mount.Unmount();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "fat_bench: %s\n", e.what());
  return 1;
}
