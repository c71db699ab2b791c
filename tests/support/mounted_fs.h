#pragma once
// A real file system without user extended attributes mounted on a
// directory for one test: a ramfs, or a FAT16 image (mkfs.vfat) through
// fusefat. Both need root (and FAT /dev/fuse and the two tools); Mount says
// why not, for the test to skip. Unmounted when the object goes, whatever
// the test did.

#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace gp::test {

enum class FsKind { Ramfs, Fat };

inline const char* FsName(FsKind kind) { return kind == FsKind::Ramfs ? "ramfs" : "fat"; }

class MountedFs {
 public:
  MountedFs() = default;
  MountedFs(const MountedFs&) = delete;
  MountedFs& operator=(const MountedFs&) = delete;
  ~MountedFs() { Unmount(); }

  // Empty when mounted; else why it could not be.
  std::string Mount(FsKind kind, const std::string& dir, int kib = 16384) {
    if (geteuid() != 0) return "needs root to mount";
    kind_ = kind;
    dir_ = dir;
    if (kind == FsKind::Ramfs) {
      if (mount("ramfs", dir.c_str(), "ramfs", 0, nullptr) != 0) return "cannot mount a ramfs";
      mounted_ = true;
      return {};
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse";
    if (std::system("command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null") != 0) {
      return "fusefat or mkfs.vfat missing";
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "gp-image-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return "mkdtemp failed";
    imageDir_ = pattern;
    const std::string image = imageDir_ + "/fat.img";
    const std::string make =
        "mkfs.vfat -F 16 -C '" + image + "' " + std::to_string(kib) + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return "mkfs.vfat failed";
    const std::string mountCmd = "fusefat -o rw+ '" + image + "' '" + dir + "' >/dev/null 2>&1";
    if (std::system(mountCmd.c_str()) != 0) return "fusefat failed";
    mounted_ = true;
    struct statfs fs;
    if (statfs(dir.c_str(), &fs) != 0 || static_cast<unsigned long>(fs.f_type) != 0x65735546) {
      return "fusefat mounted nothing";
    }
    return {};
  }

  // A ramfs made read-only, as a write-protected stick is.
  bool RemountReadOnly() {
    return kind_ == FsKind::Ramfs &&
           mount("ramfs", dir_.c_str(), "ramfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

  // For a FAT image: unmounts it and has fsck.vfat look it over without
  // changing it. Its exit code (0: clean, 1: faults found; -1 where it
  // could not be run), and what it said in `report`.
  int CheckFat(std::string& report) {
    report.clear();
    if (kind_ != FsKind::Fat || imageDir_.empty()) return -1;
    Detach();
    FILE* out = popen(("fsck.vfat -n '" + imageDir_ + "/fat.img' 2>&1").c_str(), "r");
    if (out == nullptr) return -1;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) report.append(buffer, n);
    const int status = pclose(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void Unmount() {
    Detach();
    if (!imageDir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(imageDir_, ec);
      imageDir_.clear();
    }
  }

 private:
  void Detach() {
    if (mounted_) {
      if (kind_ == FsKind::Ramfs) {
        umount2(dir_.c_str(), MNT_DETACH);
      } else {
        const pid_t driver = FatDriver();
        const std::string cmd =
            "fusermount -u '" + dir_ + "' >/dev/null 2>&1 || umount -l '" + dir_ + "'";
        static_cast<void>(std::system(cmd.c_str()));
        // The driver may still be writing the image out as it ends.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (driver > 0 && kill(driver, 0) == 0 && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      mounted_ = false;
    }
  }

  // The fusefat process serving this image; 0 where none is found.
  pid_t FatDriver() const {
    const std::string image = imageDir_ + "/fat.img";
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
      const std::string pid = e.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream in(e.path() / "cmdline");
      const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (cmdline.find("fusefat") != std::string::npos && cmdline.find(image) != std::string::npos)
        return static_cast<pid_t>(std::stol(pid));
    }
    return 0;
  }

  FsKind kind_ = FsKind::Ramfs;
  std::string dir_;
  std::string imageDir_;
  bool mounted_ = false;
};

}  // namespace gp::test
