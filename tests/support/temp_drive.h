#pragma once
// A temporary host directory mapped as a drive, removed with everything in it
// when the fixture goes. Helpers write and read files by host path relative
// to the drive's root ("SRC/MAIN.C") and reach the raw extended attributes,
// so a test can set up what another program would have left on disk.
//
//   gp::test::TempDrive c('C');
//   c.WriteFile("SRC/MAIN.C", "int x;");
//   gp::HostFileService fs(c.Table());
//
// Several drives: build one table and add each: a.AddTo(table).

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "host/drive_table.h"

namespace gp::test {

class TempDrive {
 public:
  explicit TempDrive(char letter = 'C') : letter_(letter) {
    std::string pattern = (std::filesystem::temp_directory_path() / "gp-drive-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~TempDrive() {
    std::error_code ec;
    // Give back write permission first so nothing read-only blocks removal
    // when the tests do not run as root.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::none, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(root_, ec);
  }
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  char Letter() const { return letter_; }
  const std::string& Root() const { return root_; }
  std::string HostPath(std::string_view rel) const {
    return rel.empty() ? root_ : root_ + "/" + std::string(rel);
  }

  // A table with this drive only, started at its root (or in startDir, host
  // names below the root separated by '/').
  DriveTable Table(std::string_view startDir = {}) const {
    DriveTable table;
    AddTo(table);
    table.StartDrive = letter_;
    std::stringstream parts{std::string(startDir)};
    for (std::string part; std::getline(parts, part, '/');) {
      if (!part.empty()) table.StartDir.push_back(part);
    }
    return table;
  }
  void AddTo(DriveTable& table) const { table.SetDrive(letter_, root_, "/"); }

  // Writes a file, making the directories above it.
  void WriteFile(std::string_view rel, std::string_view content) const {
    std::filesystem::path p(HostPath(rel));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
  }
  void AppendFile(std::string_view rel, std::string_view content) const {
    std::ofstream out(HostPath(rel), std::ios::binary | std::ios::app);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot append to " + HostPath(rel));
  }
  std::string ReadFile(std::string_view rel) const {
    std::ifstream in(HostPath(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(std::string_view rel) const {
    struct stat st;
    return lstat(HostPath(rel).c_str(), &st) == 0;
  }
  void MakeDir(std::string_view rel) const { std::filesystem::create_directories(HostPath(rel)); }
  // Sets the modification (and access) time, to the nanosecond.
  void SetMtime(std::string_view rel, std::int64_t sec, long nsec = 0) const {
    const timespec times[2] = {{static_cast<time_t>(sec), nsec}, {static_cast<time_t>(sec), nsec}};
    if (utimensat(AT_FDCWD, HostPath(rel).c_str(), times, 0) != 0)
      throw std::runtime_error("utimensat failed on " + HostPath(rel));
  }

  // Waits until the change and modification times of `rel` lie more than
  // `age` behind the clock, which the layer asks of an entry before it
  // keeps what it read of it (SettleAges: a service given short ones is
  // waited for in milliseconds). Polls the condition; false when it does
  // not come within a minute.
  bool WaitUntilSettled(std::string_view rel, std::chrono::nanoseconds age) const {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    const auto since1970 = [](const timespec& t) {
      return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    for (;;) {
      struct stat st;
      if (lstat(HostPath(rel).c_str(), &st) != 0) return false;
      timespec now{};
      // The coarse clock, the slower of the two the layer reads.
      clock_gettime(CLOCK_REALTIME_COARSE, &now);
      if (std::max(since1970(st.st_mtim), since1970(st.st_ctim)) + age < since1970(now)) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Raw extended attributes; nullopt when the attribute is absent.
  std::optional<std::string> GetXattr(std::string_view rel, const char* name) const {
    std::string path = HostPath(rel);
    char buffer[4096];
    ssize_t n = getxattr(path.c_str(), name, buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
  }
  void SetXattr(std::string_view rel, const char* name, std::string_view value) const {
    std::string path = HostPath(rel);
    if (setxattr(path.c_str(), name, value.data(), value.size(), 0) != 0) {
      throw std::runtime_error("setxattr failed on " + path);
    }
  }
  void RemoveXattr(std::string_view rel, const char* name) const {
    std::string path = HostPath(rel);
    removexattr(path.c_str(), name);
  }

  // Whether this directory's file system keeps user extended attributes;
  // tests that need them skip otherwise.
  bool SupportsXattrs() const {
    const char* probe = "user.gp-probe";
    if (setxattr(root_.c_str(), probe, "1", 1, 0) != 0) return false;
    removexattr(root_.c_str(), probe);
    return true;
  }

 private:
  char letter_;
  std::string root_;
};

}  // namespace gp::test
