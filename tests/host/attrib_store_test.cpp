// Drives whose file system keeps no user extended attributes (a ramfs, a
// FAT16 image through fusefat): their attributes and change records live in
// `.gpattrib`, read once and written back at the end of each command.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/attrib_store_format.h"
#include "host/host_file_service.h"
#include "support/file_queries.h"
#include "support/mounted_fs.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::FsKind;
using test::MountedFs;
using test::TempDrive;

// --- drives without extended attributes -------------------------------------------

class NoXattrDrive : public ::testing::TestWithParam<FsKind> {
 protected:
  void SetUp() override {
    if (std::string why = mount.Mount(GetParam(), c.Root()); !why.empty()) GTEST_SKIP() << why;
    if (c.SupportsXattrs()) GTEST_SKIP() << "this file system keeps user extended attributes";
  }
  std::uint8_t Attr(HostFileService& fs, const std::string& path) {
    std::uint8_t a = 0xFF;
    EXPECT_TRUE(fs.GetAttributes(path, a)) << path << ": " << fs.FailureReason();
    (void)fs.IoErrorCode();  // told by the expectation above
    return a;
  }

  TempDrive c{'C'};
  MountedFs mount;  // after the drive: unmounted before its directory goes
};

// A cleared archive bit and the other bits hold across a restart once the
// command ends; a file written afterwards reads as changed again.
TEST_P(NoXattrDrive, AttributesLastAcrossARestartAndWritesShowAsChanges) {
  c.WriteFile("DATA.TXT", "data");
  c.WriteFile("SUB/KEEP.TXT", "keep");
  {
    HostFileService fs(c.Table());
    EXPECT_EQ(Attr(fs, "C:\\DATA.TXT"), attr::Archive);
    ASSERT_TRUE(fs.SetAttributes("C:\\DATA.TXT", 0)) << fs.FailureReason();
    ASSERT_TRUE(fs.SetAttributes("C:\\SUB\\KEEP.TXT", attr::Hidden | attr::System))
        << fs.FailureReason();
    EXPECT_EQ(Attr(fs, "C:\\DATA.TXT"), 0);
    EXPECT_FALSE(c.Exists(".gpattrib"));  // nothing written before the command ends
    ASSERT_TRUE(fs.FinishCommand()) << fs.FailureReason();
    EXPECT_TRUE(c.Exists(".gpattrib"));
    EXPECT_FALSE(c.Exists("SUB/.gpattrib"));
  }
  {
    HostFileService fs(c.Table());
    EXPECT_EQ(Attr(fs, "C:\\DATA.TXT"), 0);
    EXPECT_EQ(Attr(fs, "C:\\SUB\\KEEP.TXT"), attr::Hidden | attr::System);
  }
  // Written in place, a few seconds later (fusefat refuses to append to a
  // file, or to cut one, that was closed once).
  const int fd = open(c.HostPath("DATA.TXT").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "DATA", 4, 0), 4);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 4, 0}};
  ASSERT_EQ(futimens(fd, later), 0);
  close(fd);
  HostFileService fs(c.Table());
  EXPECT_EQ(Attr(fs, "C:\\DATA.TXT"), attr::Archive);
}

// Read-only goes into the mode bits where the file system has them, and
// into the store in any case; deleting and renaming carry the entries.
TEST_P(NoXattrDrive, ReadOnlyRenameAndDeleteKeepTheStoreTrue) {
  c.WriteFile("RO.TXT", "r");
  c.WriteFile("OLD.TXT", "o");
  c.WriteFile("GONE.TXT", "g");
  {
    HostFileService fs(c.Table());
    ASSERT_TRUE(fs.SetAttributes("C:\\RO.TXT", attr::ReadOnly)) << fs.FailureReason();
    ASSERT_TRUE(fs.SetAttributes("C:\\OLD.TXT", attr::Hidden)) << fs.FailureReason();
    ASSERT_TRUE(fs.SetAttributes("C:\\GONE.TXT", attr::System)) << fs.FailureReason();
    EXPECT_FALSE(fs.Delete("C:\\RO.TXT"));
    EXPECT_NE(fs.IoErrorCode(), DosError::None);
    ASSERT_TRUE(fs.Rename("C:\\OLD.TXT", "C:\\NEW.TXT")) << fs.FailureReason();
    ASSERT_TRUE(fs.Delete("C:\\GONE.TXT")) << fs.FailureReason();
    ASSERT_TRUE(fs.FinishCommand()) << fs.FailureReason();
  }
  c.WriteFile("GONE.TXT", "a new file of an old name");
  c.WriteFile("OLD.TXT", "another");
  HostFileService fs(c.Table());
  EXPECT_EQ(Attr(fs, "C:\\RO.TXT"), attr::ReadOnly);
  EXPECT_EQ(Attr(fs, "C:\\NEW.TXT"), attr::Hidden);
  EXPECT_EQ(Attr(fs, "C:\\OLD.TXT"), attr::Archive);
  EXPECT_EQ(Attr(fs, "C:\\GONE.TXT"), attr::Archive);
}

