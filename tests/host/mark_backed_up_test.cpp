// Sources marked backed up many at once, side by side on helper threads,
// must end exactly as if each had been marked in turn: the same results,
// the same failures told for the same sources, the same bits on disk.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host_file_service.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::TempDrive;

constexpr int kSources = 200;

std::string Name(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "F%05d.DAT", i);
  return name;
}

// Every tenth source has a host name in lower case, which its DOS name
// does not give away: the marks must find it all the same.
std::string HostName(int i) {
  std::string name = Name(i);
  if (i % 10 == 0) {
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  return name;
}

// The batch as the copies left it, every fifth source read-only; then,
// before the marking, every fifth source is written again, every fifth
// replaced by a link, every fifth removed, and one is a directory.
std::vector<std::string> MakeBatch(const TempDrive& drive, HostFileService& fs,
                                   std::vector<FileStamp>& stamps) {
  std::vector<std::string> paths;
  // Every fifth source is read-only as it was copied; a change of mode
  // after the copy moves the change time, and the source then reads as
  // written since.
  for (int i = 0; i < kSources; ++i) {
    drive.WriteFile("DIR/" + HostName(i), "copied");
    if (i % 5 == 2) {
      EXPECT_EQ(chmod(drive.HostPath("DIR/" + Name(i)).c_str(), 0444), 0);
    }
  }
  drive.WriteFile("DIR/OTHER.DAT", "other");
  drive.MakeDir("DIR/SUBDIR.DAT");
  for (int i = 0; i <= kSources; ++i) {
    const std::string path = i < kSources ? "C:\\DIR\\" + Name(i) : std::string("C:\\DIR\\SUBDIR.DAT");
    paths.push_back(path);
    FileStamp stamp;
    if (i < kSources) {
      const FileHandle h = fs.Open(path, OpenMode::Read, 1);
      EXPECT_NE(h, kNoFile);
      EXPECT_TRUE(fs.GetFileTime(h, stamp));
      EXPECT_TRUE(fs.Close(h));
    }
    stamps.push_back(stamp);
  }
  for (int i = 0; i < kSources; ++i) {
    const std::string host = drive.HostPath("DIR/" + Name(i));
    switch (i % 5) {
      case 1:
        drive.AppendFile("DIR/" + Name(i), " and changed");
        break;
      case 3:
        EXPECT_EQ(unlink(host.c_str()), 0);
        EXPECT_EQ(symlink("OTHER.DAT", host.c_str()), 0);
        break;
      case 4:
        EXPECT_EQ(unlink(host.c_str()), 0);
        break;
    }
  }
  return paths;
}

struct Ended {
  std::vector<FileService::BackedUpMark> marks;
  std::vector<int> attributes;  // -1: cannot be read
};

Ended MarkBatch(bool sideBySide) {
  TempDrive drive('C');
  HostFileService fs(drive.Table());
  std::vector<FileStamp> stamps;
  const std::vector<std::string> paths = MakeBatch(drive, fs, stamps);
  std::vector<FileService::BackedUpSource> sources;
  for (std::size_t i = 0; i < paths.size(); ++i)
    sources.push_back({paths[i], i % 5 == 2 ? attr::ReadOnly : std::uint8_t{0}, stamps[i], 6});
  Ended ended;
  ended.marks = sideBySide ? fs.MarkAllBackedUp(sources) : fs.FileService::MarkAllBackedUp(sources);
  EXPECT_EQ(fs.IoErrorCode(), DosError::None);
  for (const std::string& path : paths) {
    std::uint8_t a = 0;
    ended.attributes.push_back(fs.GetAttributes(path, a) ? a : -1);
    (void)fs.IoErrorCode();
  }
  return ended;
}

TEST(MarkAllBackedUp, SideBySideEndsAsOneAfterTheOther) {
  TempDrive probe('C');
  if (!probe.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes in the temp directory";
  const Ended alone = MarkBatch(false);
  const Ended together = MarkBatch(true);
  ASSERT_EQ(together.marks.size(), alone.marks.size());
  int marked = 0;
  int failed = 0;
  for (std::size_t i = 0; i < alone.marks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(together.marks[i].done, alone.marks[i].done);
    EXPECT_EQ(together.marks[i].marked, alone.marks[i].marked);
    EXPECT_EQ(together.marks[i].error, alone.marks[i].error);
    EXPECT_EQ(together.marks[i].reason.empty(), alone.marks[i].reason.empty());
    EXPECT_EQ(together.attributes[i], alone.attributes[i]);
    marked += together.marks[i].marked;
    failed += together.marks[i].error != DosError::None;
  }
  // Unchanged and read-only sources are marked; changed ones and links are
  // left; removed ones and the directory fail.
  EXPECT_EQ(marked, 2 * kSources / 5);
  EXPECT_EQ(failed, kSources / 5 + 1);
  EXPECT_EQ(together.attributes[0], 0);
  EXPECT_EQ(together.attributes[1], attr::Archive);
  EXPECT_EQ(together.attributes[2], attr::ReadOnly);
  EXPECT_EQ(together.attributes[4], -1);
}

}  // namespace
}  // namespace gp
