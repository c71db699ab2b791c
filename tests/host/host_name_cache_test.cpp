// The DOS names a HostFileService remembers per directory: after its own
// creates, renames and deletes a listing and a lookup must agree, every
// entry left keeping its name, and changes by other programs must be seen
// at once, even within the same timestamp tick as the layer's own change.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "host/host_file_service.h"
#include "support/file_bytes.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::TempDrive;

class NameTable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!drive.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes in the temp directory";
    drive.MakeDir("SUB");
    drive.MakeDir("SRC");
  }

  // Every name a fresh listing of SUB gives must open the entry it was
  // listed for; files carry distinct sizes to tell them apart.
  void ExpectNamesAgree(const std::string& when) {
    SCOPED_TRACE(when);
    FindState s;
    DirEntry e;
    int seen = 0;
    for (bool ok = fs.FindFirst("C:\\SUB\\*.*", 0x37, s, e); ok; ok = fs.FindNext(s, e)) {
      if ((e.attr & attr::Directory) != 0) continue;
      ++seen;
      FileHandle h = fs.Open("C:\\SUB\\" + e.name, OpenMode::Read, 1);
      ASSERT_NE(h, kNoFile) << e.name;
      std::uint64_t size = 0;
      EXPECT_TRUE(fs.FileSize(h, size));
      EXPECT_EQ(size, e.size) << e.name;
      EXPECT_TRUE(fs.Close(h));
    }
    (void)fs.IoErrorCode();  // the end of the listing
    EXPECT_GT(seen, 0);
  }
  bool Exists(const std::string& path) {
    std::uint8_t a = 0;
    bool ok = fs.GetAttributes(path, a);
    (void)fs.IoErrorCode();  // not there is the answer, not a failure
    return ok;
  }
  void MakeFile(const std::string& dosPath, std::size_t size) {
    FileHandle h = fs.Create(dosPath, 1);
    ASSERT_NE(h, kNoFile) << dosPath;
    std::string bytes(size, 'x');
    std::uint32_t w = 0;
    if (size > 0) {
      EXPECT_TRUE(fs.BlockWrite(h, bytes.data(), static_cast<std::uint32_t>(size), w));
    }
    EXPECT_TRUE(fs.Close(h));
  }

  TempDrive drive{'C'};
  HostFileService fs{drive.Table()};
};

// Two host names whose preferred aliases are the same, found by trying.
std::pair<std::string, std::string> CollidingLongNames() {
  std::vector<std::string> tried;
  for (int i = 0;; ++i) {
    std::string name = "long file " + std::to_string(i) + ".txt";
    for (const std::string& other : tried) {
      if (PreferredAlias(other) == PreferredAlias(name)) return {other, name};
    }
    tried.push_back(name);
  }
}

