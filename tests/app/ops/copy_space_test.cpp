// Copies that run into the end of the destination's space, on small tmpfs
// mounts (root only; skipped otherwise), and copies whose writes fail.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "dos/copy_temp_names.h"
#include "ops/engine_fixture.h"

namespace gp::test {
namespace {

// A tmpfs mounted over a directory for the length of one test.
class TmpfsMount {
 public:
  TmpfsMount() = default;
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  ~TmpfsMount() {
    if (!dir_.empty()) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool Mount(const std::string& dir, const std::string& options) {
    if (geteuid() != 0) return false;
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    dir_ = dir;
    return true;
  }
  bool MakeReadOnly() {
    return mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string dir_;
};

class CopySpaceTest : public EngineTest {
 protected:
  // Mounts a tmpfs of `size` over the host directory `hostDir` and starts a
  // file service that sees it.
  void MountOver(const std::string& hostDir, const char* size) {
    if (!tmpfs.Mount(hostDir, std::string("size=") + size)) {
      GTEST_SKIP() << "needs root to mount a small tmpfs";
    }
    if (!a.SupportsXattrs() || !std::filesystem::is_directory(hostDir)) {
      GTEST_SKIP() << "tmpfs keeps no user extended attributes here";
    }
    Restart();
  }
  std::uint64_t FreeOnA() {
    DiskInfo info;
    EXPECT_TRUE(fs->DiskFree('A', info));
    return info.freeBytes;
  }

  TmpfsMount tmpfs;
};

TEST_F(CopySpaceTest, SourceAsLargeAsTheFreeSpaceIsCopied) {
  MountOver(a.Root(), "256k");
  if (IsSkipped()) return;
  const std::uint64_t free = FreeOnA();
  ASSERT_GT(free, 0u);
  // A multiple of 512: the loop's trailing unit of stale bytes finds no room
  // behind the data, which must not spoil a copy whose data is all out.
  ASSERT_EQ(free % 512, 0u);
  const std::string content = Pattern(free);
  Source("FULL.DAT", content);

  EXPECT_TRUE(Copy("FULL.DAT"));
  EXPECT_FALSE(stop.Raised);
  EXPECT_EQ(Messages(), 0u);
  EXPECT_TRUE(a.ReadFile("FULL.DAT") == content);
  EXPECT_EQ(Attr("A:\\FULL.DAT"), attr::Archive);
  EXPECT_EQ(Attr("C:\\DOCS\\FULL.DAT"), 0);
  EXPECT_EQ(docs.ArchiveCount, 4);
  EXPECT_EQ(destRoot.ArchiveCount, 1);
}

// A large file goes by the kernel, which may refuse to cross to another
// file system: the copy is exact either way, its hole kept, and a disk
// that fills during it stops the batch with nothing left behind.
TEST_F(CopySpaceTest, LargeFilesAcrossFileSystems) {
  MountOver(a.Root(), "8m");
  if (IsSkipped()) return;
  constexpr off_t kMiB = off_t{1} << 20;
  c.WriteFile("DOCS/HOLE.IMG", "");
  {
    const int fd = open(c.HostPath("DOCS/HOLE.IMG").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string head = Pattern(kMiB, 1), tail = Pattern(kMiB / 2 + 7, 2);
    ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), 3 * kMiB), static_cast<ssize_t>(tail.size()));
    close(fd);
  }
  Source("PLAIN.DAT", Pattern(3 * kMiB + 11, 3));
  for (const char* name : {"HOLE.IMG", "PLAIN.DAT"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Copy(name));
    EXPECT_TRUE(a.ReadFile(name) == c.ReadFile(std::string("DOCS/") + name));
  }
  struct stat src {
  }, dst{};
  ASSERT_EQ(stat(c.HostPath("DOCS/HOLE.IMG").c_str(), &src), 0);
  ASSERT_EQ(stat(a.HostPath("HOLE.IMG").c_str(), &dst), 0);
  if (src.st_blocks * 512 < src.st_size) {
    EXPECT_LT(dst.st_blocks * 512, 2 * kMiB);
  }

