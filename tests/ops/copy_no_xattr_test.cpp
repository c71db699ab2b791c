// Back-up copies to and from a FAT drive (a FAT16 image through fusefat, root
// only): the copy keeps its bytes and its time to the drive's 2 seconds,
// its attributes live in the drive's .gpattrib, and a source on FAT reads as
// backed up after a restart. Hundreds of copies into one directory leave the
// image as a FAT checker wants it: their temporaries have 8.3 names.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ops/engine_fixture.h"
#include "platform/copy_temp_names.h"
#include "platform/dos_names.h"
#include "support/mounted_fs.h"

namespace gp::test {
namespace {

class FatCopyTest : public EngineTest {
 protected:
  // Mounts the image on `where` (a drive's root, or a directory inside one)
  // and starts the file service afresh over it.
  void MountFat(const std::string& where, int kib = 16384) {
    if (IsSkipped()) return;
    if (std::string why = fat.Mount(FsKind::Fat, where, kib); !why.empty()) GTEST_SKIP() << why;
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
  // The first copy's time is read back after its rename; once that showed
  // the drive keeps it there, the later ones' before.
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

// A FAT16 image of 400 MB, as a stick is formatted: fusefat mixes up a
// directory into which more than about 250 files were copied under long
// temporary names (long-name entries, made and renamed away each time), and
// a checker then finds files sharing clusters. With 8.3 temporaries the
// image stays clean, and each copy counts.
TEST_F(FatCopyTest, ThreeHundredCopiesIntoOneDirectoryLeaveTheImageClean) {
  MountFat(a.Root(), 400 << 10);
  if (IsSkipped()) return;
  constexpr int kFiles = 300;
  auto name = [](int i) {
    char n[16];
    std::snprintf(n, sizeof n, "FILE%04d.DAT", i);
    return std::string(n);
  };
  for (int i = 0; i < kFiles; ++i) Source(name(i), Pattern(4096, static_cast<unsigned>(i)));
  a.MakeDir("SUB");
  DirNode sub{"SUB", nullptr, nullptr, 0, "A:\\SUB\\"};
  const CopyDestination to{'A', "A:\\SUB\\", &sub};
  int copied = 0;
  for (int i = 0; i < kFiles && !stop.Raised; ++i) {
    if (CopyOneFile(p->m, p->frame, docs, name(i), to, stop, ledger)) ++copied;
  }
  SettleCopies(p->m, p->frame, ledger);
  EXPECT_EQ(copied, kFiles) << MessageRow();
  EXPECT_EQ(Messages(), 0u) << MessageRow();
  EXPECT_EQ(ListNames(*fs, "A:\\SUB\\*.*", attr::Archive).size(), std::size_t{kFiles});

  // A copy under way: its temporary is one plain 8.3 name, this process's.
  FileService::CopyTarget target;
  const FileHandle out = fs->CreateCopy("A:\\SUB\\" + name(0), "C:\\DOCS\\" + name(0), 1, target);
  ASSERT_NE(out, kNoFile) << fs->FailureReason();
  std::vector<std::string> temporaries;
  for (const std::string& entry : HostEntries(a.HostPath("SUB"))) {
    if (entry.rfind("FILE", 0) != 0) temporaries.push_back(entry);
  }
  ASSERT_EQ(temporaries.size(), 1u);
  pid_t writer = 0;
  EXPECT_TRUE(IsExactDosName(temporaries[0])) << temporaries[0];
  EXPECT_TRUE(ParseCopyTempName(temporaries[0], writer) && writer == getpid()) << temporaries[0];
  EXPECT_EQ(ListNames(*fs, "A:\\SUB\\*.*", attr::Archive).size(), std::size_t{kFiles});
  EXPECT_TRUE(fs->Close(out));
  EXPECT_EQ(HostEntries(a.HostPath("SUB")).size(), std::size_t{kFiles});
  for (int i = 0; i < kFiles; i += 37) {
    EXPECT_EQ(a.ReadFile("SUB/" + name(i)), Pattern(4096, static_cast<unsigned>(i))) << name(i);
  }
  ASSERT_TRUE(fs->FinishCommand()) << fs->FailureReason();

  p.reset();
  fs.reset();
  std::string report;
  EXPECT_EQ(fat.CheckFat(report), 0) << report;
}

}  // namespace
}  // namespace gp::test
