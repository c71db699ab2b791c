#pragma once
// A benchmark's body run in a child process on a pseudo-terminal of 80 x 25,
// its output drained and counted as a terminal would take it.

#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "term/screen.h"

namespace gp_bench {

// What a child on a pseudo-terminal reports: the seconds it timed (negative
// when it failed), a count of its own, and the bytes the terminal got.
struct ChildResult {
  double seconds = -1;
  long count = 0;
  std::size_t bytes = 0;
};

struct Report {
  double seconds = -1;
  long count = 0;
};

inline ChildResult OnTerminal(const std::function<Report()>& body) {
  ChildResult result;
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = gp::Screen::kRows;
  size.ws_col = gp::Screen::kCols;
  int report[2];
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0 || pipe(report) != 0) {
    std::perror("openpty");
    std::exit(1);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    close(report[0]);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
    if (slave > STDERR_FILENO) close(slave);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    const Report r = body();
    const bool told = write(report[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    std::_Exit(told ? 0 : 1);
  }
  close(slave);
  close(report[1]);
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0)
      result.bytes += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  Report r;
  if (read(report[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r)) {
    result.seconds = r.seconds;
    result.count = r.count;
  }
  close(report[0]);
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  return result;
}

}  // namespace gp_bench
