// Two programs backing up the same files into one destination at once. Each
// copy replaces an older back-up there, so each is written under a
// temporary name, and each run's first copy into the directory clears away
// what dead runs left: it must never take the other program's copies under
// way for such leftovers. Both finish every copy, and the destination holds
// the files whole and nothing else.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_entries.h"
#include "ops/engine_fixture.h"
#include "ops/engine_session.h"

namespace gp::test {
namespace {

constexpr int kFiles = 2000;
// Each program starts again this often, so that the first copy of a run,
// which clears the directory, meets the other's copies many times.
constexpr int kFilesPerRun = 100;

std::string Name(int i) {
  char n[16];
  std::snprintf(n, sizeof n, "F%04d.DAT", i);
  return n;
}

// A program's whole life: every file, run after run. It exits with 1 after
// the first copy that failed, told on standard error.
[[noreturn]] void BackUpAllAndExit(const DriveTable& table) {
  for (int from = 0; from < kFiles; from += kFilesPerRun) {
    EngineSession run(table);
    for (int i = from; i < from + kFilesPerRun; ++i) {
      bool copied = false;
      try {
        copied = run.Copy(Name(i));
      } catch (...) {  // a message, with no key to answer it
      }
      if (!copied) {
        std::fprintf(stderr, "process %d, %s: %s\n", static_cast<int>(getpid()), Name(i).c_str(),
                     run.MessageRow().c_str());
        _exit(1);
      }
    }
    // Not settled: marking the sources backed up changes them under the
    // other program's copies, which it rightly tells as a change.
  }
  _exit(0);
}

TEST(CopyTwoRuns, TwoProgramsCopyingIntoOneDirectoryBothFinish) {
  TempDrive c{'C'};
  TempDrive a{'A'};
  if (!c.SupportsXattrs() || !a.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
  for (int i = 0; i < kFiles; ++i) {
    c.WriteFile("DOCS/" + Name(i), Pattern(4096, static_cast<unsigned>(i)));
    a.WriteFile(Name(i), "an older back-up");
  }
  DriveTable table = c.Table();
  a.AddTo(table);

  pid_t runs[2];
  for (pid_t& run : runs) {
    run = fork();
    if (run == 0) BackUpAllAndExit(table);
    ASSERT_GT(run, 0);
  }
  for (const pid_t run : runs) {
    int status = 0;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(a.Root())) {
    const std::string name = e.path().filename().string();
    EXPECT_FALSE(IsPrivateHostName(name)) << name;
    ++entries;
  }
  EXPECT_EQ(entries, kFiles);
  for (int i = 0; i < kFiles; i += 97) {
    EXPECT_TRUE(a.ReadFile(Name(i)) == Pattern(4096, static_cast<unsigned>(i))) << Name(i);
  }
}

}  // namespace
}  // namespace gp::test
