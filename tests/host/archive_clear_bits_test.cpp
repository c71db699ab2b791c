// ClearArchiveBits of the host file service, beside the plain one of every
// file service (FindFirst, FindNext and SetAttributes, entry after entry):
// the same entries end up cleared with the same stored values, and each
// counts only what it really stored.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dos/find_entries.h"
#include "host/host_file_service.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

struct Totals {
  std::map<std::size_t, std::int64_t> cleared;
  std::map<std::size_t, int> finished;
  bool afterFinish = false;  // a report came for a directory already finished
};

FileService::ArchiveClearReporter Collect(Totals& totals) {
  return [&totals](const FileService::ArchiveClearReport& r) {
    if (totals.finished[r.directory] > 0) totals.afterFinish = true;
    totals.cleared[r.directory] += r.cleared;
    if (r.finished) ++totals.finished[r.directory];
  };
}

// Many directories and a large one, so that the host's windows and batches
// all come into play: 40 directories of 30 files, one of 2100; below some
// of them a level more, and one with a long host name, which its DOS
// alias leads to.
std::string Name(const char* format, int a, int b = 0) {
  char name[32];
  std::snprintf(name, sizeof name, format, a, b);
  return name;
}

void MakeDrive(const test::TempDrive& d) {
  for (int dir = 0; dir < 40; ++dir) {
    for (int file = 0; file < 30; ++file) {
      const std::string rel = Name("D%d/F%d.TXT", dir, file);
      d.WriteFile(rel, "x");
      if (file % 3 == 1) d.SetXattr(rel, "user.DOSATTRIB", std::string("0x0\0", 4));
      if (file % 5 == 2) d.SetXattr(rel, "user.DOSATTRIB", std::string("0x23\0", 5));
    }
  }
  for (int dir = 0; dir < 40; dir += 7) {
    for (int file = 0; file < 5; ++file) d.WriteFile(Name("D%d/INNER/F%d.TXT", dir, file), "x");
  }
  d.WriteFile("Long directory name/Long file name.txt", "x");
  for (int file = 0; file < 2100; ++file) d.WriteFile(Name("BIG/F%d", file), "y");
  d.WriteFile("ROOT.TXT", "z");
  d.WriteFile("Long host name.txt", "z");
}

std::vector<std::string> Directories() {
  std::vector<std::string> dirs{"C:\\", "C:\\BIG\\"};
  for (int dir = 0; dir < 40; ++dir) {
    dirs.push_back(Name("C:\\D%d\\", dir));
    if (dir % 7 == 0) dirs.push_back(Name("C:\\D%d\\INNER\\", dir));
  }
  dirs.push_back("C:\\MISSING\\");
  return dirs;
}

// The DOS name the root's entry of that host name has.
std::string DosNameOf(FileService& fs, const std::string& hostName) {
  std::string name;
  ForEachEntry(fs, "C:\\*.*", attr::AllEntries, [&](const DirEntry& e) {
    if (e.hostName == hostName) name = e.name;
  });
  (void)fs.IoErrorCode();
  return name;
}

// Every stored value below the root, by host path.
std::map<std::string, std::string> StoredValues(const test::TempDrive& d) {
  std::map<std::string, std::string> values;
  for (const auto& e : std::filesystem::recursive_directory_iterator(d.Root())) {
    const std::string rel = e.path().string().substr(d.Root().size() + 1);
    values[rel] = d.GetXattr(rel, "user.DOSATTRIB").value_or("none");
  }
  return values;
}

// Entries of the directory that read as changed.
int ArchivedIn(FileService& fs, const std::string& dir) {
  int n = 0;
  ForEachEntry(fs, dir + "*.*", attr::AllEntries,
               [&n](const DirEntry& e) { n += (e.attr & attr::Archive) != 0; });
  (void)fs.IoErrorCode();
  return n;
}