TEST_F(NameTable, OwnChangesKeepTheNamesOfTheEntriesLeft) {
  auto [a, b] = CollidingLongNames();
  // In SRC one of them holds the preferred alias, the other probes past it.
  std::vector<std::string> dos = AssignDosNames({a, b});
  const bool aHolds = dos[0] == PreferredAlias(a);
  const std::string holder = aHolds ? a : b, prober = aHolds ? b : a;
  const std::string proberDos = aHolds ? dos[1] : dos[0];
  drive.WriteFile("SUB/readme.txt", "1");
  drive.WriteFile("SUB/README.TXT", "22");
  drive.WriteFile("SUB/" + holder, "333");
  drive.WriteFile("SRC/" + holder, "x");
  drive.WriteFile("SRC/" + prober, "y");
  drive.WriteFile("SRC/My report.txt", "z");
  EXPECT_FALSE(Exists("C:\\SUB\\NOTYET.TXT"));  // the directory's names are now remembered
  ExpectNamesAgree("at the start");

  // Its alias is free in SUB, but the preferred one is not.
  FileService::CopyTarget target;
  FileHandle h = fs.CreateCopy("C:\\SUB\\" + proberDos, "C:\\SRC\\" + proberDos, 1, target);
  ASSERT_NE(h, kNoFile) << fs.FailureReason();
  std::uint32_t w = 0;
  EXPECT_TRUE(fs.BlockWrite(h, "4444", 4, w));
  EXPECT_TRUE(fs.CommitCopy(h, attr::Archive));
  EXPECT_EQ(drive.ReadFile("SUB/" + prober), "4444");
  ExpectNamesAgree("after a copy whose preferred alias is taken");

  const std::string reportDos = PreferredAlias("My report.txt");
  h = fs.CreateCopy("C:\\SUB\\" + reportDos, "C:\\SRC\\" + reportDos, 1, target);
  ASSERT_NE(h, kNoFile);
  EXPECT_TRUE(fs.BlockWrite(h, "55555", 5, w));
  EXPECT_TRUE(fs.CommitCopy(h, attr::Archive));
  ExpectNamesAgree("after a copy with a free alias");

  ASSERT_TRUE(fs.Rename("C:\\SUB\\" + reportDos, "C:\\SUB\\RENAMED.TXT"));
  EXPECT_FALSE(Exists("C:\\SUB\\" + reportDos));
  ExpectNamesAgree("after a rename");

  ASSERT_TRUE(fs.Delete("C:\\SUB\\README.TXT"));
  EXPECT_EQ(drive.ReadFile("SUB/readme.txt"), "1");
  EXPECT_FALSE(Exists("C:\\SUB\\README.TXT"));  // readme.txt keeps the alias it was listed with
  ExpectNamesAgree("after deleting a native group's owner");

  ASSERT_TRUE(fs.Delete("C:\\SUB\\" + PreferredAlias(holder)));
  EXPECT_FALSE(Exists("C:\\SUB\\" + PreferredAlias(prober)));  // freed, not passed on
  EXPECT_TRUE(Exists("C:\\SUB\\" + proberDos));
  ExpectNamesAgree("after deleting the holder of a contested alias");

  ASSERT_TRUE(fs.MakeDir("C:\\SUB\\NEWDIR"));
  EXPECT_TRUE(Exists("C:\\SUB\\NEWDIR"));
  ASSERT_TRUE(fs.RemoveDir("C:\\SUB\\NEWDIR"));
  EXPECT_FALSE(Exists("C:\\SUB\\NEWDIR"));
  ExpectNamesAgree("after a directory came and went");
}

// Another program's change right after one of the layer's own falls within
// the same timestamp tick; the directory's times alone would hide it.
TEST_F(NameTable, OtherProgramsChangesAreSeenAtOnce) {
  drive.WriteFile("SUB/gone soon.txt", "1");
  const std::string gone = "C:\\SUB\\" + PreferredAlias("gone soon.txt");
  const std::string added = "C:\\SUB\\" + PreferredAlias("added behind.txt");
  EXPECT_TRUE(Exists(gone));

  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    MakeFile("C:\\SUB\\OWN" + std::to_string(round) + ".TXT", 1);
    EXPECT_FALSE(Exists(added));
    drive.WriteFile("SUB/added behind.txt", "2");
    EXPECT_TRUE(Exists(added));
    ASSERT_EQ(unlink(drive.HostPath("SUB/added behind.txt").c_str()), 0);
    EXPECT_FALSE(Exists(added));
  }
  MakeFile("C:\\SUB\\LAST.TXT", 1);
  ASSERT_EQ(
      rename(drive.HostPath("SUB/gone soon.txt").c_str(), drive.HostPath("SRC/gone soon.txt").c_str()),
      0);
  EXPECT_FALSE(Exists(gone));

  // The directory itself replaced by another of the same name.
  MakeFile("C:\\SUB\\KEPT.TXT", 1);
  ASSERT_EQ(rename(drive.HostPath("SUB").c_str(), drive.HostPath("OLD").c_str()), 0);
  drive.WriteFile("SUB/added behind.txt", "3");
  EXPECT_TRUE(Exists(added));
  EXPECT_FALSE(Exists("C:\\SUB\\KEPT.TXT"));
}

// A path walked once is taken on trust afterwards; whatever happens to any
// directory on its way, by the layer or behind its back, the next call must
// reach the entry the path names now, never the one it named before.
class TrustedPaths : public NameTable {
 protected:
  std::string Content(const std::string& dosPath) { return test::FileBytes(fs, dosPath); }
  // Walks the path a few times, as one copy does.
  void Warm(const std::string& dosPath) {
    for (int i = 0; i < 3; ++i) Exists(dosPath);
  }
  void Move(const std::string& from, const std::string& to) {
    ASSERT_EQ(rename(drive.HostPath(from).c_str(), drive.HostPath(to).c_str()), 0) << from;
  }
};

