// A back-up copy whose process dies part way: a child process copies a large
// source over an older back-up and is killed while the copy is being
// written. The older back-up must survive whole under its name, the source
// must still read as changed, and the next run's copy must clear away what
// the dead one left and put a complete copy in place. A process that has
// the terminating signals remove its temporaries, as the program does,
// leaves nothing for the next run when one of them ends it.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/live_copies.h"
#include "ops/engine_fixture.h"
#include "ops/engine_session.h"
#include "support/file_queries.h"

namespace gp::test {
namespace {

// Large enough that the copy is still being written well after the kill
// point, small enough that a full copy takes a fraction of a second.
constexpr std::uint64_t kSourceSize = std::uint64_t{512} << 20;
constexpr std::uint64_t kKillAt = std::uint64_t{64} << 20;
constexpr std::size_t kOldBackupSize = 50 * 1024;
constexpr std::size_t kBlock = std::size_t{1} << 20;

// The child's whole life: one copy, settled as a batch settles it. Its exit
// status tells the parent the copy ended before it was killed.
[[noreturn]] void CopyAndExit(const DriveTable& table, bool removeOnSignals) {
  if (removeOnSignals) RemoveLiveCopiesOnSignals();
  int status = 3;
  try {
    EngineSession run(table);
    const bool copied = run.Copy("BIG.DAT");
    run.Settle();
    status = copied ? 0 : 1;
  } catch (...) {
  }
  _exit(status);
}

// The copy temporaries in a host directory, with their sizes.
struct Temporary {
  std::string name;
  std::uint64_t size = 0;
};
std::vector<Temporary> Temporaries(const std::string& dir) {
  std::vector<Temporary> found;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return found;
  while (const dirent* e = readdir(d)) {
    if (std::strncmp(e->d_name, ".gpcopy-", 8) != 0) continue;
    struct stat st {};
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      found.push_back({e->d_name, static_cast<std::uint64_t>(st.st_size)});
    }
  }
  closedir(d);
  return found;
}

// Whether two host files hold the same bytes, read a block at a time.
bool SameBytes(const std::string& a, const std::string& b) {
  const int fa = open(a.c_str(), O_RDONLY | O_CLOEXEC);
  const int fb = open(b.c_str(), O_RDONLY | O_CLOEXEC);
  bool same = fa >= 0 && fb >= 0;
  std::vector<char> ba(kBlock), bb(kBlock);
  while (same) {
    const ssize_t na = read(fa, ba.data(), ba.size());
    const ssize_t nb = read(fb, bb.data(), bb.size());
    same = na == nb && na >= 0 && std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) == 0;
    if (na <= 0) break;
  }
  if (fa >= 0) close(fa);
  if (fb >= 0) close(fb);
  return same;
}

class CopyKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!c.SupportsXattrs() || !a.SupportsXattrs()) {
      GTEST_SKIP() << "the temporary directory keeps no user extended attributes";
    }
    c.MakeDir("DOCS");
    WriteSource();
    table = c.Table();
    a.AddTo(table);
  }

  // Real bytes all the way, no two blocks alike: holes or repeated blocks
  // would copy faster than the data a back-up really moves.
  void WriteSource() {
    const std::string block = Pattern(kBlock, 7);
    const std::string path = c.HostPath("DOCS/BIG.DAT");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    std::string chunk = block;
    for (std::uint64_t done = 0; done < kSourceSize; done += kBlock) {
      std::memcpy(chunk.data(), &done, sizeof done);
      ASSERT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    }
    ASSERT_EQ(close(fd), 0);
  }

  // An earlier run's back-up, as that copy left it: its bytes, its time and
  // the archive bit every copy carries.
  void WriteOldBackup() {
    std::filesystem::remove(a.HostPath("BIG.DAT"));
    a.WriteFile("BIG.DAT", oldBackup);
    a.SetXattr("BIG.DAT", kDosAttribXattr, std::string("0x20\0", 5));
    timespec times[2] = {{1600000000, 5}, {1600000000, 5}};
    ASSERT_EQ(utimensat(AT_FDCWD, a.HostPath("BIG.DAT").c_str(), times, 0), 0);
  }

  // Starts the child's copy and delivers `sig` once its temporary has
  // grown past kKillAt. Gives the temporary's name, empty after a failure.
  std::string KillMidCopy(int sig, bool removeOnSignals) {
    // Where the machine has no inotify instance or watch left, the
    // temporary is looked at every millisecond instead.
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch >= 0 &&
        inotify_add_watch(watch, a.Root().c_str(), IN_MODIFY | IN_CREATE | IN_MOVED_TO) < 0) {
      close(watch);
      watch = -1;
    }
    const pid_t child = fork();
    if (child == 0) CopyAndExit(table, removeOnSignals);
    const int exited = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    EXPECT_GE(child, 0);
    EXPECT_GE(exited, 0);

    // Every write to the temporary wakes the parent; so does the child's end.
    std::string temporary;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool childGone = false;
    while (temporary.empty() && !childGone && child > 0 && exited >= 0) {
      for (const Temporary& t : Temporaries(a.Root())) {
        if (t.size >= kKillAt) temporary = t.name;
      }
      if (!temporary.empty()) {
        kill(child, sig);
        break;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd fds[2] = {{exited, POLLIN, 0}, {watch, POLLIN, 0}};
      if (poll(fds, watch >= 0 ? 2 : 1, watch >= 0 ? static_cast<int>(left.count()) : 1) < 0) break;
      char events[4096];
      while (watch >= 0 && read(watch, events, sizeof events) > 0) {
      }
      childGone = (fds[0].revents & POLLIN) != 0;
    }
    if (temporary.empty() && child > 0 && !childGone) kill(child, SIGKILL);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (exited >= 0) close(exited);
    if (watch >= 0) close(watch);
    if (temporary.empty()) {
      ADD_FAILURE() << (childGone
                            ? "the copy ended (status " + std::to_string(status) + ") before the kill"
                            : "the copy never reached the kill point");
      return {};
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "child status " << status;
    return temporary;
  }

  TempDrive c{'C'};
  TempDrive a{'A'};
  DriveTable table;
  const std::string oldBackup = Pattern(kOldBackupSize, 3);
};

