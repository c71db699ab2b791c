#include "files/file_list_load.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "dos/dos_time.h"
#include "files/dir_fixture.h"
#include "files/file_list_fixture.h"
#include "support/mounted_fs.h"
#include "support/ordinary_user.h"
#include "support/test_program.h"

namespace gp {
namespace {

using test::MakeFile;
using test::Names;
using test::Utc;

class LoadFileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!h.drive.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
    h.drive.MakeDir("DATA");
    h.p->frame.CurrentPath = "C:\\DATA\\";
  }
  std::vector<std::string> Load(bool filter) {
    FreeFileList(list);
    ResetTotals(list);
    listed = LoadFileList(h.p->m, h.p->frame, h.p->dir, list, "C:\\DATA\\", filter);
    HomeCursor(list);
    return Names(list.Head);
  }
  void File(const char* name, std::time_t when, const char* dosattrib = "") {
    MakeFile(h.drive, std::string("DATA/") + name, when, dosattrib);
  }

  test::TestProgram h;
  FileList list;
  bool listed = false;  // what the last Load returned
  std::time_t day = Utc(1995, 3, 1, 10, 0);
};

using Strings = std::vector<std::string>;

TEST_F(LoadFileListTest, StartSwitchesLoadArchiveFilesOnly) {
  File("A.TXT", day);                // never backed up: archive set
  File("B.TXT", day - 60, "0x1");    // read-only, archive clear
  File("H.TXT", day - 120, "0x22");  // hidden with archive
  h.drive.MakeDir("DATA/SUB");
  EXPECT_EQ(Load(true), (Strings{"A.TXT", "H.TXT"}));
  EXPECT_EQ(list.FileCount, 2);
  EXPECT_EQ(list.TotalSize, 20);
  EXPECT_EQ(list.Current, list.Head);
  // With the filter off every file, never the directory.
  EXPECT_EQ(Load(false), (Strings{"A.TXT", "B.TXT", "H.TXT"}));
  EXPECT_EQ(list.FileCount, 3);
  EXPECT_EQ(h.fs->IoErrorCode(), DosError::None) << "the end of the search is not left pending";
}

TEST_F(LoadFileListTest, EachFlagSelectsItsFilesAndAllTakesTheRest) {
  File("ARC.TXT", day);
  File("SYS.TXT", day - 60, "0x4");
  File("HID.TXT", day - 120, "0x2");
  File("RO.TXT", day - 180, "0x1");
  File("NONE.TXT", day - 240, "0x0");
  struct Case {
    DisplayFilterFlags flags;
    Strings names;
  };
  const Case cases[] = {
      {{{true, false, false, false}, false}, {"ARC.TXT"}},
      {{{false, true, false, false}, false}, {"SYS.TXT"}},
      {{{false, false, true, false}, false}, {"HID.TXT"}},
      {{{false, false, false, true}, false}, {"RO.TXT"}},
      {{{false, false, false, false}, false}, {}},
      {{{false, false, false, false}, true}, {"ARC.TXT", "SYS.TXT", "HID.TXT", "RO.TXT", "NONE.TXT"}},
  };
  for (const Case& c : cases) {
    h.p->dir.DisplayFilter = c.flags;
    EXPECT_EQ(Load(true), c.names) << "ARC " << c.flags.Arc << " SYS " << c.flags.Sys << " HID "
                                   << c.flags.Hid << " R/O " << c.flags.ReadOnly << " ALL "
                                   << c.flags.All;
  }
}

// A link to a file elsewhere on the drive is listed as that file (its time,
// size and attributes), but never as a changed file: the archive bit it
// shows is its target's. Its other bits still select it.
TEST_F(LoadFileListTest, ALinkIsListedAsItsTargetButNeverAsChanged) {
  MakeFile(h.drive, "OTHER/CHANGED.TXT", day - 60, "", 300);
  MakeFile(h.drive, "OTHER/SYSTEM.TXT", day - 120, "0x24", 4000);
  File("OWN.TXT", day);
  ASSERT_EQ(symlink("../OTHER/CHANGED.TXT", h.drive.HostPath("DATA/TO_CHG.TXT").c_str()), 0);
  ASSERT_EQ(symlink("../OTHER/SYSTEM.TXT", h.drive.HostPath("DATA/TO_SYS.TXT").c_str()), 0);
  struct Case {
    DisplayFilterFlags flags;
    bool filter;
    Strings names;
    std::int64_t total;
  };
  const Case cases[] = {
      {{{.Arc = true}, false}, true, {"OWN.TXT"}, 10},
      {{{.Arc = true, .Sys = true}, false}, true, {"OWN.TXT", "TO_SYS.TXT"}, 4010},
      {{{.Arc = true}, true}, true, {"OWN.TXT", "TO_CHG.TXT", "TO_SYS.TXT"}, 4310},
      {{{.Arc = true}, false}, false, {"OWN.TXT", "TO_CHG.TXT", "TO_SYS.TXT"}, 4310},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "SYS " << c.flags.Sys << " ALL " << c.flags.All << " filter " << c.filter);
    h.p->dir.DisplayFilter = c.flags;
    EXPECT_EQ(Load(c.filter), c.names);
    EXPECT_EQ(list.TotalSize, c.total);
  }
  const FileEntry* link = list.Head->Next;
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Time, PackDosTime(day - 60));
  EXPECT_EQ(link->SizeText.View(), "        300");
}

