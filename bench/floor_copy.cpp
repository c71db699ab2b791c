// The floor of the back-up's promise: the fewest calls that copy every file
// of SRC into DST so that each source may count as backed up. Each file is
// copied into an unnamed temporary (O_TMPFILE) by copy_file_range, given
// its times and its archive attribute, and linked under its name; once all
// are in place, one syncfs writes them out, and then each source gets one
// attribute write (its archive bit cleared). Four threads share the files.
// Anything the program does beyond this is what its own promise costs.
//
//   floor_copy SRC DST [THREADS]
//
// Prints nothing; exits 1 on the first failure.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kArchiveSet[] = "0x20";
constexpr char kArchiveClear[] = "0x0";

// By the descriptor alone where the process may (it needs a privilege),
// else through /proc.
bool Link(int fd, int dstDir, const char* name) {
  if (linkat(fd, "", dstDir, name, AT_EMPTY_PATH) == 0) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), dstDir, name, AT_SYMLINK_FOLLOW) == 0;
}

bool CopyOne(int srcDir, int dstDir, const char* name) {
  const int in = openat(srcDir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  const int out =
      fstat(in, &st) == 0 ? openat(dstDir, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, st.st_mode & 0777) : -1;
  bool ok = out >= 0;
  for (off_t left = st.st_size; ok && left > 0;) {
    const ssize_t n = copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(left), 0);
    ok = n > 0;
    left -= n;
  }
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ok = ok && futimens(out, times) == 0 &&
       fsetxattr(out, "user.DOSATTRIB", kArchiveSet, sizeof kArchiveSet, 0) == 0 &&
       Link(out, dstDir, name);
  if (out >= 0) close(out);
  close(in);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: floor_copy SRC DST [THREADS]\n");
    return 2;
  }
  const unsigned threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 4;
  const int srcDir = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int dstDir = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (srcDir < 0 || dstDir < 0) return 1;
  std::vector<std::string> names;
  DIR* listing = fdopendir(dup(srcDir));
  if (listing == nullptr) return 1;
  while (dirent* e = readdir(listing)) {
    if (e->d_type == DT_REG) names.emplace_back(e->d_name);
  }
  closedir(listing);

  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i; (i = next++) < names.size();) {
        if (!CopyOne(srcDir, dstDir, names[i].c_str())) failed = true;
      }
    });
  }
  for (std::thread& w : workers) w.join();
  if (failed || syncfs(dstDir) != 0) return 1;
  // One attribute write per source, once its copy is on the medium.
  const std::string src = argv[1];
  for (const std::string& name : names) {
    const std::string path = src + "/" + name;
    if (lsetxattr(path.c_str(), "user.DOSATTRIB", kArchiveClear, sizeof kArchiveClear, 0) != 0)
      return 1;
  }
  return 0;
}
