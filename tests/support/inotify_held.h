#pragma once
// How many inotify instances this process holds. A machine can run out of
// them (a per-user limit, shared by every test running at once); without
// one, the program still works but trusts no name table it keeps, so the
// paths that build on a watched table are not taken.

#include <filesystem>
#include <string>
#include <system_error>

namespace gp::test {

inline int InotifyInstancesHeld() {
  int held = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec).string() == "anon_inode:inotify") ++held;
  }
  return held;
}

}  // namespace gp::test
