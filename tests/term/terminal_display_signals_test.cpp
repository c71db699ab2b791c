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
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "term/terminal_display.h"

namespace gp {
namespace {

constexpr int kNoTerminal = 99;

struct ChildEnd {
  int status = 0;
  std::string output;  // what the child wrote to the terminal
  termios modes{};     // the terminal's modes once the child has ended
};

// Runs `body` in a child whose standard streams are the slave side of a new
// pseudo-terminal; the body's return value is the child's exit code.
ChildEnd RunOnTerminal(const std::function<int()>& body) {
  ChildEnd end;
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return end;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    setenv("TERM", "xterm-256color", 1);
    _exit(body());
  }
  // The child's output is drained as it comes, so that it never blocks on a
  // full terminal, until the child has ended.
  char buffer[4096];
  for (;;) {
    pollfd watch{master, POLLIN, 0};
    int ready = poll(&watch, 1, 50);
    if (ready > 0) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        end.output.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      end.status = status;
      break;
    }
  }
  // Whatever was still in flight when the child ended.
  for (;;) {
    pollfd watch{master, POLLIN, 0};
    if (poll(&watch, 1, 0) <= 0) break;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    end.output.append(buffer, static_cast<std::size_t>(n));
  }
  tcgetattr(slave, &end.modes);
  close(slave);
  close(master);
  return end;
}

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

}  // namespace
}  // namespace gp
