// The walk of a whole tree on the host's threads, beside the walk of the
// same tree by searches, one directory after the other: the same
// listings, in the same order, whatever the entries are (aliased long
// names, hidden and system entries at the root and below, links of every
// kind, a file system without extended attributes inside the drive, a FAT
// drive).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dos/tree_walk.h"
#include "host/host_file_service.h"
#include "support/mounted_fs.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

constexpr std::uint8_t kRootMask = attr::Directory | attr::Archive;

// Every listing of a walk, one line each.
std::vector<std::string> Listings(TreeWalk& walk) {
  std::vector<std::string> out;
  TreeWalkListing l;
  while (walk.Next(l)) {
    std::ostringstream line;
    line << "found=" << l.found << " refused=" << l.refused << " files=" << l.files
         << " archived=" << l.archived << ":";
    for (const TreeWalkEntry& e : l.subdirectories) {
      line << " [" << e.name << "|" << e.hostName << "|" << int{e.attr} << (e.link ? "|link" : "")
           << "]";
    }
    out.push_back(line.str());
  }
  return out;
}

void ExpectSameWalks(const DriveTable& table) {
  HostFileService threaded(table), searched(table);
  const std::unique_ptr<TreeWalk> host = threaded.WalkTree("C:\\", kRootMask);
  const std::unique_ptr<TreeWalk> plain = SearchTreeWalk(searched, "C:\\", kRootMask);
  const std::vector<std::string> a = Listings(*host);
  const std::vector<std::string> b = Listings(*plain);
  EXPECT_EQ(a, b);
  EXPECT_EQ(threaded.IoErrorCode(), DosError::None);
  EXPECT_GT(a.size(), 1u);
}

std::string Name(const char* format, int i) {
  char name[48];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

TEST(TreeWalk, TheThreadedWalkListsWhatTheSearchesList) {
  test::TempDrive c('C');
  if (!c.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
  // Enough directories for every thread, several levels deep.
  for (int i = 0; i < 60; ++i) {
    const std::string dir = Name("D%02d", i);
    c.WriteFile(dir + "/F.TXT", "x");
    c.WriteFile(dir + "/SUB/G.TXT", "x");
    if (i % 3 == 0) c.SetXattr(dir + "/F.TXT", "user.DOSATTRIB", std::string("0x0\0", 4));
    if (i % 4 == 0) c.SetXattr(dir + "/SUB", "user.DOSATTRIB", std::string("0x20\0", 5));
  }
  // Long names that need aliases, one of them taken by an entry of its own.
  c.WriteFile("Long Directory One/a file with a long name.txt", "x");
  c.WriteFile("Long Directory Two/x.txt", "x");
  c.MakeDir("LONGDI~1");
  c.WriteFile("D01/Long Directory One/deeper.txt", "x");
  // Hidden and system entries: left out at the root, listed below it.
  c.WriteFile(".hidden/F.TXT", "x");
  c.WriteFile("HID/F.TXT", "x");
  c.SetXattr("HID", "user.DOSATTRIB", std::string("0x2\0", 4));
  c.WriteFile("SYS.DAT", "x");
  c.SetXattr("SYS.DAT", "user.DOSATTRIB", std::string("0x24\0", 5));
  c.WriteFile("D02/.hidden/F.TXT", "x");
  c.WriteFile("D02/HID/F.TXT", "x");
  c.SetXattr("D02/HID", "user.DOSATTRIB", std::string("0x22\0", 5));
  // Links: to a directory of the drive, to a file of it, to an ancestor,
  // out of the drive, and to nothing.
  ASSERT_EQ(symlink("../D05", c.HostPath("D03/TOD5").c_str()), 0);
  ASSERT_EQ(symlink("../D05/F.TXT", c.HostPath("D03/F5.TXT").c_str()), 0);
  ASSERT_EQ(symlink("..", c.HostPath("D04/UP").c_str()), 0);
  ASSERT_EQ(symlink("/tmp", c.HostPath("D04/OUT").c_str()), 0);
  ASSERT_EQ(symlink("NOWHERE", c.HostPath("D04/GONE").c_str()), 0);
  ASSERT_EQ(symlink("D06", c.HostPath("TOD6").c_str()), 0);
  // A FIFO is no entry of a drive.
  ASSERT_EQ(mkfifo(c.HostPath("D07/FIFO").c_str(), 0600), 0);
  ExpectSameWalks(c.Table());
}

// A directory on a file system without extended attributes inside the
// drive keeps its attributes in a store; the whole drive on FAT too.
class TreeWalkWithoutXattrs : public testing::TestWithParam<test::FsKind> {};

TEST_P(TreeWalkWithoutXattrs, ListsWhatTheSearchesList) {
  test::TempDrive c('C');
  c.WriteFile("TOP.TXT", "x");
  c.MakeDir("MNT");
  test::MountedFs mounted;
  const std::string why = mounted.Mount(GetParam(), c.HostPath("MNT"));
  if (!why.empty()) GTEST_SKIP() << why;
  for (int i = 0; i < 12; ++i) {
    c.WriteFile(Name("MNT/D%d/F.TXT", i), "x");
    c.WriteFile(Name("MNT/D%d/SUB/G.TXT", i), "x");
  }
  c.WriteFile("MNT/Long Name Here/x.txt", "x");
  {
    // Some marks cleared through the service, so that the store holds them.
    HostFileService fs(c.Table());
    for (int i = 0; i < 12; i += 2) ASSERT_TRUE(fs.SetAttributes(Name("C:\\MNT\\D%d\\F.TXT", i), 0));
    ASSERT_TRUE(fs.FinishCommand());
  }
  ExpectSameWalks(c.Table());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TreeWalkWithoutXattrs,
                         testing::Values(test::FsKind::Ramfs, test::FsKind::Fat),
                         [](const auto& info) { return std::string(test::FsName(info.param)); });

}  // namespace
}  // namespace gp
