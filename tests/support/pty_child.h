#pragma once
// Children on pseudo-terminals of their own, for tests of what the terminal
// display writes: each child runs `body` with the slave side as its
// standard input, output and error, TERM and a UTF-8 locale set, and the
// parent keeps every byte it wrote until the last writer of the slave side
// is gone.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace gp::test {

struct ChildRun {
  int status = 0;
  std::string output;
  // The child's exit code, or -1 where it did not exit.
  int ExitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// A child started on its terminal; master is -1 where none could be had.
struct RunningChild {
  pid_t pid = -1;
  int master = -1;
};

inline RunningChild StartOnTerminal(const std::string& term, const std::function<int()>& body,
                                    int cols = 80, int rows = 25) {
  RunningChild child;
  int slave = -1;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&child.master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return RunningChild{};
  }
  child.pid = fork();
  if (child.pid == 0) {
    close(child.master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
    if (slave > STDERR_FILENO) close(slave);
    setenv("TERM", term.c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("NO_COLOR");
    std::_Exit(body());
  }
  close(slave);
  return child;
}

// Reads what the child wrote, as far as there is something to read; true
// once its terminal has no writer left, when the child is waited for.
inline bool ReadChild(RunningChild& child, ChildRun& run) {
  char buffer[4096];
  const ssize_t n = read(child.master, buffer, sizeof buffer);
  if (n > 0) {
    run.output.append(buffer, static_cast<std::size_t>(n));
    return false;
  }
  if (n < 0 && errno == EINTR) return false;
  close(child.master);
  waitpid(child.pid, &run.status, 0);
  return true;
}

inline ChildRun OnTerminal(const std::string& term, const std::function<int()>& body, int cols = 80,
                           int rows = 25) {
  ChildRun run;
  RunningChild child = StartOnTerminal(term, body, cols, rows);
  if (child.master < 0) return run;
  while (!ReadChild(child, run)) {
  }
  return run;
}

// The same for each of `terms`, `parallel` children at a time; the runs
// in the order of `terms`.
inline std::vector<ChildRun> OnTerminals(const std::vector<std::string>& terms,
                                         const std::function<int()>& body, std::size_t parallel) {
  std::vector<ChildRun> runs(terms.size());
  std::vector<RunningChild> running;
  std::vector<std::size_t> index;
  std::size_t next = 0;
  while (next < terms.size() || !running.empty()) {
    while (next < terms.size() && running.size() < parallel) {
      RunningChild child = StartOnTerminal(terms[next], body);
      if (child.master >= 0) {
        running.push_back(child);
        index.push_back(next);
      }
      ++next;
    }
    std::vector<pollfd> fds;
    fds.reserve(running.size());
    for (const RunningChild& child : running) fds.push_back(pollfd{child.master, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    for (std::size_t i = running.size(); i-- > 0;) {
      if (fds[i].revents == 0 || !ReadChild(running[i], runs[index[i]])) continue;
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      index.erase(index.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return runs;
}

}  // namespace gp::test
