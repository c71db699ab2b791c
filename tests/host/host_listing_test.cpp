// Searches of large directories: the entries are looked at relative to the
// open directory, many at a time on helper threads, and must still say
// exactly what a lookup of each entry by its own path says.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "dos/dos_time.h"
#include "host/host_file_service.h"
#include "host/host_workers.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::TempDrive;

struct Listed {
  std::uint8_t attr = 0;
  std::uint64_t size = 0;
  PackedTime time = 0;
  bool link = false;
};

enum class Search { Full, Marks, Changed };

// Marks: through FindFirstMarks, which need tell only the attributes but
// read-only; Changed: through FindFirstChanged, which tells the size and
// time of the changed files as well.
std::map<std::string, Listed> ListAll(HostFileService& fs, const std::string& pattern,
                                      Search how = Search::Full) {
  std::map<std::string, Listed> out;
  FindState s;
  DirEntry e;
  bool ok = how == Search::Marks     ? fs.FindFirstMarks(pattern, 0x3F, s, e)
            : how == Search::Changed ? fs.FindFirstChanged(pattern, 0x3F, s, e)
                                     : fs.FindFirst(pattern, 0x3F, s, e);
  for (; ok; ok = fs.FindNext(s, e)) {
    EXPECT_TRUE(out.emplace(e.name, Listed{e.attr, e.size, e.time, e.link}).second)
        << "listed twice: " << e.name;
  }
  EXPECT_EQ(fs.IoErrorCode(), DosError::NoMoreFiles);
  return out;
}

