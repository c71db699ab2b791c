// The settings file under conditions only a child process can give: another
// user who may not read it, and a save killed part-way through.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/program.h"
#include "files/file_list.h"
#include "files/file_list_load.h"
#include "frame/program_exit.h"
#include "frame/settings_file.h"
#include "support/test_program.h"

namespace gp {
namespace {

using test::TestProgram;

constexpr int kLoadWentOn = 100;
constexpr int kCannotBecomeNobody = 101;
constexpr int kCannotBeTraced = 102;

std::string RecordBytes(const Settings& s) {
  auto r = EncodeSettings(s);
  return std::string(r.begin(), r.end());
}

std::set<std::string> HostNames(const test::TempDrive& drive) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(drive.Root())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Everything the child writes on fd 2 until it ends, and how it ended.
struct ChildEnd {
  std::string err;
  int status = 0;
};

ChildEnd ReadUntilEnd(pid_t pid, int fd) {
  ChildEnd end;
  char buffer[512];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    end.err.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  waitpid(pid, &end.status, 0);
  return end;
}

// Another user may not read a root's file, nor his own of mode 0000: either
// way the start says the file cannot be read, and why, and does not call it
// read-only (the second one's owner may not write it, which is what made it
// read-only to the old load).
TEST(SettingsFileChild, AFileThatCannotBeReadStopsTheStartSayingSo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the load as nobody";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  struct Case {
    const char* what;
    bool nobodysOwn;
    mode_t mode;
  } cases[] = {{"root's, mode 0600", false, 0600}, {"nobody's own, mode 0000", true, 0000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    const std::string record = RecordBytes(Settings{});
    t.drive.WriteFile("gpprms.dat", record);
    const std::string host = t.drive.HostPath("gpprms.dat");
    ASSERT_EQ(chmod(t.drive.Root().c_str(), 0755), 0);
    if (c.nobodysOwn) {
      ASSERT_EQ(chown(host.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ASSERT_EQ(chmod(host.c_str(), c.mode), 0);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipeFds[0]);
      dup2(pipeFds[1], 2);
      if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(kCannotBecomeNobody);
      Program& p = t.Start();
      try {
        LoadSettings(p.m, p.frame);
      } catch (const ProgramExit& exit) {
        _exit(exit.code);
      }
      _exit(kLoadWentOn);
    }
    close(pipeFds[1]);
    ChildEnd end = ReadUntilEnd(pid, pipeFds[0]);
    ASSERT_TRUE(WIFEXITED(end.status));
    ASSERT_NE(WEXITSTATUS(end.status), kCannotBecomeNobody);
    EXPECT_NE(WEXITSTATUS(end.status), kLoadWentOn);
    EXPECT_NE(WEXITSTATUS(end.status), 0);
    EXPECT_NE(end.err.find("C:\\gpprms.dat cannot be read: "), std::string::npos) << end.err;
    EXPECT_NE(end.err.find("Permission denied"), std::string::npos) << end.err;
    EXPECT_EQ(end.err.find("read-only"), std::string::npos) << end.err;
    EXPECT_EQ(end.err.find("creating"), std::string::npos) << end.err;
    EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), record);
  }
}

// Another user's file in a directory anyone may write: read for the
// settings, and left as it is, though the directory would let it be
// replaced.
TEST(SettingsFileChild, AFileOfAnotherUserIsReadAndLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  TestProgram t;
  Settings s;
  s.CopyImmediate = true;
  const std::string record = RecordBytes(s);
  t.drive.WriteFile("gpprms.dat", record);
  const std::string host = t.drive.HostPath("gpprms.dat");
  ASSERT_EQ(chmod(t.drive.Root().c_str(), 0777), 0);
  ASSERT_EQ(chmod(host.c_str(), 0644), 0);
  struct stat before;
  ASSERT_EQ(stat(host.c_str(), &before), 0);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(kCannotBecomeNobody);
    Program& p = t.Start();
    try {
      LoadSettings(p.m, p.frame);
      if (!p.frame.settings.CopyImmediate) _exit(1);
      p.frame.settings.CopyImmediate = false;
      std::string why;
      if (!SaveSettings(p.m.fs, p.frame, why)) _exit(1);
    } catch (const ProgramExit& exit) {
      _exit(exit.code == 0 ? 1 : exit.code);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), kCannotBecomeNobody);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), record);
  EXPECT_EQ(HostNames(t.drive), std::set<std::string>{"gpprms.dat"});
  struct stat after;
  ASSERT_EQ(stat(host.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
}

// How a save run under a tracer that kills it before one of its system
// calls left the drive.
enum class Killed { BeforeTheEnd, NotAtAll, CannotTrace };

// Where the tracer kills the save: before its n-th system call, or before
// the first rename. The number of calls before the rename may differ from
// one run to the next (a cache that was read, a wait that found nothing),
// so a sweep over n alone can step over the one call that matters.
struct KillAt {
  int nth = 0;
  bool rename = false;
};

bool IsRename(long nr) {
#ifdef SYS_rename
  if (nr == SYS_rename) return true;
#endif
  return nr == SYS_renameat || nr == SYS_renameat2;
}

// At a system call stop: whether the child is entering the call, and its
// number (-1 where the kernel cannot tell). A kernel that cannot tell
// leaves `entering` to the caller's count of stops.
void AtCallStop(pid_t pid, bool& entering, long& nr) {
  __ptrace_syscall_info info{};
  nr = -1;
  if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) return;
  entering = info.op == PTRACE_SYSCALL_INFO_ENTRY;
  if (entering) nr = static_cast<long>(info.entry.nr);
}

