// Copies made by jobs, synced, and their sources marked many at once: a
// mark builds on the attribute value the copy read of its source, and only
// while the source is still as the copy saw it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dos/dos_attrib.h"
#include "dos/dos_types.h"
#include "host/host_attributes.h"
#include "host/host_file_service.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::TempDrive;

// Enough to be marked side by side.
constexpr int kSources = 80;

std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d.DAT", i);
  return name;
}

constexpr int kKinds = 5;
constexpr std::uint64_t kCreated = 132'000'000'000'000'000;  // NT time, in 2019

// What each source holds before its copy: no value, hidden, system, a
// value changed to hidden and system after its copy, and Samba's binary
// record of a hidden file with its creation time, which the mark keeps.
std::optional<std::string> ValueBefore(int i) {
  switch (i % kKinds) {
    case 1:
      return std::string("0x22");
    case 2:
      return std::string("0x24");
    case 3:
      return std::string("0x20");
    case 4: {
      DosAttribValue old;
      old.binary = true;
      old.version = 5;
      old.hasCreateTime = true;
      old.createTime = kCreated;
      return BuildDosAttrib(old, attr::Hidden | attr::Archive, false);
    }
    default:
      return std::nullopt;
  }
}

// Until the sources' change times lie well behind the clock, as they do
// for files changed some time before their back-up.
void WaitUntilSettled(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec > st.st_ctim.tv_sec + 1) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST(CopyJobMarks, MarksBuildOnTheValuesTheirCopiesRead) {
  TempDrive c('C');
  TempDrive a('A');
  if (!c.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes in the temp directory";
  DriveTable table = c.Table();
  a.AddTo(table);
  c.MakeDir("DOCS");
  for (int i = 0; i < kSources; ++i) {
    c.WriteFile("DOCS/" + Name(i), "bytes of " + Name(i));
    if (const std::optional<std::string> value = ValueBefore(i)) {
      ASSERT_EQ(setxattr(c.HostPath("DOCS/" + Name(i)).c_str(), kDosAttribXattr, value->data(),
                         value->size(), 0),
                0);
    }
  }
  WaitUntilSettled(c.HostPath("DOCS/" + Name(kSources - 1)));

  HostFileService fs(table);
  fs.SetCopyThreads(4);
  // Listed first, as the directory screen lists the files it copies and
  // the destination is looked at before a batch.
  for (const char* dir : {"C:\\DOCS\\*.*", "A:\\*.*"}) {
    FindState search;
    DirEntry entry;
    for (bool found = fs.FindFirst(dir, attr::AllEntries, search, entry); found;
         found = fs.FindNext(search, entry)) {
    }
    (void)fs.IoErrorCode();
  }
  std::vector<std::string> paths;
  paths.reserve(kSources);
  for (int i = 0; i < kSources; ++i) paths.push_back("C:\\DOCS\\" + Name(i));
  std::vector<FileService::BackedUpSource> sources;
  sources.reserve(kSources);
  for (int i = 0; i < kSources; ++i) {
    const std::string& from = paths[static_cast<std::size_t>(i)];
    std::unique_ptr<FileService::CopyJob> job = fs.PrepareCopy(from, "A:\\" + Name(i), i > 0);
    ASSERT_NE(job, nullptr) << Name(i);
    job->Run(nullptr);
    ASSERT_TRUE(job->copied) << Name(i);
    const std::uint8_t attributes = job->sourceAttributes;
    sources.push_back(
        {from, static_cast<std::uint8_t>(attributes & ~attr::Archive), job->stamp, job->size});
    ASSERT_EQ(fs.FinishCopy(std::move(job), static_cast<std::uint8_t>(attributes | attr::Archive)),
              FileService::CopyFinish::Done)
        << Name(i);
  }
  ASSERT_TRUE(fs.SyncCopies());
  for (int i = 3; i < kSources; i += kKinds) {
    ASSERT_EQ(setxattr(c.HostPath("DOCS/" + Name(i)).c_str(), kDosAttribXattr, "0x26", 4, 0), 0);
  }
  const std::vector<FileService::BackedUpMark> marks = fs.MarkAllBackedUp(sources);
  ASSERT_EQ(marks.size(), sources.size());

  // Each source keeps its own bits and loses the archive bit, but the one
  // changed since its copy, which keeps what it was changed to.
  constexpr std::uint8_t kAfter[] = {0, attr::Hidden, attr::System,
                                     attr::Hidden | attr::System | attr::Archive, attr::Hidden};
  constexpr std::uint8_t kCopy[] = {attr::Archive, attr::Hidden | attr::Archive,
                                    attr::System | attr::Archive, attr::Archive,
                                    attr::Hidden | attr::Archive};
  for (int i = 0; i < kSources; ++i) {
    SCOPED_TRACE(Name(i));
    EXPECT_TRUE(marks[i].done) << DosErrorNumber(marks[i].error) << " " << marks[i].reason;
    EXPECT_EQ(marks[i].marked, i % kKinds != 3);
    std::uint8_t source = 0;
    std::uint8_t copy = 0;
    EXPECT_TRUE(fs.GetAttributes("C:\\DOCS\\" + Name(i), source));
    EXPECT_TRUE(fs.GetAttributes("A:\\" + Name(i), copy));
    EXPECT_EQ(source, kAfter[i % kKinds]);
    EXPECT_EQ(copy, kCopy[i % kKinds]);
    if (i % kKinds == 4) {
      char raw[256];
      const ssize_t n =
          getxattr(c.HostPath("DOCS/" + Name(i)).c_str(), kDosAttribXattr, raw, sizeof raw);
      ASSERT_GT(n, 0);
      const std::optional<DosAttribValue> kept =
          ParseDosAttrib(std::string_view(raw, static_cast<std::size_t>(n)));
      ASSERT_TRUE(kept);
      EXPECT_TRUE(kept->binary);
      EXPECT_EQ(kept->createTime, kCreated);
    }
    EXPECT_EQ(a.ReadFile(Name(i)), "bytes of " + Name(i));
  }
}

}  // namespace
}  // namespace gp
