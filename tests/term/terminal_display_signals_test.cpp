// The terminal display takes the terminating signals for as long as it holds
// the terminal: one of them then gives the terminal back, goes on to the
// handler the program had for it (the copies remove their temporaries), and
// ends the process by that very signal. Released, it leaves the signals as it
// found them, so a
// later signal is handled as if curses had never been there (curses' own
// handlers end the process with exit code 1). Each case runs in a child on a
// fresh pseudo-terminal.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "term/terminal_display.h"

namespace gp {
namespace {

constexpr int kNoTerminal = 99;

struct ChildEnd {
  int status = 0;
  std::string output;  // what the child wrote to the terminal
  termios modes{};     // the terminal's modes once the child has ended
};

struct OnTerminal {
  pid_t pid = -1;
  int master = -1;
  int slave = -1;
};

// Starts `body` in a child whose standard streams are the slave side of a
// new pseudo-terminal; the body's return value is the child's exit code.
OnTerminal StartOnTerminal(const std::function<int()>& body) {
  OnTerminal child;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&child.master, &child.slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return child;
  }
  child.pid = fork();
  if (child.pid == 0) {
    close(child.master);
    setsid();
    ioctl(child.slave, TIOCSCTTY, 0);
    dup2(child.slave, STDIN_FILENO);
    dup2(child.slave, STDOUT_FILENO);
    dup2(child.slave, STDERR_FILENO);
    if (child.slave > STDERR_FILENO) close(child.slave);
    setenv("TERM", "xterm-256color", 1);
    _exit(body());
  }
  return child;
}

// Reads the child's output as it comes, so that it never blocks on a full
// terminal, until the child has ended.
ChildEnd FinishOnTerminal(const OnTerminal& child) {
  ChildEnd end;
  if (child.pid < 0) return end;
  char buffer[4096];
  for (;;) {
    pollfd watch{child.master, POLLIN, 0};
    int ready = poll(&watch, 1, 50);
    if (ready > 0) {
      ssize_t n = read(child.master, buffer, sizeof buffer);
      if (n > 0) {
        end.output.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
    }
    int status = 0;
    if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
      end.status = status;
      break;
    }
  }
  // Whatever was still in flight when the child ended.
  for (;;) {
    pollfd watch{child.master, POLLIN, 0};
    if (poll(&watch, 1, 0) <= 0) break;
    ssize_t n = read(child.master, buffer, sizeof buffer);
    if (n <= 0) break;
    end.output.append(buffer, static_cast<std::size_t>(n));
  }
  tcgetattr(child.slave, &end.modes);
  close(child.slave);
  close(child.master);
  return end;
}

ChildEnd RunOnTerminal(const std::function<int()>& body) {
  return FinishOnTerminal(StartOnTerminal(body));
}

// The child's main thread, as /proc tells of it: whether a signal set of
// its status holds `sig` (SigBlk, SigPnd; ShdPnd is the whole process's).
bool StatusHas(pid_t pid, const std::string& field, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) != 0) continue;
    const unsigned long long set = std::stoull(line.substr(field.size() + 1), nullptr, 16);
    return ((set >> (sig - 1)) & 1) != 0;
  }
  return false;
}

// The count of bytes the main thread is writing to its terminal, where it
// is in a write to standard output; -1 otherwise.
long long WritingToTerminal(pid_t pid) {
  std::ifstream call("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/syscall");
  std::string number, fd, buffer, count;
  if (!(call >> number >> fd >> buffer >> count)) return -1;
  if (number != std::to_string(SYS_write) || std::stoull(fd, nullptr, 16) != STDOUT_FILENO) return -1;
  return static_cast<long long>(std::stoull(count, nullptr, 16));
}

// Ended but not waited for.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || line.compare(close, 3, ") Z") == 0;
}

// Looks every millisecond, for ten seconds at most.
bool Within(const std::function<bool()>& happened) {
  for (int ms = 0; ms < 10'000; ++ms) {
    if (happened()) return true;
    usleep(1000);
  }
  return happened();
}