std::string Numbered(const char* format, int i) {
  char name[32];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

TEST(LargeDirectories, EveryEntryListedAsItsOwnLookupSaysIt) {
  TempDrive drive('C');
  if (!drive.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes in the temp directory";
  TempDrive outside('D');
  outside.WriteFile("SECRET.TXT", "s");
  HostFileService fs(drive.Table());

  // Every kind of entry and every way to its attributes, spread through
  // windows of every size and across the helper threads.
  constexpr int kEntries = 3000;
  int expected = 0;
  std::set<std::string> links;  // by DOS name
  for (int i = 0; i < kEntries; ++i) {
    std::string name = Numbered("BIG/F%05d.DAT", i);
    std::string dos = Numbered("C:\\BIG\\F%05d.DAT", i);
    switch (i % 9) {
      case 0:
        drive.WriteFile(name, std::string(static_cast<std::size_t>(i % 50), 'n'));
        break;  // never backed up
      case 1:
        drive.WriteFile(name, "stored archive");
        drive.SetXattr(name, kDosAttribXattr, std::string("0x20\0", 5));
        break;
      case 2:
        drive.WriteFile(name, "cleared");
        ASSERT_TRUE(fs.SetAttributes(dos, 0));
        break;
      case 3:
        drive.WriteFile(name, "cleared, then written");
        ASSERT_TRUE(fs.SetAttributes(dos, 0));
        drive.AppendFile(name, "!");
        break;
      case 4:
        drive.WriteFile(name, "read-only, hidden, system");
        ASSERT_TRUE(fs.SetAttributes(dos, attr::ReadOnly | attr::Hidden | attr::System));
        break;
      case 5:
        drive.MakeDir(Numbered("BIG/D%05d", i));
        break;
      case 6:
        drive.WriteFile(Numbered("BIG/.dot %05d", i), "hidden by its name");
        break;
      case 7:
        drive.WriteFile(Numbered("BIG/long name %05d.text", i), "an alias");
        drive.SetXattr(Numbered("BIG/long name %05d.text", i), kDosAttribXattr,
                       std::string("0x0\0", 4));
        break;
      case 8:  // a link to a (cleared) file of the drive is listed as that file
        ASSERT_EQ(symlink(Numbered("F%05d.DAT", i - 6).c_str(), drive.HostPath(name).c_str()), 0);
        links.insert(Numbered("F%05d.DAT", i));
        break;
    }
    ++expected;
  }
  // Entries that are not files of the drive.
  ASSERT_EQ(symlink(outside.HostPath("SECRET.TXT").c_str(), drive.HostPath("BIG/OUT.TXT").c_str()), 0);
  ASSERT_EQ(mkfifo(drive.HostPath("BIG/PIPE").c_str(), 0644), 0);

  std::map<std::string, Listed> listed = ListAll(fs, "C:\\BIG\\*.*");
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(expected) + 2);  // with "." and ".."
  EXPECT_EQ(listed.count("OUT.TXT"), 0u);
  EXPECT_EQ(listed.count("PIPE"), 0u);
  int withArchive = 0;
  for (const auto& [name, l] : listed) {
    if (name == "." || name == "..") continue;
    SCOPED_TRACE(name);
    std::uint8_t a = 0xFF;
    ASSERT_TRUE(fs.GetAttributes("C:\\BIG\\" + name, a));
    EXPECT_EQ(l.attr, a);
    EXPECT_EQ(l.link, links.count(name) == 1);
    if ((a & attr::Archive) != 0) ++withArchive;
    FileHandle h = kNoFile;
    if ((a & attr::Directory) == 0) {
      h = fs.Open("C:\\BIG\\" + name, OpenMode::Read, 1);
      ASSERT_NE(h, kNoFile);
      std::uint64_t size = 0;
      FileStamp stamp;
      ASSERT_TRUE(fs.FileSize(h, size));
      ASSERT_TRUE(fs.GetFileTime(h, stamp));
      EXPECT_EQ(l.size, size);
      EXPECT_EQ(l.time, stamp.dos);
      EXPECT_TRUE(fs.Close(h));
    } else {
      EXPECT_EQ(l.size, 0u);
    }
  }
  // Never backed up, stored, written since clearing, and the links to those.
  EXPECT_GT(withArchive, kEntries / 3);

  // A count of marks, of all entries and of some, tells the same of each;
  // the search for changed files tells their sizes and times as well, and
  // leaves out "." and "..", which a walk down the tree would pass over.
  for (const char* pattern : {"C:\\BIG\\*.*", "C:\\BIG\\F*.DAT", "C:\\BIG\\LONG*.*"}) {
    SCOPED_TRACE(pattern);
    for (Search how : {Search::Marks, Search::Changed}) {
      SCOPED_TRACE(how == Search::Marks ? "marks" : "changed");
      std::map<std::string, Listed> full = ListAll(fs, pattern);
      if (how == Search::Changed) {
        full.erase(".");
        full.erase("..");
      }
      std::map<std::string, Listed> marks = ListAll(fs, pattern, how);
      ASSERT_EQ(marks.size(), full.size());
      ASSERT_FALSE(marks.empty());
      for (const auto& [name, l] : full) {
        SCOPED_TRACE(name);
        ASSERT_EQ(marks.count(name), 1u);
        EXPECT_EQ(marks[name].attr & ~attr::ReadOnly, l.attr & ~attr::ReadOnly);
        EXPECT_EQ(marks[name].link, l.link);
        if (how == Search::Changed && (l.attr & attr::Archive) != 0) {
          EXPECT_EQ(marks[name].size, l.size);
          EXPECT_EQ(marks[name].time, l.time);
        }
      }
    }
  }
}

TEST(LargeDirectories, AnEntryRemovedBeforeTheSearchReachesItIsSkipped) {
  TempDrive drive('C');
  HostFileService fs(drive.Table());
  constexpr int kEntries = 2000;
  for (int i = 0; i < kEntries; ++i) drive.WriteFile(Numbered("BIG/F%05d.DAT", i), "x");

  FindState s;
  DirEntry e;
  ASSERT_TRUE(fs.FindFirst("C:\\BIG\\*.*", 0x3F, s, e));
  int seen = 1;
  for (; seen < 100; ++seen) ASSERT_TRUE(fs.FindNext(s, e));
  for (int i = kEntries - 10; i < kEntries; ++i)
    ASSERT_EQ(unlink(drive.HostPath(Numbered("BIG/F%05d.DAT", i)).c_str()), 0);
  std::string last;
  while (fs.FindNext(s, e)) {
    ++seen;
    last = e.name;
  }
  EXPECT_EQ(fs.IoErrorCode(), DosError::NoMoreFiles);
  EXPECT_EQ(seen, 2 + kEntries - 10);
  EXPECT_EQ(last, Numbered("F%05d.DAT", kEntries - 11));
}

// The helpers look at one search's next window while its caller goes
// through the present one; other searches meanwhile must wait for it, and
// a search given up or outliving its service must not leave it running.
TEST(LargeDirectories, SearchesSideBySideEachListTheirOwnEntries) {
  TempDrive drive('C');
  constexpr int kEntries = 3000;
  for (int i = 0; i < kEntries; ++i) {
    drive.WriteFile(Numbered("A/F%05d.DAT", i), "a");
    drive.WriteFile(Numbered("B/G%05d.DAT", i), "bb");
  }
  FindState outlives;
  DirEntry last;
  {
    HostFileService fs(drive.Table());
    FindState a;
    FindState b;
    DirEntry ea;
    DirEntry eb;
    ASSERT_TRUE(fs.FindFirst("C:\\A\\*.*", 0, a, ea));
    ASSERT_TRUE(fs.FindFirst("C:\\B\\*.*", 0, b, eb));
    for (int i = 0; i < kEntries; ++i) {
      ASSERT_EQ(ea.name, Numbered("F%05d.DAT", i));
      ASSERT_EQ(ea.size, 1u);
      ASSERT_EQ(eb.name, Numbered("G%05d.DAT", i));
      ASSERT_EQ(eb.size, 2u);
      const bool more = i + 1 < kEntries;
      ASSERT_EQ(fs.FindNext(a, ea), more);
      // A third search, given up at once, between the two.
      if (i % 500 == 0) {
        FindState c;
        DirEntry ec;
        ASSERT_TRUE(fs.FindFirst("C:\\A\\*.*", 0, c, ec));
        for (int k = 0; k < 300; ++k) ASSERT_TRUE(fs.FindNext(c, ec));
      }
      ASSERT_EQ(fs.FindNext(b, eb), more);
    }
    ASSERT_TRUE(fs.FindFirst("C:\\B\\*.*", 0, outlives, last));
    for (int k = 0; k < 200; ++k) ASSERT_TRUE(fs.FindNext(outlives, last));
  }
  EXPECT_EQ(last.name, Numbered("G%05d.DAT", 200));
}

TEST(HelperThreads, AStartedJobIsDoneByItsFinish) {
  for (unsigned threads : {0u, 3u}) {
    HostWorkers workers(threads);
    for (std::size_t count : {0, 5, 3000}) {
      SCOPED_TRACE(testing::Message() << threads << " helpers, " << count << " indexes");
      auto calls = std::make_unique<std::atomic<int>[]>(count + 1);
      const std::function<void(std::size_t)> work = [&](std::size_t i) { calls[i].fetch_add(1); };
      workers.Start(count, work);
      // The caller's own work meanwhile.
      std::string other(1000, 'x');
      workers.Finish();
      EXPECT_EQ(other.size(), 1000u);
      int wrong = 0;
      for (std::size_t i = 0; i < count; ++i) wrong += calls[i].load() != 1;
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(HelperThreads, EveryIndexOnceInJobAfterJob) {
  for (unsigned threads : {0u, 1u, 3u}) {
    HostWorkers workers(threads);
    for (std::size_t count : {0, 1, 16, 17, 1000, 20000, 5, 20000}) {
      SCOPED_TRACE(testing::Message() << threads << " helpers, " << count << " indexes");
      auto calls = std::make_unique<std::atomic<int>[]>(count + 1);
      workers.ForEach(count, [&](std::size_t i) { calls[i].fetch_add(1); });
      int wrong = 0;
      for (std::size_t i = 0; i < count; ++i) wrong += calls[i].load() != 1;
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace
}  // namespace gp