TEST_F(LoadFileListTest, NewestFirstLaterFoundFirstAndAfter2043Last) {
  File("OLD.TXT", Utc(1989, 12, 5, 8, 0));
  File("SAME1.TXT", day);  // found before SAME2 (host name order)
  File("SAME2.TXT", day);
  File("FUTURE.TXT", Utc(2050, 1, 1));  // packed value has its top bit set
  File("NEW.TXT", day + 3600);
  EXPECT_EQ(Load(true), (Strings{"NEW.TXT", "SAME2.TXT", "SAME1.TXT", "OLD.TXT", "FUTURE.TXT"}));
}

TEST_F(LoadFileListTest, SearchSpecSelectsNamesAndBlankBecomesAllFiles) {
  File("A.TXT", day);
  File("B.DOC", day - 60);
  h.p->dir.SearchSpec = "*.DOC          ";
  EXPECT_EQ(Load(true), (Strings{"B.DOC"}));
  h.p->dir.SearchSpec = std::string(15, ' ');
  EXPECT_EQ(Load(true), (Strings{"A.TXT", "B.DOC"}));
  EXPECT_EQ(h.p->dir.SearchSpec, "*.*            ");
}

TEST_F(LoadFileListTest, MissingOrEmptyDirectoryGivesEmptyList) {
  EXPECT_EQ(Load(true), Strings{});
  EXPECT_TRUE(listed);
  EXPECT_EQ(list.Head, nullptr);
  EXPECT_EQ(list.Current, nullptr);
  EXPECT_EQ(list.FileCount, 0);
  FreeFileList(list);
  ResetTotals(list);
  EXPECT_TRUE(LoadFileList(h.p->m, h.p->frame, h.p->dir, list, "C:\\NOWHERE\\", true));
  EXPECT_EQ(list.Head, nullptr);
  EXPECT_EQ(list.FileCount, 0);
  EXPECT_EQ(list.TotalSize, 0);
  EXPECT_EQ(h.fs->IoErrorCode(), DosError::None);
}

// Root reads a directory of mode 000 all the same; an ordinary user may not,
// and that is no empty directory, whatever the search specification.
TEST_F(LoadFileListTest, ADirectoryThatMayNotBeReadIsNotListed) {
  File("A.TXT", day);
  ASSERT_EQ(chmod(h.drive.HostPath("DATA").c_str(), 0), 0);
  std::optional<std::string> report =
      test::AsOrdinaryUser(h.drive.Root(), h.drive.HostPath("DATA"), [&] {
        test::Findings f;
        for (const char* spec : {"*.*            ", "A.TXT          ", "NONE.*         "}) {
          h.p->dir.SearchSpec = spec;
          for (bool filter : {true, false}) {
            const std::string what = std::string(spec) + (filter ? "filtered" : "unfiltered");
            f.Check(Load(filter).empty() && list.FileCount == 0 && list.TotalSize == 0,
                    what + ": nothing loaded");
            f.Check(!listed, what + ": reported as listed");
            f.Check(h.fs->IoErrorCode() == DosError::None, what + ": the refusal is left pending");
          }
        }
        return f.Text();
      });
  if (!report) GTEST_SKIP() << "no user here who may not read a directory of mode 000";
  EXPECT_EQ(*report, "");
}

TEST_F(LoadFileListTest, LargeFilesAndTotalsDoNotWrap) {
  MakeFile(h.drive, "DATA/BIG1.DAT", day, "", 3LL << 30);  // sparse, 3 GiB
  MakeFile(h.drive, "DATA/BIG2.DAT", day - 60, "", 3LL << 30);
  Load(true);
  ASSERT_EQ(list.FileCount, 2);
  EXPECT_EQ(list.Head->Size, 3LL << 30);
  EXPECT_EQ(list.TotalSize, 6LL << 30);
  EXPECT_EQ(list.Head->SizeText.View(), "3,145,728 K");
}