TEST_F(TrustedPaths, FollowDirectoriesReplacedOnTheWay) {
  drive.WriteFile("TOP/MID/F.TXT", "old");
  drive.WriteFile("TOP/MID/ONLY.TXT", "only");
  Warm("C:\\TOP\\MID\\F.TXT");
  Warm("C:\\TOP\\MID\\ONLY.TXT");
  EXPECT_EQ(Content("C:\\TOP\\MID\\F.TXT"), "old");

  // A directory above the last one swapped for another: the last one's own
  // table sees nothing of it.
  Move("TOP", "WAS");
  drive.WriteFile("TOP/MID/F.TXT", "new");
  EXPECT_EQ(Content("C:\\TOP\\MID\\F.TXT"), "new");
  EXPECT_FALSE(Exists("C:\\TOP\\MID\\ONLY.TXT"));
  EXPECT_EQ(Content("C:\\WAS\\MID\\ONLY.TXT"), "only");

  // The last directory itself swapped.
  Warm("C:\\TOP\\MID\\F.TXT");
  Move("TOP/MID", "TOP/GONE");
  drive.WriteFile("TOP/MID/F.TXT", "newer");
  EXPECT_EQ(Content("C:\\TOP\\MID\\F.TXT"), "newer");

  // The layer's own rename of a directory on the way.
  Warm("C:\\TOP\\MID\\F.TXT");
  ASSERT_TRUE(fs.Rename("C:\\TOP", "C:\\RENAMED"));
  EXPECT_FALSE(Exists("C:\\TOP\\MID\\F.TXT"));
  EXPECT_EQ(Content("C:\\RENAMED\\MID\\F.TXT"), "newer");

  // Relative to the current directory, which the directory's swap leaves
  // pointing at its host name.
  ASSERT_TRUE(fs.ChangeDir("C:\\RENAMED\\MID"));
  Warm("F.TXT");
  Move("RENAMED/MID", "RENAMED/AWAY");
  drive.WriteFile("RENAMED/MID/F.TXT", "relative");
  EXPECT_EQ(Content("F.TXT"), "relative");
}

// The table of a directory whose parent was swapped away hears nothing of
// it; an alias that now belongs to another host name of the new directory
// must not lead to the name the old table gave it.
TEST_F(TrustedPaths, AliasesAreReadFromTheDirectoryThePathLeadsToNow) {
  const auto [one, two] = CollidingLongNames();
  std::vector<std::string> both{one, two};
  std::sort(both.begin(), both.end());
  const std::vector<std::string> dos = AssignDosNames(both);
  ASSERT_EQ(dos[0], PreferredAlias(both[0]));
  // Alone, the second gets the preferred alias; beside the first, it does not.
  drive.WriteFile("TOP/MID/" + both[1], "second, old");
  const std::string path = "C:\\TOP\\MID\\" + PreferredAlias(both[1]);
  Warm(path);
  EXPECT_EQ(Content(path), "second, old");
  Move("TOP", "WAS");
  drive.WriteFile("TOP/MID/" + both[0], "first, new");
  drive.WriteFile("TOP/MID/" + both[1], "second, new");
  EXPECT_EQ(Content(path), "first, new");
}

TEST_F(TrustedPaths, FollowAnAliasThatMovesToAnotherDirectory) {
  const auto [first, second] = CollidingLongNames();
  drive.WriteFile(first + "/F.TXT", "first");
  const std::string alias = PreferredAlias(first);
  Warm("C:\\" + alias + "\\F.TXT");
  EXPECT_EQ(Content("C:\\" + alias + "\\F.TXT"), "first");
  // The alias goes to the other directory once the first one is gone.
  Move(first, "PLAIN");
  drive.WriteFile(second + "/F.TXT", "second");
  EXPECT_EQ(Content("C:\\" + alias + "\\F.TXT"), "second");
}

TEST_F(TrustedPaths, FollowEntriesChangedBehindTheLayer) {
  drive.WriteFile("SUB/A.TXT", "a");
  Warm("C:\\SUB\\A.TXT");
  Warm("C:\\SUB\\B.TXT");
  EXPECT_FALSE(Exists("C:\\SUB\\B.TXT"));
  drive.WriteFile("SUB/B.TXT", "b");
  EXPECT_EQ(Content("C:\\SUB\\B.TXT"), "b");
  ASSERT_EQ(unlink(drive.HostPath("SUB/A.TXT").c_str()), 0);
  EXPECT_FALSE(Exists("C:\\SUB\\A.TXT"));

  // A read-only file put where a copy is to go is still refused, and a
  // plain one is replaced rather than left beside the copy.
  drive.WriteFile("SRC/S.TXT", "source");
  Warm("C:\\SUB\\S.TXT");
  drive.WriteFile("SUB/S.TXT", "kept");
  ASSERT_EQ(chmod(drive.HostPath("SUB/S.TXT").c_str(), 0444), 0);
  FileService::CopyTarget target;
  EXPECT_EQ(fs.CreateCopy("C:\\SUB\\S.TXT", "C:\\SRC\\S.TXT", 1, target), kNoFile);
  EXPECT_TRUE(target.exists);
  EXPECT_EQ(fs.IoErrorCode(), DosError::AccessDenied);
  EXPECT_EQ(drive.ReadFile("SUB/S.TXT"), "kept");
  ASSERT_EQ(chmod(drive.HostPath("SUB/S.TXT").c_str(), 0644), 0);
  Warm("C:\\SUB\\S.TXT");
  FileHandle h = fs.CreateCopy("C:\\SUB\\S.TXT", "C:\\SRC\\S.TXT", 1, target);
  ASSERT_NE(h, kNoFile) << fs.FailureReason();
  EXPECT_TRUE(fs.CommitCopy(h, attr::Archive));
  EXPECT_EQ(drive.ReadFile("SUB/S.TXT"), "");
}

