// Back-up copies to and from a FAT drive (a FAT16 image through fusefat, root
// only): the copy keeps its bytes and its time to the drive's 2 seconds,
// its attributes live in the drive's .gpattrib, and a source on FAT reads as
// backed up after a restart; a copy under way there has an 8.3 name.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/copy_temp_names.h"
#include "dos/dos_names.h"
#include "ops/engine_fixture.h"
#include "support/mounted_fs.h"

namespace gp::test {
namespace {

class FatCopyTest : public EngineTest {
 protected:
  // Mounts the image on `where` (a drive's root, or a directory inside one)
  // and starts the file service afresh over it.
  void MountFat(const std::string& where) {
    if (IsSkipped()) return;
    if (std::string why = fat.Mount(FsKind::Fat, where); !why.empty()) GTEST_SKIP() << why;
    Restart();
  }
  void TearDown() override {
    // The service holds directories of the mount open.
    p.reset();
    fs.reset();
    fat.Unmount();
  }
  MountedFs fat;
};

TEST_F(FatCopyTest, ACopyToFatKeepsBytesTimeAndAttributes) {
  MountFat(a.Root());
  if (IsSkipped()) return;
  Source("PLAIN.TXT", Pattern(38401));
  Source("SECRET.TXT", "s", attr::ReadOnly | attr::Hidden | attr::Archive);
  ASSERT_TRUE(Copy("PLAIN.TXT")) << MessageRow();
  ASSERT_TRUE(Copy("SECRET.TXT")) << MessageRow();
  EXPECT_EQ(Messages(), 0u);
  EXPECT_EQ(a.ReadFile("PLAIN.TXT"), Pattern(38401));
  // Each copy's time is given once it is in place and read back there.
  for (const char* name : {"PLAIN.TXT", "SECRET.TXT"}) {
    EXPECT_LT(std::abs(Mtime(a, name).tv_sec - kSourceSec), 2) << name;
  }
  EXPECT_EQ(Attr("C:\\DOCS\\PLAIN.TXT"), 0);  // the source is backed up
  EXPECT_EQ(Attr("A:\\PLAIN.TXT"), attr::Archive);
  EXPECT_EQ(Attr("A:\\SECRET.TXT"), attr::ReadOnly | attr::Hidden | attr::Archive);
  EXPECT_EQ(destRoot.ArchiveCount, 2);

  ASSERT_TRUE(fs->FinishCommand()) << fs->FailureReason();
  Restart();
  EXPECT_EQ(Attr("A:\\SECRET.TXT"), attr::ReadOnly | attr::Hidden | attr::Archive);
  // A read-only back-up is not replaced.
  EXPECT_FALSE(Copy("SECRET.TXT"));
  EXPECT_TRUE(Contains(MessageRow(), "Attempt to overwrite a read only file"));
}

// A FAT file system mounted inside drive C: keeps its store at its own top
// (C:\DOCS), and its files read as backed up after a restart.
TEST_F(FatCopyTest, ASourceOnFatReadsAsBackedUpAfterARestart) {
  MountFat(c.HostPath("DOCS"));
  if (IsSkipped()) return;
  c.WriteFile("DOCS/CARD.JPG", Pattern(5000));
  ASSERT_EQ(Attr("C:\\DOCS\\CARD.JPG"), attr::Archive);
  ASSERT_TRUE(Copy("CARD.JPG")) << MessageRow();
  EXPECT_EQ(Attr("C:\\DOCS\\CARD.JPG"), 0);
  EXPECT_EQ(docs.ArchiveCount, 4);
  ASSERT_TRUE(fs->FinishCommand()) << fs->FailureReason();
  EXPECT_TRUE(c.Exists("DOCS/.gpattrib"));
  EXPECT_FALSE(c.Exists(".gpattrib"));
  Restart();
  EXPECT_EQ(Attr("C:\\DOCS\\CARD.JPG"), 0);
  EXPECT_EQ(a.ReadFile("CARD.JPG"), Pattern(5000));
}

// The entries of a host directory, as readdir gives them (the program's own
// included).
std::vector<std::string> HostEntries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return names;
}

// A copy under way on FAT is under one plain 8.3 name, this process's, and
// no listing shows it: a FAT driver keeps such a name in a single directory
// entry, where a long one takes several (fusefat loses track of a directory
// after some dozens of long names made and renamed away in it).
TEST_F(FatCopyTest, ACopyUnderWayIsUnderAnEightThreeName) {
  MountFat(a.Root());
  if (IsSkipped()) return;
  Source("CARD.JPG", Pattern(5000));
  ASSERT_TRUE(Copy("CARD.JPG")) << MessageRow();

  // It replaces the copy there, so it is written under a name of its own.
  FileService::CopyTarget target;
  const FileHandle out = fs->CreateCopy("A:\\CARD.JPG", "C:\\DOCS\\CARD.JPG", 1, target);
  ASSERT_NE(out, kNoFile) << fs->FailureReason();
  std::vector<std::string> temporaries;
  for (const std::string& entry : HostEntries(a.Root())) {
    if (entry != "CARD.JPG" && entry != ".gpattrib") temporaries.push_back(entry);
  }
  ASSERT_EQ(temporaries.size(), 1u);
  pid_t writer = 0;
  EXPECT_TRUE(IsExactDosName(temporaries[0])) << temporaries[0];
  EXPECT_TRUE(ParseCopyTempName(temporaries[0], writer) && writer == getpid()) << temporaries[0];
  EXPECT_EQ(ListNames(*fs, "A:\\*.*", attr::AllEntries), std::vector<std::string>{"CARD.JPG"});
  EXPECT_TRUE(fs->Close(out));
  EXPECT_FALSE(a.Exists(temporaries[0]));
  EXPECT_EQ(a.ReadFile("CARD.JPG"), Pattern(5000));
}

}  // namespace
}  // namespace gp::test