// In the child: a thread that only waits, so that the kernel has another
// thread to give a signal for the process to when the main one blocks it.
void StartIdleThread() {
  static int fds[2];
  if (pipe(fds) != 0) return;
  std::thread([] {
    char c;
    static_cast<void>(read(fds[0], &c, 1));
  }).detach();
}

// In the child: the terminal's output suspended, so that the next write to
// it waits until the parent lets it go on (tcflow TCOON on the slave side).
void StopOutput() { tcflow(STDOUT_FILENO, TCOOFF); }

bool DiedOf(const ChildEnd& end, int sig) {
  return WIFSIGNALED(end.status) && WTERMSIG(end.status) == sig;
}

void Noted(int) {}

TEST(TerminalDisplaySignals, ReleaseLeavesTheSignalsAsFoundAndASignalThenEndsByItself) {
  // Bits of the child's exit code, one per thing found wrong.
  enum : int { kIntWrong = 1, kTermWrong = 2, kHupWrong = 4, kQuitWrong = 8, kMaskWrong = 16 };
  ChildEnd end = RunOnTerminal([] {
    struct sigaction ignore {
    }, note{};
    ignore.sa_handler = SIG_IGN;
    note.sa_handler = Noted;
    sigaction(SIGHUP, &ignore, nullptr);
    sigaction(SIGQUIT, &note, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    std::string error;
    auto display = TerminalDisplay::Open(error);
    if (!display) return kNoTerminal;
    display->Release();

    int wrong = 0;
    auto handler = [](int sig) {
      struct sigaction now {};
      sigaction(sig, nullptr, &now);
      return now.sa_handler;
    };
    if (handler(SIGINT) != SIG_DFL) wrong |= kIntWrong;
    if (handler(SIGTERM) != SIG_DFL) wrong |= kTermWrong;
    if (handler(SIGHUP) != SIG_IGN) wrong |= kHupWrong;
    if (handler(SIGQUIT) != Noted) wrong |= kQuitWrong;
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
      if (sigismember(&mask, sig)) wrong |= kMaskWrong;
    if (wrong != 0) return wrong;
    raise(SIGTERM);
    return 0;
  });
  if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == kNoTerminal)
    GTEST_SKIP() << "no usable xterm-256color terminal description";
  ASSERT_FALSE(WIFEXITED(end.status))
      << "exit code " << WEXITSTATUS(end.status) << " (1 INT, 2 TERM, 4 HUP, 8 QUIT, 16 mask)";
  EXPECT_TRUE(DiedOf(end, SIGTERM)) << "status " << end.status;
  EXPECT_TRUE(end.modes.c_lflag & ICANON);
  EXPECT_TRUE(end.modes.c_lflag & ECHO);
}

void Told(int) {
  static const char kTold[] = "handler-found-at-open";
  static_cast<void>(write(STDOUT_FILENO, kTold, sizeof kTold - 1));
}

// The handler the signal had when the display was opened runs once the
// terminal is given back.
TEST(TerminalDisplaySignals, ATerminatingSignalWhileHeldGivesTheTerminalBackGoesOnAndEndsByIt) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    ChildEnd end = RunOnTerminal([sig] {
      struct sigaction told {};
      told.sa_handler = Told;
      sigaction(sig, &told, nullptr);
      std::string error;
      auto display = TerminalDisplay::Open(error);
      if (!display) return kNoTerminal;
      raise(sig);
      return 0;
    });
    if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == kNoTerminal)
      GTEST_SKIP() << "no usable xterm-256color terminal description";
    EXPECT_TRUE(DiedOf(end, sig)) << "status " << end.status;
    EXPECT_TRUE(end.modes.c_lflag & ICANON);
    EXPECT_TRUE(end.modes.c_lflag & ECHO);
    // The alternate screen was left after it was entered, and then the
    // handler ran.
    std::size_t entered = end.output.rfind("\033[?1049h");
    std::size_t left = end.output.rfind("\033[?1049l");
    std::size_t told = end.output.rfind("handler-found-at-open");
    ASSERT_NE(entered, std::string::npos);
    EXPECT_TRUE(left != std::string::npos && left > entered);
    EXPECT_TRUE(told != std::string::npos && left != std::string::npos && told > left);
  }
}