TEST(ClearArchiveBits, TheHostWayAndThePlainWayClearTheSame) {
  test::TempDrive fast('C'), plain('C');
  if (!fast.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
  MakeDrive(fast);
  MakeDrive(plain);
  HostFileService fastService(fast.Table()), plainService(plain.Table());
  std::vector<std::string> dirs = Directories();
  const std::string alias = DosNameOf(fastService, "Long directory name");
  ASSERT_EQ(alias, DosNameOf(plainService, "Long directory name"));
  dirs.insert(dirs.end() - 1, "C:\\" + alias + "\\");
  std::vector<int> before;
  before.reserve(dirs.size());
  for (const std::string& dir : dirs) before.push_back(ArchivedIn(fastService, dir));
  ASSERT_EQ(before[1], 2100);
  ASSERT_EQ(before[dirs.size() - 2], 1);  // the long name

  Totals fastTotals, plainTotals;
  fastService.ClearArchiveBits(dirs, Collect(fastTotals));
  plainService.FileService::ClearArchiveBits(dirs, Collect(plainTotals));

  EXPECT_EQ(fastService.IoErrorCode(), DosError::None);
  EXPECT_EQ(plainService.IoErrorCode(), DosError::None);
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    EXPECT_EQ(fastTotals.finished[i], 1) << dirs[i];
    EXPECT_EQ(plainTotals.finished[i], 1) << dirs[i];
    EXPECT_EQ(fastTotals.cleared[i], before[i]) << dirs[i];
    EXPECT_EQ(plainTotals.cleared[i], before[i]) << dirs[i];
    EXPECT_EQ(ArchivedIn(fastService, dirs[i]), 0) << dirs[i];
  }
  EXPECT_FALSE(fastTotals.afterFinish);
  EXPECT_FALSE(plainTotals.afterFinish);
  EXPECT_EQ(StoredValues(fast), StoredValues(plain));
  EXPECT_EQ(fast.GetXattr("D0/F2.TXT", "user.DOSATTRIB"), std::string("0x3\0", 4));
}

// A link inside the drive shows its target's bit: each way leaves it to the
// target's own directory, however early the link's directory comes, so that
// each directory's count is what it cleared of its own entries.
TEST(ClearArchiveBits, ALinkIsLeftToItsTargetsDirectory) {
  test::TempDrive probe('C');
  if (!probe.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
  for (const bool host : {true, false}) {
    SCOPED_TRACE(host ? "the host way" : "the plain way");
    test::TempDrive d('C');
    d.WriteFile("REAL/F.TXT", "x");
    d.MakeDir("REAL/MARKED");
    d.SetXattr("REAL/MARKED", "user.DOSATTRIB", std::string("0x30\0", 5));
    d.WriteFile("LINKS/OWN.TXT", "x");
    ASSERT_EQ(symlink("../REAL/F.TXT", d.HostPath("LINKS/F.TXT").c_str()), 0);
    ASSERT_EQ(symlink("../REAL/MARKED", d.HostPath("LINKS/MARKED").c_str()), 0);
    HostFileService fs(d.Table());
    const std::vector<std::string> dirs{"C:\\LINKS\\", "C:\\REAL\\"};
    Totals totals;
    if (host)
      fs.ClearArchiveBits(dirs, Collect(totals));
    else
      fs.FileService::ClearArchiveBits(dirs, Collect(totals));
    EXPECT_EQ(fs.IoErrorCode(), DosError::None);
    EXPECT_EQ(totals.cleared[0], 1);  // OWN.TXT
    EXPECT_EQ(totals.cleared[1], 2);  // F.TXT and MARKED
    EXPECT_EQ(totals.finished[0], 1);
    EXPECT_EQ(totals.finished[1], 1);
    for (const char* dir : {"C:\\LINKS\\", "C:\\REAL\\"}) EXPECT_EQ(ArchivedIn(fs, dir), 0) << dir;
    EXPECT_EQ(d.GetXattr("REAL/F.TXT", "user.DOSATTRIB"), std::string("0x0\0", 4));
  }
}

// A file system without extended attributes (ramfs, as root): its store
// keeps the cleared bits, which the end of the command writes out.
TEST(ClearArchiveBits, ADirectoryWithoutExtendedAttributesKeepsItsClearInItsStore) {
  test::TempDrive c('C');
  c.MakeDir("RAM");
  c.WriteFile("TOP.TXT", "x");
  const std::string ram = c.HostPath("RAM");
  if (geteuid() != 0 || mount("ramfs", ram.c_str(), "ramfs", 0, nullptr) != 0)
    GTEST_SKIP() << "cannot mount a ramfs";
  struct Unmount {
    std::string dir;
    ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
  } unmount{ram};
  c.WriteFile("RAM/A.TXT", "x");
  c.WriteFile("RAM/B.TXT", "x");
  HostFileService fs(c.Table());
  const std::vector<std::string> dirs{"C:\\", "C:\\RAM\\"};
  Totals totals;
  fs.ClearArchiveBits(dirs, Collect(totals));
  EXPECT_EQ(totals.cleared[0], 1);
  EXPECT_EQ(totals.cleared[1], 2);
  EXPECT_EQ(totals.finished[1], 1);
  EXPECT_EQ(ArchivedIn(fs, "C:\\RAM\\"), 0);
  EXPECT_EQ(fs.IoErrorCode(), DosError::None);
  EXPECT_TRUE(fs.FinishCommand());
  EXPECT_TRUE(c.Exists("RAM/.gpattrib"));
  HostFileService again(c.Table());
  EXPECT_EQ(ArchivedIn(again, "C:\\RAM\\"), 0);
}

}  // namespace
}  // namespace gp