  Source("HUGE.DAT", Pattern(6 * kMiB, 4));
  EXPECT_FALSE(Copy("HUGE.DAT"));
  EXPECT_TRUE(stop.Raised);
  EXPECT_FALSE(std::filesystem::exists(a.HostPath("HUGE.DAT")));
  for (const auto& e : std::filesystem::directory_iterator(a.Root())) {
    EXPECT_EQ(e.path().filename().string().rfind(".gpcopy-", 0), std::string::npos) << e.path();
  }
}

TEST_F(CopySpaceTest, OneByteMoreStopsTheBatch) {
  MountOver(a.Root(), "256k");
  if (IsSkipped()) return;
  Source("OVER.DAT", Pattern(FreeOnA() + 1));

  EXPECT_FALSE(Copy("OVER.DAT"));
  EXPECT_TRUE(stop.Raised);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "Not enough space in drive A"));
  EXPECT_FALSE(a.Exists("OVER.DAT"));
  EXPECT_EQ(Attr("C:\\DOCS\\OVER.DAT"), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(destRoot.ArchiveCount, 0);
}

// A:\SUB is a small file system of its own under a large drive root: the
// free-space check of the drive passes and the disk fills part way. Nothing
// may be counted or left behind, and a read-only source gets its bit back.
TEST_F(CopySpaceTest, DiskFillingMidCopyLeavesNothing) {
  a.MakeDir("SUB");
  MountOver(a.HostPath("SUB"), "64k");
  if (IsSkipped()) return;
  DirNode sub{"SUB", nullptr, nullptr, 0, "A:\\SUB\\"};
  const CopyDestination toSub{'A', "A:\\SUB\\", &sub};

  Source("BIG.DAT", Pattern(200 * 1024), attr::ReadOnly | attr::Archive);
  EXPECT_FALSE(Copy("BIG.DAT", toSub));
  EXPECT_TRUE(stop.Raised);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "Not enough space in drive A"));
  EXPECT_TRUE(std::filesystem::is_empty(a.HostPath("SUB")));
  EXPECT_EQ(Attr("C:\\DOCS\\BIG.DAT"), attr::ReadOnly | attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(sub.ArchiveCount, 0);

  // An older back-up there is never touched by a copy that does not
  // complete, and still counts in its directory.
  a.WriteFile("SUB/BIG.DAT", "an older back-up");
  sub.ArchiveCount = 1;
  stop.Raised = false;
  EXPECT_FALSE(Copy("BIG.DAT", toSub));
  EXPECT_TRUE(stop.Raised);
  EXPECT_EQ(a.ReadFile("SUB/BIG.DAT"), "an older back-up");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(a.HostPath("SUB")),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(sub.ArchiveCount, 1);
  EXPECT_EQ(docs.ArchiveCount, 5);
}

// A write refused for another reason than space (here the process's file
// size limit) is a failed copy too, named for what it is; smaller files
// after it may still fit, so the batch goes on.
TEST_F(CopySpaceTest, FailedWriteLeavesNothing) {
  Source("BIG.DAT", Pattern(300 * 1024));
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limited = old;
  limited.rlim_cur = 100 * 1024;
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool ok = Copy("BIG.DAT");
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_FALSE(stop.Raised);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "The file is too large for the destination")) << MessageRow();
  EXPECT_TRUE(std::filesystem::is_empty(a.Root()));
  EXPECT_EQ(Attr("C:\\DOCS\\BIG.DAT"), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(destRoot.ArchiveCount, 0);
}

// A source past 4 GiB against a disk with less room is refused before the
// destination is made. Its size cut to 32 bits (1 MiB) would pass the check,
// and the copy would then fill the disk and fail with the same message, so
// the test watches the destination for any file made there; the disk is kept
// small so that even that failure costs little memory.
TEST_F(CopySpaceTest, ASourcePastFourGibibytesIsRefusedAtOnce) {
  MountOver(a.Root(), "256m");
  if (IsSkipped()) return;
  Source("HUGE.DAT", "");
  ASSERT_EQ(truncate(c.HostPath("DOCS/HUGE.DAT").c_str(), (off_t{4} << 30) + (1 << 20)), 0);
  // Only a watch sees a file made and removed again.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) GTEST_SKIP() << "no inotify instance left on this machine";
  ASSERT_GE(inotify_add_watch(watch, a.Root().c_str(), IN_CREATE), 0);

  EXPECT_FALSE(Copy("HUGE.DAT"));
  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "a destination file was made";
  close(watch);
  EXPECT_TRUE(stop.Raised);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "Not enough space in drive A"));
  EXPECT_FALSE(a.Exists("HUGE.DAT"));
  EXPECT_EQ(Attr("C:\\DOCS\\HUGE.DAT"), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(destRoot.ArchiveCount, 0);
}

