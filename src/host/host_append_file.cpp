// Appending to a host text file, synced at every append.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/host_append_file.h"

namespace gp {
namespace {

// Owns the descriptor and closes it when destroyed; copying is disabled because two owners would
// close it twice.
class HostAppendFile : public AppendFile {
 public:
  HostAppendFile(int fd, std::string shownAs) : fd_(fd), shownAs_(std::move(shownAs)) {}
  ~HostAppendFile() override { close(fd_); }
  HostAppendFile(const HostAppendFile&) = delete;
  HostAppendFile& operator=(const HostAppendFile&) = delete;

  // One write may take only part of the text, so the loop drops what was written and goes on.
  // After a failure, the part already written stays in the file.
  bool Append(std::string_view text, std::string& why) override {
    while (!text.empty()) {
      const ssize_t n = write(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      if (n <= 0) return Failed("cannot write", n < 0 ? errno : ENOSPC, why);
      text.remove_prefix(static_cast<std::size_t>(n));
    }
    if (fdatasync(fd_) != 0) return Failed("cannot write out", errno, why);
    return true;
  }

 private:
  bool Failed(const char* what, int e, std::string& why) const {
    why = std::string(what) + " " + shownAs_ + ": " + std::strerror(e);
    return false;
  }
  int fd_;
  std::string shownAs_;
};

}  // namespace

std::unique_ptr<AppendFile> OpenHostAppendFileAt(int dirFd, const std::string& name,
                                                 const std::string& shownAs, std::string& why) {
  // No link is followed, and only a regular file is appended to: a FIFO
  // would block and a device is no record.
  const int fd = openat(dirFd, name.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Saved first, because building the message could change errno.
    const int e = errno;
    why = "cannot open " + shownAs + ": " + (e == ELOOP ? "a symbolic link" : std::strerror(e));
    return nullptr;
  }
  struct stat st;
  // Checks the open descriptor rather than the name, so the answer holds for the very file that
  // will be written.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    why = "cannot open " + shownAs + ": not a regular file";
    return nullptr;
  }
  return std::make_unique<HostAppendFile>(fd, shownAs);
}

std::unique_ptr<AppendFile> OpenHostAppendFile(const std::string& path, std::string& why) {
  // AT_FDCWD resolves a relative path against the working directory; an absolute path ignores it.
  return OpenHostAppendFileAt(AT_FDCWD, path, path, why);
}

}  // namespace gp
