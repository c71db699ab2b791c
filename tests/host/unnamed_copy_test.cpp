// A back-up copy that replaces nothing is made without a name: until it is
// committed, nothing of it is in its directory, and the commit never puts
// it over another program's file without looking. Without the privilege a
// link by descriptor needs, the link goes through /proc.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host_file_service.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::TempDrive;

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  return names;
}

// The copy of C:\SRC.DAT to C:\OUT\SRC.DAT, its bytes written; kNoFile on
// any failure.
FileHandle StartCopy(HostFileService& fs, const std::string& bytes) {
  FileService::CopyTarget target;
  const FileHandle h = fs.CreateCopy("C:\\OUT\\SRC.DAT", "C:\\SRC.DAT", 1, target);
  if (h == kNoFile || target.exists) return kNoFile;
  std::uint32_t written = 0;
  if (!fs.BlockWrite(h, bytes.data(), static_cast<std::uint32_t>(bytes.size()), written))
    return kNoFile;
  return h;
}

TEST(UnnamedCopy, HasNoEntryUntilItsCommitAndReplacesWhatTookItsNameMeanwhile) {
  TempDrive c('C');
  if (!c.SupportsXattrs()) GTEST_SKIP();
  c.WriteFile("SRC.DAT", "the source");
  c.MakeDir("OUT");
  HostFileService fs(c.Table());

  // Closed uncommitted: nothing was ever there.
  FileHandle h = StartCopy(fs, "the source");
  ASSERT_NE(h, kNoFile) << fs.FailureReason();
  EXPECT_TRUE(Entries(c.HostPath("OUT")).empty());
  EXPECT_TRUE(fs.Close(h));
  EXPECT_TRUE(Entries(c.HostPath("OUT")).empty());

  // Committed: the copy alone, under its name.
  h = StartCopy(fs, "the source");
  ASSERT_NE(h, kNoFile) << fs.FailureReason();
  EXPECT_TRUE(Entries(c.HostPath("OUT")).empty());
  ASSERT_TRUE(fs.CommitCopy(h, attr::Archive)) << fs.FailureReason();
  EXPECT_EQ(Entries(c.HostPath("OUT")), std::vector<std::string>{"SRC.DAT"});
  EXPECT_EQ(c.ReadFile("OUT/SRC.DAT"), "the source");

  // Another program's file takes the name after the copy looked: it is
  // replaced, as the older back-up it stands for would be, and no
  // temporary is left.
  ASSERT_EQ(unlink(c.HostPath("OUT/SRC.DAT").c_str()), 0);
  h = StartCopy(fs, "the source");
  ASSERT_NE(h, kNoFile) << fs.FailureReason();
  c.WriteFile("OUT/SRC.DAT", "written meanwhile");
  ASSERT_TRUE(fs.CommitCopy(h, attr::Archive)) << fs.FailureReason();
  EXPECT_EQ(Entries(c.HostPath("OUT")), std::vector<std::string>{"SRC.DAT"});
  EXPECT_EQ(c.ReadFile("OUT/SRC.DAT"), "the source");
}

TEST(UnnamedCopy, IsLinkedInPlaceWithoutPrivileges) {
  TempDrive c('C');
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a copy as another user";
  if (!c.SupportsXattrs()) GTEST_SKIP();
  c.WriteFile("SRC.DAT", "the source");
  c.MakeDir("OUT");
  constexpr uid_t kNobody = 65534;
  for (const char* rel : {"", "SRC.DAT", "OUT"}) {
    ASSERT_EQ(chown(c.HostPath(rel).c_str(), kNobody, kNobody), 0) << rel;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    HostFileService fs(c.Table());
    const FileHandle h = StartCopy(fs, "the source");
    _exit(h != kNoFile && fs.CommitCopy(h, attr::Archive) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Entries(c.HostPath("OUT")), std::vector<std::string>{"SRC.DAT"});
  EXPECT_EQ(c.ReadFile("OUT/SRC.DAT"), "the source");
}

}  // namespace
}  // namespace gp
