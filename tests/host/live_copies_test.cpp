// A process that has the terminating signals remove its copy temporaries
// leaves none when one of them ends it: neither the copies it has open
// through the file service, nor those its copy jobs made ahead, nor those
// that threads are making and putting in place at the moment the signal
// comes. It still dies of the signal, after the handler it had before; a
// signal it ignored stays ignored. Each case runs in a child process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dos/copy_temp_names.h"
#include "host/host_entries.h"
#include "host/host_file_service.h"
#include "host/live_copies.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::TempDrive;

// The copy temporaries in a host directory.
std::vector<std::string> Temporaries(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (IsCopyTempName(name)) found.push_back(name);
  }
  return found;
}

int WaitFor(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

bool DiedOf(int status, int sig) { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }

constexpr int kFiles = 24;

std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%02d.DAT", i);
  return name;
}

// C:\DOCS with kFiles files, each with an older back-up on A:, so that every
// copy is made under a temporary name.
class LiveCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kFiles; ++i) {
      c.WriteFile("DOCS/" + Name(i), std::string(5000, static_cast<char>('a' + i)));
      a.WriteFile(Name(i), "older");
    }
    table = c.Table();
    a.AddTo(table);
  }

  TempDrive c{'C'};
  TempDrive a{'A'};
  DriveTable table;
};

// Half the copies open through the file service, half made ahead by copy
// jobs on threads of their own and never taken: each has its temporary
// when the signal comes. Exit code 2: a temporary was not there to remove.
TEST_F(LiveCopiesTest, ATerminatingSignalRemovesTheCopiesUnderWay) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    const pid_t child = fork();
    if (child == 0) {
      RemoveLiveCopiesOnSignals();
      HostFileService fs(table);
      fs.SetCopyThreads(4);
      std::vector<FileHandle> open;
      std::vector<std::unique_ptr<FileService::CopyJob>> jobs;
      for (int i = 0; i < kFiles; ++i) {
        const std::string from = "C:\\DOCS\\" + Name(i), to = "A:\\" + Name(i);
        if (i % 2 == 0) {
          FileService::CopyTarget target;
          open.push_back(fs.CreateCopy(to, from, 1, target));
        } else if (auto job = fs.PrepareCopy(from, to, false)) {
          jobs.push_back(std::move(job));
        }
      }
      std::vector<std::thread> threads;
      threads.reserve(jobs.size());
      for (auto& job : jobs) threads.emplace_back([&job] { job->Run(nullptr); });
      for (std::thread& t : threads) t.join();
      if (Temporaries(a.Root()).size() != kFiles) _exit(2);
      raise(sig);
      _exit(0);
    }
    const int status = WaitFor(child);
    EXPECT_TRUE(DiedOf(status, sig)) << "status " << status;
    EXPECT_EQ(Temporaries(a.Root()), std::vector<std::string>{});
    for (int i = 0; i < kFiles; ++i) EXPECT_EQ(a.ReadFile(Name(i)), "older") << Name(i);
  }
}

// Threads making temporaries, writing them and putting them in place or
// removing them, as fast as they can, while the signal comes from outside:
// whatever each was doing, nothing is left.
TEST(LiveCopies, NoneIsLeftWhateverTheThreadsAreDoingAtTheSignal) {
  TempDrive d{'D'};
  const std::string& dir = d.Root();
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const int sig = round % 2 == 0 ? SIGTERM : SIGHUP;
    const pid_t child = fork();
    if (child == 0) {
      RemoveLiveCopiesOnSignals();
      const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      std::atomic<unsigned> serial{0};
      std::vector<std::thread> threads;
      threads.reserve(8);
      for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
          for (;;) {
            const std::string name = CopyTempName(getpid(), ++serial, t % 2 == 0);
            LiveCopy live;
            live.Enter(dirFd, name.c_str());
            const int fd = openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) continue;
            live.Made();
            static_cast<void>(write(fd, "copy", 4));
            close(fd);
            if (serial % 3 == 0) {
              unlinkat(dirFd, name.c_str(), 0);
            } else {
              renameat(dirFd, name.c_str(), dirFd, ("DONE" + std::to_string(t)).c_str());
            }
            live.Leave();
          }
        });
      }
      for (std::thread& t : threads) t.join();
      _exit(0);
    }
    // Until temporaries come and go, then a moment more.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Temporaries(dir).empty() && std::chrono::steady_clock::now() < deadline) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(round));
    kill(child, sig);
    const int status = WaitFor(child);
    EXPECT_TRUE(DiedOf(status, sig)) << "status " << status;
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
  }
}

void Noted(int) {
  static const char kNote[] = "noted";
  static_cast<void>(write(STDERR_FILENO, kNote, sizeof kNote - 1));
}

// A handler the process had before still runs, and the process still dies;
// a signal it ignored stays ignored and removes nothing.
TEST(LiveCopies, TheHandlerFoundRunsAndAnIgnoredSignalStaysIgnored) {
  TempDrive d{'D'};
  const std::string& dir = d.Root();
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDERR_FILENO);
    struct sigaction note {
    }, ignore{};
    note.sa_handler = Noted;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTERM, &note, nullptr);
    sigaction(SIGHUP, &ignore, nullptr);
    RemoveLiveCopiesOnSignals();
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string name = CopyTempName(getpid(), 1, false);
    LiveCopy live;
    live.Enter(dirFd, name.c_str());
    close(openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    live.Made();
    raise(SIGHUP);
    if (Temporaries(dir).size() != 1) _exit(2);
    raise(SIGTERM);
    _exit(0);
  }
  close(pipeFds[1]);
  const int status = WaitFor(child);
  char said[16] = {};
  const ssize_t n = read(pipeFds[0], said, sizeof said - 1);
  close(pipeFds[0]);
  EXPECT_TRUE(DiedOf(status, SIGTERM)) << "status " << status;
  EXPECT_EQ(std::string(said, n > 0 ? static_cast<std::size_t>(n) : 0), "noted");
  EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
}

}  // namespace
}  // namespace gp