// A symbolic link that appears on the way is looked at as links always are:
// followed inside the drive, not out of it.
TEST_F(TrustedPaths, LinksOnTheWayStayConfined) {
  drive.WriteFile("SUB/IN/F.TXT", "inside");
  test::TempDrive outside{'X'};
  outside.WriteFile("F.TXT", "outside");
  Warm("C:\\SUB\\IN\\F.TXT");
  Move("SUB/IN", "SUB/REAL");
  ASSERT_EQ(symlink(outside.Root().c_str(), drive.HostPath("SUB/IN").c_str()), 0);
  EXPECT_FALSE(Exists("C:\\SUB\\IN\\F.TXT"));
  ASSERT_EQ(unlink(drive.HostPath("SUB/IN").c_str()), 0);
  ASSERT_EQ(symlink("REAL", drive.HostPath("SUB/IN").c_str()), 0);
  EXPECT_EQ(Content("C:\\SUB\\IN\\F.TXT"), "inside");
}

// Copying a file onto itself would cut the data being copied: one host
// directory under two drive letters, the source's own directory, or a hard
// link of the source under another name.
TEST(CopyOntoItself, IsRefusedAndTheSourceKept) {
  TempDrive c('C');
  if (!c.SupportsXattrs()) GTEST_SKIP();
  c.WriteFile("DATA/My report.txt", "precious");
  c.WriteFile("DATA/PLAIN.TXT", "precious too");
  ASSERT_EQ(link(c.HostPath("DATA/PLAIN.TXT").c_str(), c.HostPath("DATA/HARD.TXT").c_str()), 0);
  DriveTable table = c.Table();
  table.SetDrive('D', c.Root(), "/");
  HostFileService fs(table);
  const std::string report = PreferredAlias("My report.txt");

  struct Case {
    std::string dest, source, hostFile, content;
  };
  const Case cases[] = {
      {"D:\\DATA\\PLAIN.TXT", "C:\\DATA\\PLAIN.TXT", "DATA/PLAIN.TXT", "precious too"},
      {"D:\\DATA\\" + report, "C:\\DATA\\" + report, "DATA/My report.txt", "precious"},
      {"C:\\DATA\\PLAIN.TXT", "C:\\DATA\\PLAIN.TXT", "DATA/PLAIN.TXT", "precious too"},
      {"C:\\DATA\\HARD.TXT", "C:\\DATA\\PLAIN.TXT", "DATA/PLAIN.TXT", "precious too"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dest + " from " + k.source);
    FileService::CopyTarget target;
    EXPECT_EQ(fs.CreateCopy(k.dest, k.source, 512, target), kNoFile);
    EXPECT_EQ(fs.IoErrorCode(), DosError::SameFile);
    EXPECT_EQ(c.ReadFile(k.hostFile), k.content);
  }

  // Another file of that name is still the one that is replaced.
  c.WriteFile("COPY/PLAIN.TXT", "old copy");
  FileService::CopyTarget target;
  FileHandle h = fs.CreateCopy("D:\\COPY\\PLAIN.TXT", "C:\\DATA\\PLAIN.TXT", 512, target);
  ASSERT_NE(h, kNoFile) << fs.FailureReason();
  EXPECT_TRUE(fs.CommitCopy(h, attr::Archive));
  EXPECT_EQ(c.ReadFile("COPY/PLAIN.TXT"), "");
  EXPECT_EQ(c.ReadFile("DATA/PLAIN.TXT"), "precious too");
}

}  // namespace
}  // namespace gp