// The store and its temporary are no files of the drive, at its top; a
// user's file of that name further down is an ordinary (dot, so hidden) file.
TEST_P(NoXattrDrive, TheStoreIsNeverListedButAUsersFileOfItsNameIs) {
  c.WriteFile("A.TXT", "a");
  c.WriteFile(".gpattrib", "gleamypolish attributes 1\n");
  c.WriteFile(".gpattrib.tmp-1", "left over");
  c.WriteFile("SUB/.gpattrib", "the user's own");
  HostFileService fs(c.Table());
  EXPECT_EQ(test::ListNames(fs, "C:\\*.*"), (std::vector<std::string>{"A.TXT", "SUB"}));
  const std::vector<std::string> sub = test::ListNames(fs, "C:\\SUB\\*.*");
  ASSERT_EQ(sub.size(), 3u);  // ".", ".." and the alias of .gpattrib
  EXPECT_NE(sub[2].find('~'), std::string::npos);
}

// A store that is garbage reads as empty, and the next write replaces it
// with a good one.
TEST_P(NoXattrDrive, AGarbageStoreReadsAsEmptyAndIsReplaced) {
  c.WriteFile("A.TXT", "a");
  c.WriteFile(".gpattrib", std::string("\x01\x02 not ours\n00 - A.TXT\n", 22));
  HostFileService fs(c.Table());
  EXPECT_EQ(Attr(fs, "C:\\A.TXT"), attr::Archive);
  ASSERT_TRUE(fs.SetAttributes("C:\\A.TXT", attr::Hidden | attr::Archive));
  ASSERT_TRUE(fs.FinishCommand()) << fs.FailureReason();
  EXPECT_EQ(ParseAttribStore(c.ReadFile(".gpattrib")).size(), 1u);
}

// The crash promise: a run that ends before the store is written back
// leaves the files reading as changed, never as backed up.
TEST_P(NoXattrDrive, ARunKilledBeforeTheWriteBackLeavesFilesChanged) {
  c.WriteFile("A.TXT", "a");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HostFileService fs(c.Table());
    bool marked = false;
    std::uint8_t a = 0;
    bool ran = fs.GetAttributes("C:\\A.TXT", a);
    FileHandle h = fs.Open("C:\\A.TXT", OpenMode::Read, 1);
    FileStamp stamp;
    ran = fs.GetFileTime(h, stamp) && ran;
    ran = fs.Close(h) && ran;
    ran = fs.MarkBackedUp("C:\\A.TXT", 0, stamp, 1, marked) && ran;
    _exit(ran && marked ? 0 : 1);  // no destructor, no write-back: as a kill leaves it
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  HostFileService fs(c.Table());
  EXPECT_EQ(Attr(fs, "C:\\A.TXT"), attr::Archive);
}

// A file system with no blocks reports its size as unknown, not as full.
TEST_P(NoXattrDrive, SpaceOfAFileSystemWithoutASize) {
  HostFileService fs(c.Table());
  DiskInfo info;
  ASSERT_TRUE(fs.DiskFree('C', info));
  if (GetParam() == FsKind::Ramfs) {
    EXPECT_TRUE(info.sizeUnknown);
    EXPECT_EQ(info.totalBytes, 0u);
    EXPECT_GT(info.freeBytes, std::uint64_t{1} << 62);
  } else {
    EXPECT_FALSE(info.sizeUnknown);
    EXPECT_GT(info.totalBytes, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoXattrDrive, ::testing::Values(FsKind::Ramfs, FsKind::Fat),
                         [](const auto& info) { return std::string(test::FsName(info.param)); });

// A write-protected drive (a ramfs remounted read-only): the attribute
// change fails with the write-protect error, nothing is claimed.
TEST(NoXattrReadOnlyDrive, AttributeChangesFailAsWriteProtected) {
  TempDrive c('C');
  MountedFs mount;
  if (std::string why = mount.Mount(FsKind::Ramfs, c.Root()); !why.empty()) GTEST_SKIP() << why;
  c.WriteFile("A.TXT", "a");
  if (!mount.RemountReadOnly()) GTEST_SKIP() << "cannot remount read-only";
  HostFileService fs(c.Table());
  EXPECT_FALSE(fs.SetAttributes("C:\\A.TXT", 0));
  EXPECT_EQ(fs.IoErrorCode(), DosError::WriteProtect);
  std::uint8_t a = 0;
  ASSERT_TRUE(fs.GetAttributes("C:\\A.TXT", a));
  EXPECT_EQ(a, attr::Archive);
  EXPECT_TRUE(fs.FinishCommand());  // nothing changed, nothing to write
}

}  // namespace
}  // namespace gp