// The child loads the settings, changes them, stops itself, and saves once
// it is let go; the tracer counts the system calls of the save from there.
Killed SaveKilledAt(TestProgram& t, const Settings& changed, KillAt at) {
  const pid_t pid = fork();
  if (pid < 0) return Killed::CannotTrace;
  if (pid == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kCannotBeTraced);
    Program& p = t.Start();
    LoadSettings(p.m, p.frame);
    p.frame.settings = changed;
    raise(SIGSTOP);
    std::string why;
    _exit(SaveSettings(p.m.fs, p.frame, why) ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFSTOPPED(status)) return Killed::CannotTrace;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int entries = 0;
  bool entering = true;
  int deliver = 0;
  for (;;) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
    deliver = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) || WIFSIGNALED(status)) return Killed::NotAtAll;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      deliver = WSTOPSIG(status);  // a signal of the child's own: handed on
      continue;
    }
    long nr = -1;
    AtCallStop(pid, entering, nr);
    if (entering && (++entries == at.nth || (at.rename && IsRename(nr)))) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return Killed::BeforeTheEnd;
    }
    entering = !entering;
  }
}

struct SaveLeft {
  bool old = false;  // the old settings file is still there
  int temporaries = 0;
};

// What a killed save left on the drive: the old settings or the new ones,
// whole, and temporaries that are hidden, complete and not listed by
// default.
SaveLeft CheckWhatASaveLeft(TestProgram& t, const std::string& oldFile, const std::string& newFile) {
  SaveLeft out;
  const std::string left = t.drive.ReadFile("gpprms.dat");
  out.old = left == oldFile;
  if (!out.old) {
    EXPECT_EQ(left, newFile);
  }
  for (const auto& entry : std::filesystem::directory_iterator(t.drive.Root())) {
    const std::string name = entry.path().filename().string();
    if (name == "gpprms.dat") continue;
    ++out.temporaries;
    EXPECT_EQ(name.rfind(".gpprms.dat.tmp-", 0), 0u) << name;
    EXPECT_EQ(t.drive.ReadFile(name), newFile) << name;  // only ever named when complete
  }
  Program& p = t.Start();
  FileList list;
  EXPECT_TRUE(LoadFileList(p.m, p.frame, p.dir, list, "C:\\", true));
  for (const FileEntry* e = list.Head; e != nullptr; e = e->Next) {
    EXPECT_EQ(e->Name.Str(), "GPPRMS.DAT") << "listed by default";
  }
  // The next start reads whichever settings are there.
  LoadSettings(p.m, p.frame);
  EXPECT_EQ(p.frame.settings.GlobalDeleteSpec[0], out.old ? "*.OLD          " : "*.NEW          ");
  return out;
}

Settings OldSettings() {
  Settings s;
  s.GlobalDeleteSpec[0] = "*.OLD          ";
  return s;
}

Settings ChangedSettings() {
  Settings s;
  s.GlobalDeleteSpec[0] = "*.NEW          ";
  s.CopyImmediate = true;
  return s;
}

struct SettingsSaveKilled : ::testing::Test {
  const Settings old = OldSettings();
  const Settings changed = ChangedSettings();
  // Longer than a record, so that a save in place would leave a tail.
  const std::string oldFile = RecordBytes(old) + std::string(92, 'o');
  const std::string newFile = RecordBytes(changed);
};

// A save killed before any one of its system calls leaves the old settings
// whole or the new ones whole, never a mixture or a cut file.
TEST_F(SettingsSaveKilled, AnywhereLeavesTheOldFileOrTheNew) {
  int oldLeft = 0, newLeft = 0;
  bool finished = false;
  for (int n = 1; !finished && n < 5000; ++n) {
    SCOPED_TRACE(n);
    TestProgram t;
    t.drive.WriteFile("gpprms.dat", oldFile);
    Killed how = SaveKilledAt(t, changed, KillAt{.nth = n});
    if (how == Killed::CannotTrace) GTEST_SKIP() << "cannot trace a child process here";
    finished = how == Killed::NotAtAll;
    ++(CheckWhatASaveLeft(t, oldFile, newFile).old ? oldLeft : newLeft);
  }
  EXPECT_TRUE(finished) << "the save never ended";
  // The kills fell both before the file was replaced and after.
  EXPECT_GT(oldLeft, 0);
  EXPECT_GT(newLeft, 1);
}

// Killed just before the rename, the save leaves the old settings and the
// new ones complete under a hidden temporary name.
TEST_F(SettingsSaveKilled, BeforeTheRenameLeavesACompleteHiddenTemporary) {
  TestProgram t;
  t.drive.WriteFile("gpprms.dat", oldFile);
  Killed how = SaveKilledAt(t, changed, KillAt{.rename = true});
  if (how == Killed::CannotTrace) GTEST_SKIP() << "cannot trace a child process here";
  ASSERT_EQ(how, Killed::BeforeTheEnd) << "the save made no rename the tracer could see";
  const SaveLeft left = CheckWhatASaveLeft(t, oldFile, newFile);
  EXPECT_TRUE(left.old);
  EXPECT_EQ(left.temporaries, 1);
}

}  // namespace
}  // namespace gp