// Free space past 4 GiB: a disk of 100 GiB takes a small file. Cut to 32 bits
// (signed or not) its free bytes could read as negative or as almost none.
TEST_F(CopySpaceTest, ASmallFileGoesToAHundredGibibyteDisk) {
  MountOver(a.Root(), "100g");
  if (IsSkipped()) return;
  ASSERT_GT(FreeOnA(), std::uint64_t{64} << 30);
  const std::string content = Pattern(1024);
  Source("SMALL.DAT", content);

  EXPECT_TRUE(Copy("SMALL.DAT"));
  EXPECT_FALSE(stop.Raised);
  EXPECT_EQ(Messages(), 0u);
  EXPECT_TRUE(a.ReadFile("SMALL.DAT") == content);
  EXPECT_EQ(Attr("C:\\DOCS\\SMALL.DAT"), 0);
  EXPECT_EQ(destRoot.ArchiveCount, 1);
}

// A destination disk mounted read-only: no copy is made, the source keeps its
// archive bit and nothing is counted.
TEST_F(CopySpaceTest, AReadOnlyDestinationDiskCopiesNothing) {
  MountOver(a.Root(), "256k");
  if (IsSkipped()) return;
  ASSERT_TRUE(tmpfs.MakeReadOnly());
  Source("NOTES.TXT", "notes");

  EXPECT_FALSE(Copy("NOTES.TXT"));
  EXPECT_TRUE(stop.Raised);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_FALSE(a.Exists("NOTES.TXT"));
  EXPECT_EQ(Attr("C:\\DOCS\\NOTES.TXT"), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(destRoot.ArchiveCount, 0);
}

// A temporary copy a killed run left holds room on a nearly full disk; it
// goes before the free space is measured, so the next copy fits.
TEST_F(CopySpaceTest, ALeftCopyGivesItsRoomBackBeforeTheSpaceCheck) {
  MountOver(a.Root(), "256k");
  if (IsSkipped()) return;
  const std::string left = CopyTempName(GoneProcess(), 1, false);
  a.WriteFile(left, Pattern(200 * 1024));
  Restart();
  Source("DATA.DAT", Pattern(100 * 1024));
  EXPECT_TRUE(Copy("DATA.DAT"));
  EXPECT_EQ(Messages(), 0u);
  EXPECT_FALSE(a.Exists(left));
  EXPECT_TRUE(a.ReadFile("DATA.DAT") == Pattern(100 * 1024));
}

// A source on a read-only disk is read as it stands: reading needs no
// change to it. The space check still comes first for one too large. A copy
// that fits is made, but its source cannot be marked backed up there and
// keeps reading as changed.
TEST_F(CopySpaceTest, ASourceOnAReadOnlyDiskIsCopiedAndStaysChanged) {
  c.MakeDir("RO");
  TmpfsMount readOnly;
  if (!readOnly.Mount(c.HostPath("RO"), "size=1m")) GTEST_SKIP() << "needs root to mount a tmpfs";
  c.WriteFile("RO/BIG.DAT", Pattern(300 * 1024));
  c.WriteFile("RO/SMALL.DAT", Pattern(1000));
  ASSERT_TRUE(readOnly.MakeReadOnly());
  MountOver(a.Root(), "256k");
  if (IsSkipped()) return;
  DirNode ro{"RO", nullptr, nullptr, 2, "C:\\RO\\"};

  EXPECT_FALSE(CopyOneFile(p->m, p->frame, ro, "BIG.DAT", ToA(), stop, ledger));
  EXPECT_TRUE(stop.Raised);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "Not enough space in drive A")) << MessageRow();
  EXPECT_FALSE(a.Exists("BIG.DAT"));

  stop.Raised = false;
  EXPECT_TRUE(CopyOneFile(p->m, p->frame, ro, "SMALL.DAT", ToA(), stop, ledger));
  SettleCopies(p->m, p->frame, ledger);
  EXPECT_FALSE(stop.Raised);
  EXPECT_EQ(a.ReadFile("SMALL.DAT"), Pattern(1000));
  EXPECT_EQ(Attr("C:\\RO\\SMALL.DAT"), attr::Archive);
  EXPECT_EQ(ro.ArchiveCount, 2);
  EXPECT_EQ(destRoot.ArchiveCount, 1);
}

}  // namespace
}  // namespace gp::test
