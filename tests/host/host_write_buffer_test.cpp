// BlockWrite may hold bytes back and write them out later; whatever the
// program does next on the handle must see them, and a failure to write them
// must reach the program no later than that call, and the close.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "host/host_file_service.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::TempDrive;

std::vector<char> Pattern(std::size_t size, char seed) {
  std::vector<char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251);
  return bytes;
}

TEST(HostWriteBuffer, LaterCallsSeeTheWrittenBytes) {
  TempDrive c('C');
  if (!c.SupportsXattrs()) GTEST_SKIP();
  HostFileService fs(c.Table());
  const std::vector<char> block = Pattern(75 * 512, 'a');
  FileHandle h = fs.Create("C:\\OUT.DAT", 512);
  ASSERT_NE(h, kNoFile);
  std::uint32_t n = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(fs.BlockWrite(h, block.data(), 75, n));
    EXPECT_EQ(n, 75u);
  }
  std::uint64_t units = 0;
  ASSERT_TRUE(fs.FileSize(h, units));
  EXPECT_EQ(units, 225u);

  // Back over the second block, a write into the middle, and a read behind it.
  ASSERT_TRUE(fs.Seek(h, 75));
  const std::vector<char> patch = Pattern(512, 'q');
  ASSERT_TRUE(fs.BlockWrite(h, patch.data(), 1, n));
  std::vector<char> read(75 * 512);
  ASSERT_TRUE(fs.BlockRead(h, read.data(), 74, n));
  EXPECT_EQ(n, 74u);
  EXPECT_TRUE(std::equal(read.begin(), read.begin() + 74 * 512, block.begin() + 512));

  // Cut after a collected write: the cut is where the program put it.
  ASSERT_TRUE(fs.Seek(h, 225));
  ASSERT_TRUE(fs.BlockWrite(h, block.data(), 2, n));
  ASSERT_TRUE(fs.SetUnitSize(h, 1));
  ASSERT_TRUE(fs.Seek(h, 225 * 512 + 100));
  ASSERT_TRUE(fs.Truncate(h));
  FileStamp stamp{0, 1600000000, 5};
  ASSERT_TRUE(fs.SetFileTime(h, stamp));
  ASSERT_TRUE(fs.Close(h));

  std::string disk = c.ReadFile("OUT.DAT");
  ASSERT_EQ(disk.size(), 225u * 512 + 100);
  std::string want(block.begin(), block.end());
  want += want + want;
  want.replace(75 * 512, 512, std::string(patch.begin(), patch.end()));
  want += std::string(block.begin(), block.begin() + 100);
  EXPECT_TRUE(disk == want);
  struct stat st;
  ASSERT_EQ(stat(c.HostPath("OUT.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);  // no write came after the stamp
  EXPECT_EQ(st.st_mtim.tv_nsec, 5);
}

// A cut inside collected bytes drops what lies behind it, and still shortens
// a file that was longer already: one written before by this handle, and one
// that was on disk when it was opened.
TEST(HostWriteBuffer, ACutInsideCollectedBytesShortensALongerFile) {
  TempDrive c('C');
  if (!c.SupportsXattrs()) GTEST_SKIP();
  const std::vector<char> block = Pattern(75 * 512, 'k');
  c.WriteFile("OLD.DAT", std::string(100000, 'o'));
  HostFileService fs(c.Table());
  std::uint32_t n = 0;

  FileHandle made = fs.Create("C:\\NEW.DAT", 512);
  ASSERT_NE(made, kNoFile);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(fs.BlockWrite(made, block.data(), 75, n));
  std::uint64_t units = 0;
  ASSERT_TRUE(fs.FileSize(made, units));  // written out: the file is 3 blocks long
  ASSERT_TRUE(fs.Seek(made, 0));
  FileHandle opened = fs.Open("C:\\OLD.DAT", OpenMode::ReadWrite, 512);
  ASSERT_NE(opened, kNoFile);

  for (FileHandle h : {made, opened}) {
    ASSERT_TRUE(fs.BlockWrite(h, block.data(), 2, n));
    ASSERT_TRUE(fs.SetUnitSize(h, 1));
    ASSERT_TRUE(fs.Seek(h, 700));
    ASSERT_TRUE(fs.Truncate(h));
    ASSERT_TRUE(fs.Close(h));
  }
  const std::string want(block.begin(), block.begin() + 700);
  EXPECT_TRUE(c.ReadFile("NEW.DAT") == want);
  EXPECT_TRUE(c.ReadFile("OLD.DAT") == want);
}

// A disk that another program fills while writes are collected: each call
// that writes them out fails with DiskFull, and so does the close. A Seek or
// a cut inside the collected bytes writes nothing out: the failure waits for
// the next call that does, and the close.
TEST(HostWriteBuffer, AFailureToWriteOutReachesTheNextCallAndTheClose) {
  TempDrive c('C');
  c.MakeDir("SMALL");
  const std::string mountPoint = c.HostPath("SMALL");
  if (geteuid() != 0 || mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=80m") != 0) {
    GTEST_SKIP() << "needs root to mount a tmpfs";
  }
  struct Unmount {
    std::string dir;
    ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  if (!c.SupportsXattrs()) GTEST_SKIP();
  HostFileService fs(c.Table());
  const std::vector<char> block = Pattern(75 * 512, 'a');

  struct Case {
    const char* call;
    std::function<bool(FileHandle)> run;
    bool writesOut;
  };
  const Case cases[] = {
      {"Seek past them", [&](FileHandle h) { return fs.Seek(h, 200); }, true},
      {"Seek into them", [&](FileHandle h) { return fs.Seek(h, 100); }, false},
      {"Truncate inside them", [&](FileHandle h) { return fs.Seek(h, 100) && fs.Truncate(h); }, false},
      {"FileSize",
       [&](FileHandle h) {
         std::uint64_t u = 0;
         return fs.FileSize(h, u);
       },
       true},
      {"SetFileTime",
       [&](FileHandle h) {
         return fs.SetFileTime(h, FileStamp{0, 1600000000, 0});
       },
       true},
      {"BlockRead",
       [&](FileHandle h) {
         std::vector<char> b(512);
         std::uint32_t n = 0;
         return fs.BlockRead(h, b.data(), 1, n);
       },
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    FileHandle h = fs.Create("C:\\SMALL\\OUT.DAT", 512);
    ASSERT_NE(h, kNoFile);
    std::uint32_t n = 0;
    for (int i = 0; i < 2; ++i) {  // both collected
      ASSERT_TRUE(fs.BlockWrite(h, block.data(), 75, n));
      ASSERT_EQ(n, 75u);
    }
    // Another program takes every free byte.
    int filler = open(c.HostPath("SMALL/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(filler, 0);
    std::vector<char> chunk(1 << 20, 'f');
    while (write(filler, chunk.data(), chunk.size()) > 0) {
    }
    while (write(filler, chunk.data(), 1) > 0) {
    }
    close(filler);

    if (k.writesOut) {
      EXPECT_FALSE(k.run(h));
      EXPECT_EQ(fs.IoErrorCode(), DosError::DiskFull);
      EXPECT_FALSE(fs.BlockWrite(h, block.data(), 1, n));
      EXPECT_EQ(n, 0u);
    } else {
      EXPECT_TRUE(k.run(h));
      EXPECT_EQ(fs.IoErrorCode(), DosError::None);
    }
    EXPECT_FALSE(fs.Close(h));
    EXPECT_EQ(fs.IoErrorCode(), DosError::DiskFull);
    ASSERT_EQ(unlink(c.HostPath("SMALL/filler").c_str()), 0);
    ASSERT_TRUE(fs.Delete("C:\\SMALL\\OUT.DAT"));
  }

  // With the buffer written out by the close alone.
  FileHandle h = fs.Create("C:\\SMALL\\OUT.DAT", 512);
  ASSERT_NE(h, kNoFile);
  std::uint32_t n = 0;
  ASSERT_TRUE(fs.BlockWrite(h, block.data(), 75, n));
  ASSERT_TRUE(fs.BlockWrite(h, block.data(), 75, n));
  int filler = open(c.HostPath("SMALL/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> chunk(1 << 20, 'f');
  while (write(filler, chunk.data(), chunk.size()) > 0) {
  }
  while (write(filler, chunk.data(), 1) > 0) {
  }
  close(filler);
  EXPECT_FALSE(fs.Close(h));
  EXPECT_EQ(fs.IoErrorCode(), DosError::DiskFull);
}

// A back-up copy may have its room reserved from the source's size when it is
// made; the file's size never shows it, and the cut to the copy's size (or a
// cut short of it, after a failure) leaves no more disk in use than the bytes
// kept need.
TEST(HostWriteBuffer, ACopysReservedRoomGoesWithTheCut) {
  TempDrive c('C');
  if (!c.SupportsXattrs()) GTEST_SKIP();
  const std::vector<char> bytes = Pattern(3 * 75 * 512 + 100, 's');
  c.WriteFile("SRC.DAT", std::string_view(bytes.data(), bytes.size()));
  c.WriteFile("OUT/KEEP", "");
  HostFileService fs(c.Table());
  struct Case {
    const char* what;
    std::uint64_t keep;  // where the copy is cut
  } cases[] = {{"cut to the whole size", bytes.size()}, {"cut short, as after a failed read", 512}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FileService::CopyTarget target;
    FileHandle h = fs.CreateCopy("C:\\OUT\\SRC.DAT", "C:\\SRC.DAT", 512, target);
    ASSERT_NE(h, kNoFile);
    std::uint64_t size = 1;
    ASSERT_TRUE(fs.FileSize(h, size));
    EXPECT_EQ(size, 0u);
    // The whole units the file needs, the last one with stale bytes behind.
    std::vector<char> units(bytes);
    units.resize((bytes.size() / 512 + 1) * 512);
    std::uint32_t n = 0;
    ASSERT_TRUE(fs.BlockWrite(h, units.data(), 1, n));
    if (k.keep > 512) {
      ASSERT_TRUE(
          fs.BlockWrite(h, units.data() + 512, static_cast<std::uint32_t>(units.size() / 512 - 1), n));
    }
    ASSERT_TRUE(fs.SetUnitSize(h, 1));
    ASSERT_TRUE(fs.Seek(h, k.keep));
    ASSERT_TRUE(fs.Truncate(h));
    ASSERT_TRUE(fs.CommitCopy(h, attr::Archive));
    struct stat st;
    ASSERT_EQ(stat(c.HostPath("OUT/SRC.DAT").c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), k.keep);
    const std::uint64_t block = static_cast<std::uint64_t>(st.st_blksize);
    EXPECT_LE(static_cast<std::uint64_t>(st.st_blocks) * 512, (k.keep + block - 1) / block * block);
    EXPECT_EQ(c.ReadFile("OUT/SRC.DAT"), std::string(bytes.data(), k.keep));
  }
}

}  // namespace
}  // namespace gp
