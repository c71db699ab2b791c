// The write-back that runs beside a batch: it writes committed copies out
// without being asked again, and holds nothing open on a drive once let go.

#include "host/host_early_writeback.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_drive.h"

namespace gp {
namespace {

using test::TempDrive;

// The kernel's count of page-cache bytes waiting to be written back.
long long DirtyBytes() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long long kib = 0;
  std::string unit;
  while (in >> key >> kib) {
    std::getline(in, unit);
    if (key == "Dirty:") return kib * 1024;
  }
  return -1;
}

TEST(EarlyWriteback, WritesCommittedCopiesOutWithoutASync) {
  TempDrive c('C');
  c.MakeDir("OUT");
  const std::string dir = c.HostPath("OUT");
  constexpr long long kBytes = 64LL << 20;
  const long long before = DirtyBytes();
  {
    const int fd = open((dir + "/COPY.DAT").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(1 << 20, 'x');
    for (long long done = 0; done < kBytes; done += static_cast<long long>(block.size()))
      ASSERT_EQ(write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    close(fd);
  }
  const long long written = DirtyBytes();
  if (before < 0 || written - before < kBytes * 3 / 4)
    GTEST_SKIP() << "the temp directory's file system keeps no dirty pages to write back";

  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dirFd, 0);
  struct stat st;
  ASSERT_EQ(fstat(dirFd, &st), 0);
  EarlyWriteback writeback;
  writeback.Committed(dirFd, st.st_dev);
  long long now = written;
  for (int wait = 0; wait < 100 && written - now < kBytes / 2; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    now = DirtyBytes();
  }
  EXPECT_GE(written - now, kBytes / 2) << "dirty before " << written << ", now " << now;
  writeback.Release();
  close(dirFd);
}

// A stick is unmounted between batches: after Release, nothing the
// write-back opened keeps its file system busy.
TEST(EarlyWriteback, ReleaseLetsTheDriveBeUnmounted) {
  TempDrive c('C');
  c.MakeDir("STICK");
  const std::string dir = c.HostPath("STICK");
  if (geteuid() != 0 || mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "needs root to mount a tmpfs";
  struct Unmount {
    std::string dir;
    ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
  } unmount{dir};

  EarlyWriteback writeback;
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dirFd, 0);
  struct stat st;
  ASSERT_EQ(fstat(dirFd, &st), 0);
  for (int i = 0; i < 3; ++i) writeback.Committed(dirFd, st.st_dev);
  std::this_thread::sleep_for(EarlyWriteback::kPause * 3);
  close(dirFd);
  // Held while copies may still be coming.
  EXPECT_NE(umount2(dir.c_str(), 0), 0);
  EXPECT_EQ(errno, EBUSY);
  writeback.Release();
  EXPECT_EQ(umount2(dir.c_str(), 0), 0) << "errno " << errno;
}

}  // namespace
}  // namespace gp