// Curses has put the terminal in raw mode and waits to write its first
// bytes (the terminal's output is suspended) when SIGTERM comes; the display's thread blocks it then,
// and the kernel gives it to another thread, which must leave it to the display.
TEST(TerminalDisplaySignals, ASignalWhileTheTerminalIsTakenWaitsToRestoreIt) {
  const OnTerminal child = StartOnTerminal([] {
    StartIdleThread();
    StopOutput();
    std::string error;
    auto display = TerminalDisplay::Open(error);
    if (!display) return kNoTerminal;
    display->Release();
    return 0;
  });
  ASSERT_GT(child.pid, 0);
  const pid_t pid = child.pid;
  const bool taking =
      Within([pid] { return StatusHas(pid, "SigBlk", SIGTERM) && WritingToTerminal(pid) > 0; });
  if (taking) {
    kill(pid, SIGTERM);
    // Handed on to the display's thread, or the process ended.
    Within([pid] { return Ended(pid) || StatusHas(pid, "SigPnd", SIGTERM); });
  }
  tcflow(child.slave, TCOON);
  const ChildEnd end = FinishOnTerminal(child);
  if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == kNoTerminal)
    GTEST_SKIP() << "no usable xterm-256color terminal description";
  ASSERT_TRUE(taking) << "curses never waited to write while it took the terminal";
  EXPECT_TRUE(DiedOf(end, SIGTERM)) << "status " << end.status;
  EXPECT_TRUE(end.modes.c_lflag & ICANON);
  EXPECT_TRUE(end.modes.c_lflag & ECHO);
  const std::size_t entered = end.output.rfind("\033[?1049h");
  const std::size_t left = end.output.rfind("\033[?1049l");
  ASSERT_NE(entered, std::string::npos);
  EXPECT_TRUE(left != std::string::npos && left > entered);
}

// SIGTERM's handler waits to write the reset string to a suspended terminal when
// SIGHUP comes: the second waits, the first restores the terminal and the
// process dies of it.
TEST(TerminalDisplaySignals, ASecondSignalWaitsForTheFirstToRestoreTheTerminal) {
  const OnTerminal child = StartOnTerminal([] {
    StartIdleThread();
    std::string error;
    auto display = TerminalDisplay::Open(error);
    if (!display) return kNoTerminal;
    StopOutput();
    const char one = 'x';
    static_cast<void>(write(STDOUT_FILENO, &one, 1));
    return 0;
  });
  ASSERT_GT(child.pid, 0);
  const pid_t pid = child.pid;
  bool restoring = false;
  if (Within([pid] { return WritingToTerminal(pid) == 1 || Ended(pid); }) && !Ended(pid)) {
    kill(pid, SIGTERM);
    restoring =
        Within([pid] { return StatusHas(pid, "SigBlk", SIGTERM) && WritingToTerminal(pid) > 1; });
    kill(pid, SIGHUP);
    Within([pid] {
      return Ended(pid) || StatusHas(pid, "SigPnd", SIGHUP) || StatusHas(pid, "ShdPnd", SIGHUP);
    });
  }
  tcflow(child.slave, TCOON);
  const ChildEnd end = FinishOnTerminal(child);
  if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == kNoTerminal)
    GTEST_SKIP() << "no usable xterm-256color terminal description";
  ASSERT_TRUE(restoring) << "the handler never waited to write the reset string";
  EXPECT_TRUE(DiedOf(end, SIGTERM)) << "status " << end.status;
  EXPECT_TRUE(end.modes.c_lflag & ICANON);
  EXPECT_TRUE(end.modes.c_lflag & ECHO);
}

}  // namespace
}  // namespace gp