// Two sparse files of the largest size the host gives (8 EiB less a byte, as
// a ramfs allows) pass what a 64-bit total holds: the totals stop there, and
// untagging one of them leaves the other's size.
TEST(LoadFileListOnARamfs, TotalsOfHugeFilesStopAtTheLargestValue) {
  test::TestProgram h;
  test::MountedFs mount;  // after the drive: unmounted before its directory goes
  if (std::string why = mount.Mount(test::FsKind::Ramfs, h.drive.Root()); !why.empty())
    GTEST_SKIP() << why;
  constexpr long long kHuge = std::numeric_limits<long long>::max();
  const std::time_t day = Utc(1995, 3, 1, 10, 0);
  MakeFile(h.drive, "DATA/HUGE1.DAT", day, "", kHuge);
  MakeFile(h.drive, "DATA/HUGE2.DAT", day - 60, "", kHuge);
  MakeFile(h.drive, "DATA/SMALL.TXT", day - 120, "", 10);
  h.Start();
  FileList list;
  ASSERT_TRUE(LoadFileList(h.p->m, h.p->frame, h.p->dir, list, "C:\\DATA\\", true));
  ASSERT_EQ(Names(list.Head), (std::vector<std::string>{"HUGE1.DAT", "HUGE2.DAT", "SMALL.TXT"}));
  EXPECT_EQ(list.Head->Size, kHuge);
  EXPECT_EQ(list.TotalSize, kHuge);

  FileEntry& huge1 = *list.Head;
  FileEntry& huge2 = *huge1.Next;
  FileEntry& small = *huge2.Next;
  for (FileEntry* e = list.Head; e != nullptr; e = e->Next) SetTag(list, *e, true);
  EXPECT_EQ(list.TaggedSize, kHuge);
  SetTag(list, huge1, false);
  EXPECT_EQ(list.TaggedSize, kHuge);
  SetTag(list, huge2, false);
  EXPECT_EQ(list.TaggedSize, 10);
  EXPECT_EQ(list.TaggedCount, 1);
  SetTag(list, small, false);
  EXPECT_EQ(list.TaggedSize, 0);
  FreeFileList(list);
}

TEST_F(LoadFileListTest, GdsListMatchesEachFileOnceAndNeverHidden) {
  File("OLD1.BAK", day);
  File("KEEP.TXT", day);
  File("NOTE.BAK", day - 60, "0x21");    // read-only: still a match
  File("SECRET.BAK", day - 60, "0x22");  // hidden: never
  h.drive.MakeDir("DATA/DIR.BAK");
  auto& gds = h.p->frame.settings.GlobalDeleteSpec;
  gds[0] = "*.BAK          ";
  gds[2] = "OLD*.*         ";
  gds[4] = "KEEP.TXT    ABC";  // only the first 12 characters are the pattern
  list.FileCount = 7;
  FileChain matches = BuildGdsList(h.p->m, h.p->frame);
  // Pattern by pattern, in the order found, not sorted.
  EXPECT_EQ(Names(matches.Head), (Strings{"NOTE.BAK", "OLD1.BAK", "KEEP.TXT"}));
  for (const FileEntry* e = matches.Head; e != nullptr; e = e->Next) {
    EXPECT_TRUE(e->Tagged);
    EXPECT_FALSE(e->Done);
    EXPECT_EQ(e->Size, 0);
    EXPECT_EQ(e->Time, 0u);
    EXPECT_TRUE(e->SizeText.Empty());
  }
  EXPECT_EQ(list.FileCount, 7) << "counts are left alone";
  EXPECT_EQ(h.fs->IoErrorCode(), DosError::None);
}

TEST_F(LoadFileListTest, GdsListWithBlankPatternsIsEmpty) {
  File("OLD1.BAK", day);
  FileChain matches = BuildGdsList(h.p->m, h.p->frame);
  EXPECT_EQ(matches.Head, nullptr);
}

// A GDS pattern is a pattern of this directory too: one with a path in it
// would purge the files of another directory named as this one's.
TEST_F(LoadFileListTest, GdsPatternsNameFilesOfThisDirectoryOnly) {
  File("HERE.BAK", day);
  MakeFile(h.drive, "THERE.BAK", day);
  MakeFile(h.drive, "DATA/SUB/DEEP.BAK", day);
  auto& gds = h.p->frame.settings.GlobalDeleteSpec;
  gds[0] = "..\\*.BAK      ";
  gds[1] = "SUB\\*.BAK     ";
  gds[2] = "C:*.BAK        ";
  FileChain matches = BuildGdsList(h.p->m, h.p->frame);
  EXPECT_EQ(matches.Head, nullptr);
  gds[3] = "*.BAK          ";
  matches = BuildGdsList(h.p->m, h.p->frame);
  EXPECT_EQ(Names(matches.Head), (Strings{"HERE.BAK"}));
}

TEST(PassesDisplayFilter, FilterOffLoadsEverything) {
  DisplayFilterFlags none{{false, false, false, false}, false};
  EXPECT_TRUE(PassesDisplayFilter(0x00, none, false));
  EXPECT_FALSE(PassesDisplayFilter(0x00, none, true));
  EXPECT_FALSE(PassesDisplayFilter(0x27, none, true));
}

}  // namespace
}  // namespace gp