TEST_F(CopyKillTest, KilledCopyLeavesTheOldBackupAndTheNextRunClearsUp) {
  struct Case {
    int sig;
    bool removeOnSignals;  // as the program has them
    const char* name;
  };
  // Nothing catches SIGKILL; a process that does not catch SIGTERM dies of
  // it at once as well.
  const Case cases[] = {{SIGKILL, true, "SIGKILL"},
                        {SIGTERM, false, "SIGTERM, not caught"},
                        {SIGTERM, true, "SIGTERM"},
                        {SIGHUP, true, "SIGHUP"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteOldBackup();
    const std::string temporary = KillMidCopy(k.sig, k.removeOnSignals);
    ASSERT_FALSE(temporary.empty());

    // The dead copy is only ever its temporary: the old back-up is whole
    // under the real name, with its time and attributes.
    EXPECT_TRUE(a.ReadFile("BIG.DAT") == oldBackup) << "the older back-up was touched";
    struct stat st {};
    ASSERT_EQ(stat(a.HostPath("BIG.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 5);
    const bool removed = k.removeOnSignals && k.sig != SIGKILL;
    EXPECT_EQ(a.Exists(temporary), !removed);

    {
      // A new run: the source has not been backed up, and the leftover is
      // no file of the drive.
      EngineSession next(table);
      EXPECT_EQ(next.Attr("C:\\DOCS\\BIG.DAT"), attr::Archive);
      EXPECT_EQ(next.Attr("A:\\BIG.DAT"), attr::Archive);
      EXPECT_EQ(next.ListA(), std::vector<std::string>{"BIG.DAT"});

      // Its first copy into the directory clears the leftover away and
      // replaces the old back-up with a whole copy.
      EXPECT_TRUE(next.Copy("BIG.DAT"));
      EXPECT_EQ(next.keys.Read(), 0u);
      EXPECT_TRUE(Temporaries(a.Root()).empty()) << "a temporary is left after the next copy";
      EXPECT_TRUE(SameBytes(c.HostPath("DOCS/BIG.DAT"), a.HostPath("BIG.DAT")))
          << "the new copy differs";
      struct stat src {
      }, dst{};
      ASSERT_EQ(stat(c.HostPath("DOCS/BIG.DAT").c_str(), &src), 0);
      ASSERT_EQ(stat(a.HostPath("BIG.DAT").c_str(), &dst), 0);
      EXPECT_EQ(dst.st_mtim.tv_sec, src.st_mtim.tv_sec);
      EXPECT_EQ(dst.st_mtim.tv_nsec, src.st_mtim.tv_nsec);
      // Not settled: syncing half a gigabyte per case would dominate the
      // test, and the source's marking after a sync is tested on its own.
      // Unsettled, the source still reads as changed for the next case.
    }
  }
}

}  // namespace
}  // namespace gp::test
