#pragma once
// A real file system without user extended attributes mounted on a
// directory for one test: a ramfs, or a FAT16 image (mkfs.vfat) through
// fusefat. Both need root (and FAT /dev/fuse and the two tools); Mount says
// why not, for the test to skip. Unmounted when the object goes, whatever
// the test did. A FAT image can be checked with fsck.vfat between two
// mounts, and mounted again to read what reached it.

#include <dirent.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <unistd.h>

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
    return MountAgain();
  }

  // The FAT image mounted once more on its directory, after CheckImage.
  std::string MountAgain() {
    const std::string image = imageDir_ + "/fat.img";
    const std::string mountCmd = "fusefat -o rw+ '" + image + "' '" + dir_ + "' >/dev/null 2>&1";
    if (std::system(mountCmd.c_str()) != 0) return "fusefat failed";
    mounted_ = true;
    struct statfs fs;
    if (statfs(dir_.c_str(), &fs) != 0 || static_cast<unsigned long>(fs.f_type) != 0x65735546) {
      return "fusefat mounted nothing";
    }
    return {};
  }

  // Unmounts the FAT image (whatever holds its files open must be gone) and
  // runs `fsck.vfat -n` on it: empty when it finds the image clean, else
  // what it reported.
  std::string CheckImage() {
    Detach();
    const std::string cmd = "fsck.vfat -n '" + imageDir_ + "/fat.img' 2>&1";
    FILE* out = popen(cmd.c_str(), "r");
    if (out == nullptr) return "cannot run fsck.vfat";
    std::string report;
    char line[512];
    while (std::fgets(line, sizeof line, out) != nullptr) report += line;
    const int status = pclose(out);
    return status == 0 ? std::string() : report;
  }

  // A ramfs made read-only, as a write-protected stick is.
  bool RemountReadOnly() {
    return kind_ == FsKind::Ramfs &&
           mount("ramfs", dir_.c_str(), "ramfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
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
        const std::string cmd =
            "fusermount -u '" + dir_ + "' >/dev/null 2>&1 || umount -l '" + dir_ + "'";
        static_cast<void>(std::system(cmd.c_str()));
        ImageLetGo();
      }
      mounted_ = false;
    }
  }

  // fusefat may still be writing the image out after the unmount returned:
  // waits (a few seconds at most) until no process holds it open.
  void ImageLetGo() const {
    const std::string image = imageDir_ + "/fat.img";
    for (int tries = 0; tries < 500 && ImageHeld(image); ++tries) usleep(10000);
  }
  static bool ImageHeld(const std::string& image) {
    DIR* procs = opendir("/proc");
    if (procs == nullptr) return false;
    bool held = false;
    while (dirent* proc = readdir(procs)) {
      if (proc->d_name[0] < '0' || proc->d_name[0] > '9') continue;
      const std::string fdDir = std::string("/proc/") + proc->d_name + "/fd";
      DIR* fds = opendir(fdDir.c_str());
      if (fds == nullptr) continue;
      while (dirent* fd = readdir(fds)) {
        char target[4096];
        const ssize_t n = readlink((fdDir + "/" + fd->d_name).c_str(), target, sizeof target);
        if (n > 0 && image.compare(0, std::string::npos, target, static_cast<std::size_t>(n)) == 0)
          held = true;
      }
      closedir(fds);
      if (held) break;
    }
    closedir(procs);
    return held;
  }

  FsKind kind_ = FsKind::Ramfs;
  std::string dir_;
  std::string imageDir_;
  bool mounted_ = false;
};

}  // namespace gp::test
