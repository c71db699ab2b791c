// The names of a FAT image mounted through fusefat are watched as a local
// disk's are: the layer takes its paths and name tables on trust there, so
// every change another program makes through the mount must still be seen
// at once. Root only (a FUSE mount); skipped without it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "host/host_entries.h"
#include "host/host_file_service.h"
#include "support/file_bytes.h"
#include "support/mounted_fs.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::FsKind;
using test::MountedFs;
using test::TempDrive;

TEST(MountType, IsReadFromTheMountTable) {
  struct stat st;
  ASSERT_EQ(stat("/proc/self", &st), 0);
  EXPECT_EQ(MountTypeOf(st.st_dev), "proc");
  EXPECT_EQ(MountTypeOf(makedev(4095, 1048575)), "");
}

class FuseDiskNames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = mount.Mount(FsKind::Fat, drive.Root()); !why.empty()) GTEST_SKIP() << why;
    fs = std::make_unique<HostFileService>(drive.Table());
  }
  void TearDown() override {
    fs.reset();  // it holds directories of the mount open
    mount.Unmount();
  }
  bool Exists(const std::string& path) {
    std::uint8_t a = 0;
    const bool ok = fs->GetAttributes(path, a);
    (void)fs->IoErrorCode();  // not there is the answer, not a failure
    return ok;
  }
  std::string Content(const std::string& dosPath) { return test::FileBytes(*fs, dosPath); }
  void Warm(const std::string& dosPath) {
    for (int i = 0; i < 3; ++i) Exists(dosPath);
  }
  void Move(const std::string& from, const std::string& to) {
    ASSERT_EQ(rename(drive.HostPath(from).c_str(), drive.HostPath(to).c_str()), 0) << from;
  }

  TempDrive drive{'C'};
  MountedFs mount;
  std::unique_ptr<HostFileService> fs;
};

TEST_F(FuseDiskNames, ChangesThroughTheMountAreSeenAtOnce) {
  ASSERT_TRUE(ReportsAllChanges(drive.Root()));
  drive.WriteFile("TOP/MID/F.TXT", "old");
  drive.WriteFile("TOP/MID/ONLY.TXT", "only");
  Warm("C:\\TOP\\MID\\F.TXT");
  Warm("C:\\TOP\\MID\\NEW.TXT");
  EXPECT_EQ(Content("C:\\TOP\\MID\\F.TXT"), "old");

  // Entries come and go behind the layer, within the same tick as its own.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    EXPECT_FALSE(Exists("C:\\TOP\\MID\\NEW.TXT"));
    drive.WriteFile("TOP/MID/NEW.TXT", "new");
    EXPECT_EQ(Content("C:\\TOP\\MID\\NEW.TXT"), "new");
    ASSERT_EQ(unlink(drive.HostPath("TOP/MID/NEW.TXT").c_str()), 0);
  }
  EXPECT_FALSE(Exists("C:\\TOP\\MID\\NEW.TXT"));

  // The directories on the way removed and made again. (fusefat loses
  // what a renamed directory holds, so they are not moved.)
  for (const char* gone : {"TOP/MID/F.TXT", "TOP/MID/ONLY.TXT", "TOP/MID", "TOP"}) {
    ASSERT_EQ(remove(drive.HostPath(gone).c_str()), 0) << gone;
  }
  drive.WriteFile("TOP/MID/F.TXT", "newer");
  EXPECT_EQ(Content("C:\\TOP\\MID\\F.TXT"), "newer");
  EXPECT_FALSE(Exists("C:\\TOP\\MID\\ONLY.TXT"));

  // A file renamed behind the layer.
  Warm("C:\\TOP\\MID\\G.TXT");
  Move("TOP/MID/F.TXT", "TOP/MID/G.TXT");
  EXPECT_FALSE(Exists("C:\\TOP\\MID\\F.TXT"));
  EXPECT_EQ(Content("C:\\TOP\\MID\\G.TXT"), "newer");

  // An older back-up put where a copy is about to go is replaced, never
  // left beside it.
  drive.WriteFile("SRC.TXT", "source");
  Warm("C:\\TOP\\MID\\SRC.TXT");
  drive.WriteFile("TOP/MID/SRC.TXT", "older back-up");
  FileService::CopyTarget target;
  const FileHandle h = fs->CreateCopy("C:\\TOP\\MID\\SRC.TXT", "C:\\SRC.TXT", 1, target);
  ASSERT_NE(h, kNoFile) << fs->FailureReason();
  EXPECT_TRUE(target.exists);
  EXPECT_TRUE(fs->CommitCopy(h, attr::Archive)) << fs->FailureReason();
  EXPECT_EQ(drive.ReadFile("TOP/MID/SRC.TXT"), "");
}

}  // namespace
}  // namespace gp
