// A drive without extended attributes: a FAT32 image mounted with fusefat.
// Two figures, each beside the host's own tool on the same image:
//   - the back-up of 10,000 files of 4 KiB in 100 directories from a local
//     disk to the image (CopyOneFile per file, each directory a batch,
//     settled and written back as a batch ends), against
//     `cp -r --preserve=timestamps`;
//   - the listing with attributes of those files on the image, with a
//     .gpattrib that holds an entry for each, as the tree scan reads its
//     directories, against `find -printf`.
// 100 files a directory, because fusefat takes time that grows with the
// square of a directory's entries: 10,000 in one take it an hour, whoever
// copies. GP_FAT_BENCH_FILES sets another count.
// Needs root and /dev/fuse (and fusefat, mkfs.vfat); says so and ends
// cleanly without them.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "ops/copy_engine.h"
#include "platform/drive_table.h"
#include "platform/headless_display.h"
#include "platform/host_file_service.h"
#include "platform/screen.h"
#include "platform/scripted_keys.h"
#include "tree/tree_types.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPerDirectory = 100;
constexpr std::size_t kFileSize = 4096;

double Seconds(const std::function<bool()>& run) {
  const auto start = std::chrono::steady_clock::now();
  if (!run()) {
    std::fprintf(stderr, "fat_bench: a run failed\n");
    std::exit(1);
  }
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

}  // namespace

int main() {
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
  if (!Shell("mkfs.vfat -F 32 -C '" + image.string() + "' 262144 >/dev/null 2>&1")) return 1;
  Mount mount;
  if (!Shell("fusefat -o rw+ '" + image.string() + "' '" + a.string() + "' >/dev/null 2>&1")) return 1;
  mount.dir = a.string();
  for (const std::string& dir : dirs) fs::create_directories(a / "MANY" / dir);

  gp::DriveTable table;
  table.SetDrive('C', c.string(), "/");
  table.SetDrive('A', a.string(), "/");
  table.StartDrive = 'C';
  double gpCopy = 0;
  {
    Engine engine(table);
    gpCopy = Seconds([&] {
      for (std::size_t d = 0; d < dirs.size(); ++d) {
        gp::DirNode from{dirs[d], nullptr, nullptr, kPerDirectory, "C:\\MANY\\" + dirs[d] + "\\"};
        gp::DirNode into{dirs[d], nullptr, nullptr, 0, "A:\\MANY\\" + dirs[d] + "\\"};
        gp::BatchStop stop;
        gp::CopyLedger ledger;
        const gp::CopyDestination to{'A', into.Path, &into};
        for (const std::string& name : names[d]) {
          if (!gp::CopyOneFile(engine.p.m, engine.p.frame, from, name, to, stop, ledger) || stop.Raised)
            return false;
          gp::SettleCopiesIfDue(engine.p.m, engine.p.frame, ledger);
        }
        gp::SettleCopies(engine.p.m, engine.p.frame, ledger);
        if (!engine.service.FinishCommand()) return false;
      }
      return true;
    });
  }
  const double cpCopy = Seconds([&] {
    return Shell("cp -r --preserve=timestamps '" + (c / "MANY").string() + "' '" +
                 (a / "REF").string() + "'");
  });
  std::printf(
      "back-up of %d files of 4 KiB in %zu directories to FAT (fusefat): gp %.2f s, cp -r "
      "--preserve=timestamps %.2f s, "
      "ratio %.2f (goal 1.2)\n",
      kFiles, dirs.size(), gpCopy, cpCopy, gpCopy / cpCopy);

  // Every copy gets an entry in the image's .gpattrib.
  {
    Engine engine(table);
    for (std::size_t d = 0; d < dirs.size(); ++d) {
      for (const std::string& name : names[d]) {
        if (!engine.service.SetAttributes("A:\\MANY\\" + dirs[d] + "\\" + name,
                                          gp::attr::Hidden | gp::attr::Archive)) {
          return 1;
        }
      }
    }
    if (!engine.service.FinishCommand()) return 1;
  }
  std::size_t listed = 0;
  const double gpScan = Seconds([&] {
    Engine engine(table);
    for (const std::string& dir : dirs) {
      gp::FindState state;
      gp::DirEntry entry;
      for (bool ok = engine.service.FindFirst("A:\\MANY\\" + dir + "\\*.*", gp::attr::AllEntries, state,
                                              entry);
           ok; ok = engine.service.FindNext(state, entry)) {
        if (entry.name != "." && entry.name != "..") ++listed;
      }
    }
    return listed >= static_cast<std::size_t>(kFiles);
  });
  const double findScan = Seconds([&] {
    return Shell("find '" + (a / "MANY").string() + "' -printf '%p %s %T@ %m\\n' >/dev/null");
  });
  std::printf(
      "listing of %d files on FAT with .gpattrib: gp %.2f s, find -printf %.2f s, ratio %.2f (goal "
      "1.5)\n",
      kFiles, gpScan, findScan, gpScan / findScan);
  mount.Unmount();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
