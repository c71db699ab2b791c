// The unattended back-up where files fail and where the run is cut short:
// what fails is named and the rest copied; a kill or a stop counts only
// what reached the medium.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "app/backup_fixture.h"
#include "ops/backup_log.h"
#include "support/ordinary_user.h"

namespace gp::test {
namespace {

namespace fs = std::filesystem;

// Checks that a back-up which cannot finish everything stays truthful: a file that fails is
// reported and stays changed, and a run that is cut short marks and records only whole copies. The
// first two tests provoke an unreadable file and a full destination within one run. The last two
// build a large tree, let RunAndCut signal a child process once its record shows a copy, and pass
// both trees to ExpectNothingCountedUnwritten. That check has to come before any further run,
// which would change the marks and the record it compares.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BackupFailures, AnUnreadableFileIsNamedAndTheRestCopied) {
  TempDrive top('C');
  if (!top.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes";
  top.WriteFile("src/a/open.txt", "open");
  top.WriteFile("src/a/secret.txt", "secret");
  top.WriteFile("src/b/open too.txt", "open too");
  top.MakeDir("dst");
  // Mode 0 does not keep root from reading, which is why the run below is made as an ordinary
  // user.
  chmod(top.HostPath("src/a/secret.txt").c_str(), 0);
  const std::string src = top.HostPath("src");
  const std::string dst = top.HostPath("dst/backup");
  const std::optional<std::string> report =
      AsOrdinaryUser(top.Root(), top.HostPath("src/a/secret.txt"), [&] {
        // Findings are gathered as text and returned, and the outer test expects that text to be
        // empty.
        Findings f;
        const BackupRun run = RunBackup({src, dst});
        f.Check(run.code == 1, "exit " + std::to_string(run.code) + ", not 1");
        // "open" and "open too" make 4 + 8 = 12 bytes; the failed file adds nothing to the bytes.
        f.Check(run.out == "2 files copied (12 bytes) from 2 directories, 1 failed\n",
                "summary " + run.out);
        f.Check(run.err.find("gp: failed: a/secret.txt: Cannot open file: Permission denied") !=
                    std::string::npos,
                "stderr " + run.err);
        f.Check(ReadAll(dst + "/a/open.txt") == "open", "a/open.txt not copied");
        f.Check(ReadAll(dst + "/b/open too.txt") == "open too", "b/open too.txt not copied");
        f.Check(!fs::exists(dst + "/a/secret.txt"), "a/secret.txt copied");
        const std::string log = ReadAll(dst + "/" + std::string(kBackupLogName));
        // The failure line carries the file's size, 6 for "secret", although its content could not
        // be read.
        f.Check(log.find("failed\ta/secret.txt\t6\tCannot open file: Permission denied\n") !=
                    std::string::npos,
                "log " + log);
        // The failed file has to stay changed, so that a later run takes it up again.
        f.Check(ChangedFiles(src) == std::vector<std::string>{"a/secret.txt"}, "the others not marked");
        return f.Text();
      });
  if (!report) GTEST_SKIP() << "no user here for whom the file is unreadable";
  EXPECT_EQ(*report, "");
}

TEST(BackupFailures, AFileThatDoesNotFitFailsAndTheOthersAreCopied) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDrive src('C');
  TempDrive dst('D');
  if (!src.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes";
  // Mounted over the destination's root, so the whole back-up, its record included, has to fit in
  // 256 KiB.
  if (mount("tmpfs", dst.Root().c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount";
  src.WriteFile("a/small.txt", "small");
  // 1 MiB cannot fit in 256 KiB. The name places it between the two small files, so the copy of
  // c/small too.txt shows that the run goes on after a failure.
  src.WriteFile("b/large.bin", std::string(1 << 20, 'L'));
  src.WriteFile("c/small too.txt", "small too");
  const BackupRun run = RunBackup({src.Root(), dst.Root()});
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(run.out, "2 files copied (14 bytes) from 2 directories, 1 failed\n");
  EXPECT_NE(run.err.find("gp: failed: b/large.bin: Not enough space in drive D"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadAll(dst.HostPath("a/small.txt")), "small");
  EXPECT_EQ(ReadAll(dst.HostPath("c/small too.txt")), "small too");
  // No part of the file may be left under its final name.
  EXPECT_FALSE(fs::exists(dst.HostPath("b/large.bin")));
  EXPECT_EQ(ChangedFiles(src.Root()), std::vector<std::string>{"b/large.bin"});
  const std::string log = ReadAll(dst.HostPath(kBackupLogName));
  EXPECT_NE(log.find("failed\tb/large.bin\t1048576\tNot enough space in drive D\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("2 files copied (14 bytes) from 2 directories, 1 failed\n"), std::string::npos);
  // Comes last, since the copies vanish with the mount. The checks after the mount are all EXPECT,
  // which do not return early, so a failed one cannot leave it mounted. MNT_DETACH detaches the
  // mount even if it is still in use.
  umount2(dst.Root().c_str(), MNT_DETACH);
}

// A run in a child process, stopped by `signal` once its record tells of
// a first copy put on the medium.
struct CutRun {
  // The raw status from waitpid, to be read with WIFSIGNALED, WIFEXITED and WEXITSTATUS.
  int status = 0;
  std::string out;
};

CutRun RunAndCut(const std::string& src, const std::string& dst, int signal) {
  // Kept beside the destination directory, so the child's output does not mix with the copies.
  const std::string out = dst + ".out";
  const std::string log = dst + "/" + std::string(kBackupLogName);
  // Empties the stdio buffers before the fork, so the child inherits no pending output that it
  // could write a second time.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    std::FILE* o = std::fopen(out.c_str(), "w");
    std::FILE* e = std::fopen((dst + ".err").c_str(), "w");
    // _exit keeps the child from running the test program's own exit work and from unwinding into
    // the parent's fixtures.
    _exit(RunBackupCommand({"--backup", src, dst}, o, e));
  }
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The leading newline skips the record's start line and matches a whole entry. Until the log
  // exists ReadAll returns an empty string, so the wait simply goes on, for 60 seconds at most.
  while (ReadAll(log).find("\ncopied\t") == std::string::npos &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  kill(child, signal);
  CutRun run;
  // Waits for the child's end before its output is read, so the text is complete.
  waitpid(child, &run.status, 0);
  run.out = ReadAll(out);
  return run;
}

// Large enough that the run settles its first copies well before its end.
void MakeLargeTree(TempDrive& src) {
  // Ten files of 64 MiB, 640 MiB in all, spread by i % 3: d0 gets f0, f3, f6 and f9, d1 and d2
  // three each.
  const std::string block(std::size_t{64} << 20, 'x');
  for (int i = 0; i < 10; ++i) {
    std::string rel = "d";
    rel += std::to_string(i % 3);
    rel += "/f";
    rel += std::to_string(i);
    src.WriteFile(rel, block);
  }
}

// Each source that reads as backed up has its whole copy; each copy the
// record tells of is one of those.
void ExpectNothingCountedUnwritten(const TempDrive& src, const std::string& dst) {
  const std::vector<std::string> changed = ChangedFiles(src.Root());
  const std::set<std::string> still(changed.begin(), changed.end());
  std::set<std::string> marked;
  for (const auto& e : fs::recursive_directory_iterator(src.Root())) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), src.Root()).string();
    // A file that still reads as changed is allowed to have no copy; only marked ones are held to
    // account.
    if (still.count(rel) != 0) continue;
    marked.insert(rel);
    EXPECT_EQ(fs::file_size(dst + "/" + rel), fs::file_size(e.path())) << rel;
  }
  std::set<std::string> logged;
  for (const std::string& line : Lines(ReadAll(dst + "/" + std::string(kBackupLogName)))) {
    if (line.rfind("copied\t", 0) != 0) continue;
    // Takes the name between "copied" with its tab, 7 characters, and the last tab: for d0/f0 that
    // tab is at 12, giving 5 characters from 7. Names are not unescaped, which suits the plain
    // ones of MakeLargeTree.
    logged.insert(line.substr(7, line.rfind('\t') - 7));
  }
  // Equality works both ways: a recorded copy whose source is unmarked fails, and so does a marked
  // source that the record does not name.
  EXPECT_EQ(logged, marked);
  // Without a single marked file the checks above would pass while proving nothing.
  EXPECT_FALSE(marked.empty());
}

TEST(BackupFailures, AKillLosesNothingAndCountsNothingUnwritten) {
  TempDrive src('C');
  TempDrive dst('D');
  if (!src.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes";
  MakeLargeTree(src);
  const CutRun cut = RunAndCut(src.Root(), dst.HostPath("b"), SIGKILL);
  // If the child had ended by itself before the signal, there would be no cut to examine, so the
  // test stops here.
  ASSERT_TRUE(WIFSIGNALED(cut.status));
  ExpectNothingCountedUnwritten(src, dst.HostPath("b"));
  // The next run takes what is left, and clears away what the dead one left.
  const std::size_t left = ChangedFiles(src.Root()).size();
  const BackupRun rest = RunBackup({src.Root(), dst.HostPath("b")});
  EXPECT_EQ(rest.code, 0) << rest.err;
  EXPECT_EQ(rest.out.rfind(std::to_string(left) + " files copied", 0), 0u) << rest.out;
  EXPECT_EQ(ChangedFiles(src.Root()), std::vector<std::string>{});
  for (const auto& e : fs::recursive_directory_iterator(dst.HostPath("b")))
    EXPECT_EQ(e.path().filename().string().rfind(".gpcopy-", 0), std::string::npos) << e.path();
}

TEST(BackupFailures, SigtermStopsBetweenFilesWithWhatIsWrittenCounted) {
  TempDrive src('C');
  TempDrive dst('D');
  if (!src.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes";
  MakeLargeTree(src);
  const CutRun cut = RunAndCut(src.Root(), dst.HostPath("b"), SIGTERM);
  ASSERT_TRUE(WIFEXITED(cut.status));
  // 128 + 15, the usual exit code for SIGTERM. The command ends by itself here, unlike under
  // SIGKILL.
  EXPECT_EQ(WEXITSTATUS(cut.status), 143);
  ExpectNothingCountedUnwritten(src, dst.HostPath("b"));
  const std::size_t marked = 10 - ChangedFiles(src.Root()).size();
  EXPECT_LT(marked, 10u) << "the run was not stopped";
  EXPECT_EQ(cut.out.rfind(std::to_string(marked) + " files copied", 0), 0u) << cut.out;
  const std::string log = ReadAll(dst.HostPath("b/" + std::string(kBackupLogName)));
  // The newline ties the number to the start of a line, so a count of 3 is not found inside a
  // longer number.
  std::string summary = "\n";
  summary += std::to_string(marked);
  summary += " files copied";
  EXPECT_NE(log.find(summary), std::string::npos) << log;
}

}  // namespace
}  // namespace gp::test
