// A small program of the test suite: sends a signal to a process the moment
// a file holds bytes, or lets it be when the process ends first.
//
//   signal_when_written FILE PID SIGNAL SECONDS
//
// It watches FILE's directory with inotify (a file saved under a temporary
// name and renamed into place shows as a move) and PID through a pidfd, so
// it sleeps until either happens, where a shell loop would have to spin to
// come as close. "watching" on standard output says the watches are in
// place; the last line says what happened: "signalled" or "ended". Exit
// status 0 for either, 1 when SECONDS pass with neither, 2 on a bad call.

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "signal_when_written: %s: %s\n", what, std::strerror(errno));
  return 2;
}

bool Written(const std::string& file) {
  struct stat st {};
  return stat(file.c_str(), &st) == 0 && st.st_size > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: signal_when_written FILE PID SIGNAL SECONDS\n");
    return 2;
  }
  const std::string file = argv[1];
  const auto pid = static_cast<pid_t>(std::strtol(argv[2], nullptr, 10));
  const int signal = static_cast<int>(std::strtol(argv[3], nullptr, 10));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[4]));
  const std::string::size_type slash = file.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : file.substr(0, slash + 1);

  const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (process < 0) return Fail("pidfd_open");
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0) return Fail("inotify_init1");
  if (inotify_add_watch(watch, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY) < 0)
    return Fail("inotify_add_watch");
  std::printf("watching\n");
  std::fflush(stdout);

  for (;;) {
    // The look comes after the watch is in place and after each event, so
    // a write before either is not missed.
    if (Written(file)) {
      if (syscall(SYS_pidfd_send_signal, process, signal, nullptr, 0) != 0 && errno != ESRCH)
        return Fail("pidfd_send_signal");
      std::printf("signalled\n");
      return 0;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      std::fprintf(stderr, "signal_when_written: %s was not written in time\n", file.c_str());
      return 1;
    }
    pollfd fds[2] = {{watch, POLLIN, 0}, {process, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return Fail("poll");
    if ((fds[1].revents & POLLIN) != 0) {
      std::printf("ended\n");
      return 0;
    }
    char events[4096];
    while (read(watch, events, sizeof events) > 0) {
    }
  }
}
