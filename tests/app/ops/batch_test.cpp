#include "ops/batch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dos/dos_wildcard.h"
#include "dos/quiet_calls.h"
#include "ops/batch_commands.h"
#include "ops/batch_fixture.h"
#include "ops/batch_screen.h"
#include "support/mounted_fs.h"
#include "tree/tree_scan.h"
#include "ui/colors.h"

namespace gp {
namespace {

using test::BatchTest;
using test::FsKind;
using test::MountedFs;
using test::Numbered;

std::uint8_t Role(ColorRole role) { return *RoleAttribute(role, true); }

std::string DoubleRule() {
  std::string s;
  for (int i = 0; i < 80; ++i) s += "═";
  return s;
}

// Names F(first) .. F(last).
std::vector<std::string> NameRange(int first, int last) {
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) names.push_back(test::Numbered(i));
  return names;
}

class BatchRunTest : public BatchTest {
 protected:
  // The file column, rows 6 to 23 from column 28, without trailing blank rows.
  std::vector<std::string> FileColumn(bool shown = false) const {
    std::vector<std::string> names;
    for (int row = kBatchListRow; row <= 23; ++row)
      names.push_back(Trim((shown ? ShownRow(row) : Row(row)).substr(kBatchListColumn - 1)));
    while (!names.empty() && names.back().empty()) names.pop_back();
    return names;
  }
  CopyDestination ToA() { return CopyDestination{'A', "A:\\", nullptr}; }
  CopyDestination ToOther() { return CopyDestination{'C', "C:\\OTHER\\", &Other()}; }
  // Every file of C:\DATA still there with its archive bit.
  void ExpectUntouched(int n) {
    for (int i = 1; i <= n; ++i)
      EXPECT_EQ(Attr("C:\\DATA\\" + Numbered(i)), attr::Archive) << Numbered(i);
  }
};

struct ScreenCase {
  const char* what;
  BatchKind kind;
  bool toOther;  // a copy within drive C, else to A
  const char* row1;
  const char* row2;
  const char* row4;
  const char* label;
};

const ScreenCase kScreenCases[] = {
    {"copy to another drive", BatchKind::Copy, false, " Copying From : C:\\DATA\\",
     "           To : A:\\", "                      Press RETURN to start, ESC to quit",
     "  Copying this file ===> "},
    {"copy within the drive", BatchKind::Copy, true, " Copying From : C:\\DATA\\",
     "           To : C:\\OTHER\\", "              Press RETURN to start, D for Directory, ESC to quit",
     "  Copying this file ===> "},
    {"erase", BatchKind::Erase, false, " Erasing From : C:\\DATA\\", "",
     "                      Press RETURN to start, ESC to quit", "  Erasing this file ===> "},
    {"clear archive", BatchKind::ClearArchive, false, " Clear Archive From : C:\\DATA\\", "",
     "                      Press RETURN to start, ESC to quit", "  Clear Archive Bit ===> "},
};

TEST_F(BatchRunTest, ReviewScreenOfEachKindAndEscDoesNothing) {
  Files(3);
  for (const ScreenCase& t : kScreenCases) {
    SCOPED_TRACE(t.what);
    Load();
    SetTag(list, *Entry("F01.TXT"), true);
    SetTag(list, *Entry("F03.TXT"), true);
    list.NoneTagged = false;
    keys.Wait({Plain(key::Esc)});
    RunBatch(p->m, p->frame, p->tree, list, t.kind, t.toOther ? ToOther() : ToA());

    EXPECT_EQ(Trim(Row(1)), t.row1);
    EXPECT_EQ(Trim(Row(2)), t.row2);
    EXPECT_EQ(Trim(Row(4)), t.row4);
    for (int row : {3, 5, 24}) EXPECT_EQ(Row(row), DoubleRule()) << "row " << row;
    EXPECT_EQ(Row(6).substr(0, 25), t.label);
    EXPECT_EQ(FileColumn(), (std::vector<std::string>{"F01.TXT", "F03.TXT"}));
    EXPECT_EQ(Trim(Row(25)), "                                   ESC to exit");
    const int pathColumn = static_cast<int>(std::string(t.row1).find("C:\\")) + 1;
    // The path, to the end of the row.
    EXPECT_EQ(screen.At(pathColumn, 1).attr, Role(ColorRole::BarText));
    EXPECT_EQ(screen.At(pathColumn - 1, 1).attr, Role(ColorRole::BarLabel));
    EXPECT_EQ(screen.At(80, 1).attr, Role(ColorRole::BarText));
    EXPECT_EQ(screen.At(2, 1).attr, Role(ColorRole::BarLabel));
    if (t.kind == BatchKind::Erase) {
      EXPECT_EQ(screen.At(3, 6).attr, Role(ColorRole::WarningBlink));  // "Erasing this file" blinks
      EXPECT_EQ(screen.At(21, 6).attr, Role(ColorRole::BrightText));
    }
    // ESC in review: nothing on disk, nothing in the list.
    ExpectUntouched(3);
    EXPECT_TRUE(a.Exists("") && !a.Exists("F01.TXT"));
    EXPECT_EQ(list.TaggedCount, 2);
    EXPECT_EQ(list.FileCount, 3);
    EXPECT_EQ(Data().ArchiveCount, 3);
    EXPECT_EQ(keys.Remaining(), 0u);
  }
}

// A path of `length` characters on `drive`, cut wherever the length ends.
std::string LongPath(char drive, std::size_t length) {
  std::string path = std::string(1, drive) + ":\\";
  while (path.size() < length) path += "SUBDIR07\\";
  path.resize(length);
  return path;
}

TEST_F(BatchRunTest, ATitlePathRunsToColumn80AndStopsThere) {
  // 64 characters fill the row behind " Copying From : " and "           To : ".
  struct Case {
    const char* what;
    std::size_t sourceLength;  // 0: C:\DATA\ as the tree has it
    std::size_t destinationLength;
  };
  const Case cases[] = {
      {"a destination that just fits", 0, 64},
      {"a destination longer than the row", 0, 70},
      {"a source longer than the row", 75, 0},
  };
  Files(1);
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    const std::string source = t.sourceLength == 0 ? "C:\\DATA\\" : LongPath('C', t.sourceLength);
    const std::string destination =
        t.destinationLength == 0 ? "A:\\" : LongPath('A', t.destinationLength);
    Data().Path = source;
    Load();
    list.NoneTagged = true;
    keys.Wait({Plain(key::Esc)});
    RunBatch(p->m, p->frame, p->tree, list, BatchKind::Copy,
             CopyDestination{'A', destination, nullptr});

    EXPECT_EQ(Trim(Row(1)), " Copying From : " + source.substr(0, 64));
    EXPECT_EQ(Trim(Row(2)), "           To : " + destination.substr(0, 64));
    EXPECT_EQ(screen.At(80, 1).attr, Role(ColorRole::BarText));
    EXPECT_EQ(screen.At(80, 2).attr, Role(ColorRole::BarText));
    // Writing column 80 moves the cursor to the next row, which keeps its rule.
    EXPECT_EQ(Row(3), DoubleRule());
    EXPECT_EQ(Trim(Row(4)), "                      Press RETURN to start, ESC to quit");
  }
}

TEST_F(BatchRunTest, NothingTaggedActsOnTheHighlightedFileAlone) {
  struct Case {
    BatchKind kind;
    bool erased;
  };
  for (Case t : {Case{BatchKind::Copy, false}, Case{BatchKind::ClearArchive, false},
                 Case{BatchKind::Erase, true}}) {
    SCOPED_TRACE(static_cast<int>(t.kind));
    c.MakeDir("DATA");
    for (int i = 1; i <= 3; ++i) std::filesystem::remove(c.HostPath("DATA/" + Numbered(i)));
    std::filesystem::remove(a.HostPath("F02.TXT"));
    Data().ArchiveCount = 0;
    Files(3);
    Load();
    list.Current = Entry("F02.TXT");
    list.CurRow = 6;
    list.NoneTagged = true;
    keys.Wait({Plain(key::Return)});
    RunBatch(p->m, p->frame, p->tree, list, t.kind, ToA());

    EXPECT_EQ(FileColumn(), (std::vector<std::string>{"F02.TXT"}));
    EXPECT_EQ(Trim(Row(4)), std::string(t.kind == BatchKind::ClearArchive ? 21 : 27, ' ') +
                                "Standby while " +
                                (t.kind == BatchKind::Copy    ? "Copying ..."
                                 : t.kind == BatchKind::Erase ? "Erasing ..."
                                                              : "Clearing Archive Bit ..."));
    EXPECT_EQ(Attr("C:\\DATA\\F01.TXT"), attr::Archive);
    EXPECT_EQ(Attr("C:\\DATA\\F03.TXT"), attr::Archive);
    EXPECT_EQ(Data().ArchiveCount, 2);
    EXPECT_EQ(a.Exists("F02.TXT"), t.kind == BatchKind::Copy);
    EXPECT_FALSE(a.Exists("F01.TXT") || a.Exists("F03.TXT"));
    if (t.erased) {
      EXPECT_EQ(Attr("C:\\DATA\\F02.TXT"), -1);
      EXPECT_EQ(Names(), (std::vector<std::string>{"F01.TXT", "F03.TXT"}));
      EXPECT_EQ(list.FileCount, 2);
      EXPECT_EQ(list.TotalSize, 400);
      EXPECT_EQ(list.Current, list.Head);
      EXPECT_EQ(list.CurRow, 5);
    } else {
      EXPECT_EQ(Attr("C:\\DATA\\F02.TXT"), 0);
      EXPECT_TRUE(Entry("F02.TXT")->Done);
      EXPECT_FALSE(Entry("F01.TXT")->Done || Entry("F03.TXT")->Done);
      EXPECT_EQ(list.FileCount, 3);
      EXPECT_EQ(list.TaggedCount, 0);
    }
  }
}

TEST_F(BatchRunTest, TwentyFiveTaggedShowEighteenNamesThatMoveUp) {
  Files(25);
  Load();
  TagAll();
  std::vector<std::vector<std::string>> columns;
  keys.onPoll = [&] {
    auto now = FileColumn();
    if (columns.empty() || columns.back() != now) columns.push_back(now);
  };
  keys.Wait({Plain(key::Return)});
  RunBatch(p->m, p->frame, p->tree, list, BatchKind::ClearArchive, ToA());

  // Each finished file leaves the top; the names still to do move up.
  std::vector<std::vector<std::string>> expected;
  for (int done = 0; done <= 25; ++done)
    expected.push_back(NameRange(done + 1, std::min(done + 18, 25)));
  EXPECT_EQ(columns, expected);
  EXPECT_EQ(list.TaggedCount, 0);
  EXPECT_EQ(list.TaggedSize, 0);
  EXPECT_EQ(Data().ArchiveCount, 0);
  for (const FileEntry* e = list.Head; e != nullptr; e = e->Next) EXPECT_TRUE(e->Done);
  EXPECT_EQ(Attr("C:\\DATA\\F25.TXT"), 0);
}

TEST_F(BatchRunTest, EscBetweenFilesFinishesTheFileInHandAndKeepsTheRestTagged) {
  Files(3);
  Load();
  TagAll();
  // ESC typed at once: the first poll finds it before the first file, and it
  // is not forgotten by the polls that find nothing after it.
  keys.Wait({Plain(key::Return)});
  keys.Add({Plain(key::Esc)});
  RunBatch(p->m, p->frame, p->tree, list, BatchKind::Copy, ToA());
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(a.ReadFile("F01.TXT"), c.ReadFile("DATA/F01.TXT"));
  EXPECT_FALSE(a.Exists("F03.TXT"));
  EXPECT_TRUE(Entry("F01.TXT")->Done);
  EXPECT_FALSE(Entry("F01.TXT")->Tagged);
  for (const char* name : {"F02.TXT", "F03.TXT"}) {
    EXPECT_TRUE(Entry(name)->Tagged) << name;
    EXPECT_FALSE(Entry(name)->Done) << name;
  }
  EXPECT_EQ(list.TaggedCount, 2);
  EXPECT_EQ(list.TaggedSize, 500);
}

TEST_F(BatchRunTest, ImmediateCopyStopsOnEscToo) {
  Files(3);
  Load();
  TagAll();
  keys.Add({Plain(key::Esc)});
  RunImmediateCopy(p->m, p->frame, p->tree, list, ToA());
  EXPECT_EQ(Trim(Row(4)), std::string(27, ' ') + "Standby while Copying ...");
  EXPECT_TRUE(a.Exists("F01.TXT"));
  EXPECT_FALSE(a.Exists("F02.TXT"));
  EXPECT_EQ(list.TaggedCount, 2);
}

TEST_F(BatchRunTest, BatchStopLeavesEveryLaterFileTaggedWithoutDoneMark) {
  Files(3);
  Load();
  TagAll();
  // No drive Q: no free space, "Not enough space in drive Q", the batch stops.
  // Exactly one message waits for a key; a second would run out of keys.
  p->frame.LastDriveLetter = 'Q';
  keys.Wait({Plain(key::Return), " "});
  RunBatch(p->m, p->frame, p->tree, list, BatchKind::Copy, CopyDestination{'Q', "Q:\\", nullptr});
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(display.Bells().size(), 1u);
  for (const FileEntry* e = list.Head; e != nullptr; e = e->Next) {
    EXPECT_TRUE(e->Tagged);
    EXPECT_FALSE(e->Done);
  }
  EXPECT_EQ(list.TaggedCount, 3);
  ExpectUntouched(3);
  EXPECT_EQ(Data().ArchiveCount, 3);
}

TEST_F(BatchRunTest, ReadOnlyDestinationKeepsItsTagAndTheBatchGoesOn) {
  Files(3);
  a.WriteFile("F02.TXT", "old");
  SetAttr("A:\\F02.TXT", attr::ReadOnly);
  Load();
  TagAll();
  keys.Wait({Plain(key::Return), " "});
  RunBatch(p->m, p->frame, p->tree, list, BatchKind::Copy, ToA());
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(a.ReadFile("F02.TXT"), "old");
  EXPECT_EQ(a.ReadFile("F03.TXT"), c.ReadFile("DATA/F03.TXT"));
  EXPECT_TRUE(Entry("F02.TXT")->Tagged);
  EXPECT_FALSE(Entry("F02.TXT")->Done);
  EXPECT_TRUE(Entry("F01.TXT")->Done && Entry("F03.TXT")->Done);
  EXPECT_EQ(list.TaggedCount, 1);
  EXPECT_EQ(list.TaggedSize, 200);
  EXPECT_EQ(Attr("C:\\DATA\\F02.TXT"), attr::Archive);
  EXPECT_EQ(Data().ArchiveCount, 1);
}

TEST_F(BatchRunTest, EraseOfThreeTaggedWhoseMiddleIsReadOnly) {
  Files(3);
  SetAttr("C:\\DATA\\F02.TXT", attr::ReadOnly | attr::Archive);
  Load();
  TagAll();
  list.Current = Entry("F03.TXT");
  list.CurRow = 7;
  std::vector<std::vector<std::string>> columns;
  keys.onPoll = [&] { columns.push_back(FileColumn()); };
  keys.Wait({Plain(key::Return), " "});  // the key for "Attempt to erase a read only file"
  RunBatch(p->m, p->frame, p->tree, list, BatchKind::Erase, ToA());

  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(display.Bells().size(), 1u);
  EXPECT_FALSE(c.Exists("DATA/F01.TXT"));
  EXPECT_TRUE(c.Exists("DATA/F02.TXT"));
  EXPECT_FALSE(c.Exists("DATA/F03.TXT"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"F02.TXT"}));
  EXPECT_TRUE(list.Head->Tagged);
  EXPECT_EQ(list.Head->Prev, nullptr);
  EXPECT_EQ(list.Head->Next, nullptr);
  EXPECT_EQ(list.FileCount, 1);
  EXPECT_EQ(list.TaggedCount, 1);
  EXPECT_EQ(list.TotalSize, 200);
  EXPECT_EQ(list.TaggedSize, 200);
  EXPECT_EQ(Data().ArchiveCount, 1);
  EXPECT_EQ(list.Current, list.Head);  // the highlighted entry was erased
  EXPECT_EQ(list.Top, list.Head);
  // After the first erase the column starts at its successor; the failed one
  // stays at the top.
  ASSERT_GE(columns.size(), 3u);
  EXPECT_EQ(columns[0], NameRange(1, 3));
  EXPECT_EQ(columns[1], NameRange(2, 3));
  EXPECT_EQ(columns[2], NameRange(2, 3));
  // The last erase redraws from its successor, which is none.
  EXPECT_TRUE(FileColumn().empty());
}

// C:\DATA on a file system of its own without extended attributes, whose
// attributes live in DATA/.gpattrib.
class BatchOnStoreTest : public BatchRunTest {
 protected:
  void SetUp() override {
    c.MakeDir("DATA");
    if (std::string why = mount.Mount(FsKind::Ramfs, c.HostPath("DATA")); !why.empty())
      GTEST_SKIP() << why;
    BatchRunTest::SetUp();
  }
  MountedFs mount;  // after the drives: unmounted before their directories go
};

// A source is done, untagged and uncounted only once its new attributes are
// stored: where the attribute store cannot take them (a directory in the
// place of .gpattrib) the copies are there, but every file keeps its tag
// and its archive bit, and the message names the reason.
TEST_F(BatchOnStoreTest, MarksTheStoreCannotHoldLeaveTheFilesAsTheyWere) {
  Files(3);
  c.MakeDir("DATA/.gpattrib");
  Load();
  TagAll();
  keys.Wait({Plain(key::Return), " "});
  RunBatch(p->m, p->frame, p->tree, list, BatchKind::Copy, ToA());
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_NE(t.Seen(1, 15).find("The attributes could not be stored"), std::string::npos)
      << t.Seen(1, 15);
  EXPECT_NE(t.Seen(1, 13).find("Is a directory"), std::string::npos) << t.Seen(1, 13);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(Numbered(i));
    EXPECT_EQ(a.ReadFile(Numbered(i)), c.ReadFile("DATA/" + Numbered(i)));
    EXPECT_TRUE(Entry(Numbered(i))->Tagged);
    EXPECT_FALSE(Entry(Numbered(i))->Done);
    EXPECT_EQ(Attr("C:\\DATA\\" + Numbered(i)), attr::Archive);
  }
  EXPECT_EQ(list.TaggedCount, 3);
  EXPECT_EQ(Data().ArchiveCount, 3);
}

TEST_F(BatchRunTest, AFileThatCouldNotBeClearedStaysTaggedAndCounted) {
  Files(3);
  Load();
  TagAll();
  std::filesystem::remove(c.HostPath("DATA/F02.TXT"));  // gone since the list was read
  keys.Wait({Plain(key::Return)});
  RunBatch(p->m, p->frame, p->tree, list, BatchKind::ClearArchive, ToA());
  EXPECT_TRUE(Entry("F02.TXT")->Tagged);
  EXPECT_FALSE(Entry("F02.TXT")->Done);
  EXPECT_TRUE(Entry("F01.TXT")->Done && Entry("F03.TXT")->Done);
  EXPECT_EQ(list.TaggedCount, 1);
  EXPECT_EQ(list.TaggedSize, 200);
  EXPECT_EQ(Data().ArchiveCount, 1);
}

// A directory of links to files elsewhere on the drive, and one changed
// file of its own, copied whole with Archive Only off: each link is copied
// as its target under its own name and marks nothing, its own file is
// backed up, and the directory is no longer highlighted while the targets
// stay changed where they lie, as a new scan finds too.
TEST_F(BatchRunTest, ADirectoryOfLinksIsBackedUpAndNoLongerHighlighted) {
  c.WriteFile("DATA/OWN.TXT", "its own");
  const std::vector<std::string> linked{"T1.TXT", "T2.TXT", "T3.TXT"};
  for (const std::string& name : linked) {
    c.WriteFile("OTHER/" + name, "target " + name);
    ASSERT_EQ(symlink(("../OTHER/" + name).c_str(), c.HostPath("DATA/L" + name).c_str()), 0);
  }
  TreeSlot& slot = p->tree.Slots[0];
  auto rescan = [&] {
    p->tree.ShowScanProgress = false;
    ScanTree(p->m, p->frame, p->tree, slot, 'C');
    LayoutGrid(slot.Root, slot.Grid, slot.RowCount);
    p->tree.View.Root = slot.Root;
  };
  rescan();
  ASSERT_EQ(Data().Path, "C:\\DATA\\");
  EXPECT_EQ(Data().ArchiveCount, 1);
  EXPECT_EQ(Other().ArchiveCount, 3);

  Load();
  ASSERT_EQ(list.FileCount, 4);
  TagAll();
  keys.Wait({Plain(key::Return)});
  RunBatch(p->m, p->frame, p->tree, list, BatchKind::Copy, ToA());

  for (const std::string& name : linked) {
    SCOPED_TRACE(name);
    EXPECT_EQ(a.ReadFile("L" + name), "target " + name);
    EXPECT_TRUE(Entry("L" + name)->Done);
    EXPECT_EQ(Attr("C:\\OTHER\\" + name), attr::Archive);
  }
  EXPECT_EQ(Attr("C:\\DATA\\OWN.TXT"), 0);
  EXPECT_EQ(list.TaggedCount, 0);
  EXPECT_FALSE(HoldsChanges(Data()));
  EXPECT_EQ(Other().ArchiveCount, 3);

  // Archive Only lists nothing left to back up here.
  FreeFileList(list);
  ResetTotals(list);
  ASSERT_TRUE(LoadFileList(p->m, p->frame, p->dir, list, "C:\\DATA\\", true));
  EXPECT_EQ(list.FileCount, 0);
  rescan();
  EXPECT_EQ(Data().ArchiveCount, 0);
  EXPECT_EQ(Other().ArchiveCount, 3);
}

// A directory whose path and a 12-character name make 87 characters: each
// batch reaches the file itself, never ABCDE, which the path cut to 80
// would name.
TEST_F(BatchRunTest, APathOverEightyCharactersIsActedOnWhole) {
  const std::string host = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHHHHHHH";
  const std::string dos =
      "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH\\";
  ASSERT_EQ(dos.size(), 75u);
  c.WriteFile(host + "/ABCDEFGH.TXT", "the file");
  c.WriteFile(host + "/ABCDE", "another file");
  DirNode deep{"HHHHHHHH", nullptr, nullptr, 2, dos};
  TreeGrid& grid = p->tree.Slots[0].Grid;
  DirNode* root = p->tree.Slots[0].Root;
  grid.Clear();
  grid.StartRow(1);
  grid.Add(root);
  grid.Add(&deep);
  p->frame.CurrentPath = dos;

  struct Case {
    BatchKind kind;
    std::function<void()> check;
  };
  const Case cases[] = {
      {BatchKind::ClearArchive,
       [&] {
         EXPECT_EQ(Attr(dos + "ABCDEFGH.TXT"), 0);
         EXPECT_EQ(deep.ArchiveCount, 1);
       }},
      {BatchKind::Copy, [&] { EXPECT_EQ(a.ReadFile("ABCDEFGH.TXT"), "the file"); }},
      {BatchKind::Erase, [&] { EXPECT_FALSE(c.Exists(host + "/ABCDEFGH.TXT")); }},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(static_cast<int>(t.kind));
    FreeFileList(list);
    ResetTotals(list);
    ASSERT_TRUE(LoadFileList(p->m, p->frame, p->dir, list, dos, false));
    HomeCursor(list);
    FileEntry* file = Entry("ABCDEFGH.TXT");
    ASSERT_NE(file, nullptr);
    SetTag(list, *file, true);
    list.NoneTagged = false;
    keys.Wait({Plain(key::Return)});
    RunBatch(p->m, p->frame, p->tree, list, t.kind, ToA());
    EXPECT_EQ(keys.Remaining(), 0u);
    t.check();
    EXPECT_EQ(c.ReadFile(host + "/ABCDE"), "another file");
    EXPECT_EQ(Attr(dos + "ABCDE"), attr::Archive);
    EXPECT_FALSE(a.Exists("ABCDE"));
  }
}

class BatchCommandTest : public BatchRunTest {
 protected:
  void Gds(std::initializer_list<const char*> patterns) {
    int i = 0;
    for (const char* pattern : patterns) {
      std::string field(pattern);
      field.resize(15, ' ');
      p->frame.settings.GlobalDeleteSpec[static_cast<std::size_t>(i++)] = field;
    }
  }
  void Purge() {
    c.WriteFile("DATA/OLD1.BAK", "1");
    c.WriteFile("DATA/RO.BAK", "22");
    c.WriteFile("DATA/OLD2.TXT", "333");
    c.WriteFile("DATA/KEEP.TXT", "4444");
    c.WriteFile("DATA/HID.BAK", "55555");
    SetAttr("C:\\DATA\\RO.BAK", attr::ReadOnly | attr::Archive);
    SetAttr("C:\\DATA\\HID.BAK", attr::Hidden | attr::Archive);
    Data().ArchiveCount = 5;
  }
};

TEST_F(BatchCommandTest, GlobalDeletePurgeErasesEveryMatchButReadOnlyAndHidden) {
  Purge();
  Gds({"*.BAK", "", "OLD*.*"});
  Load();
  std::vector<std::string> review;
  keys.Wait({Plain(key::Return), " "});  // RETURN, then the read-only message
  keys.onPoll = [&] {
    if (review.empty()) review = FileColumn(true);
  };
  CommandGlobalDelete(p->m, p->frame, p->tree, p->dir, list);
  EXPECT_EQ(keys.Remaining(), 0u);
  // Listed once each, pattern by pattern; hidden files never.
  EXPECT_EQ(review, (std::vector<std::string>{"OLD1.BAK", "RO.BAK", "OLD2.TXT"}));
  EXPECT_FALSE(c.Exists("DATA/OLD1.BAK"));
  EXPECT_FALSE(c.Exists("DATA/OLD2.TXT"));
  EXPECT_TRUE(c.Exists("DATA/RO.BAK"));
  EXPECT_TRUE(c.Exists("DATA/HID.BAK"));
  EXPECT_TRUE(c.Exists("DATA/KEEP.TXT"));
  EXPECT_EQ(Data().ArchiveCount, 3);
  // The directory is read again with the screen's switches.
  EXPECT_FALSE(list.GdsMode);
  EXPECT_EQ(list.FileCount, 3);
  EXPECT_EQ(list.TotalSize, 2 + 4 + 5);
  EXPECT_EQ(list.TaggedCount, 0);
  EXPECT_EQ(list.Current, list.Head);
  EXPECT_EQ(Row(1).substr(0, 18), "  PATH >> C:\\DATA\\");
}

TEST_F(BatchCommandTest, GlobalDeleteDeclinedOrWithoutMatchLeavesTheDirectory) {
  Purge();
  Load();
  FileEntry* second = list.Head->Next;
  list.Current = second;
  list.CurRow = 6;
  SetTag(list, *list.Head, true);

  Gds({"*.ZIP", "NONE*.*"});
  keys.Wait({" "});  // "No file matched"
  CommandGlobalDelete(p->m, p->frame, p->tree, p->dir, list);
  EXPECT_EQ(display.Bells().size(), 1u);
  EXPECT_EQ(list.Current, second);  // the list as it was, cursor and tags
  EXPECT_EQ(list.CurRow, 6);
  EXPECT_TRUE(list.Head->Tagged);
  EXPECT_EQ(list.TaggedCount, 1);
  EXPECT_EQ(list.FileCount, 5);
  EXPECT_FALSE(list.GdsMode);

  Gds({"*.BAK"});
  keys.Wait({Plain(key::Esc)});
  CommandGlobalDelete(p->m, p->frame, p->tree, p->dir, list);
  EXPECT_EQ(keys.Remaining(), 0u);
  for (const char* name : {"OLD1.BAK", "RO.BAK", "OLD2.TXT", "KEEP.TXT", "HID.BAK"})
    EXPECT_TRUE(c.Exists(std::string("DATA/") + name)) << name;
  EXPECT_EQ(list.FileCount, 5);  // reloaded, unchanged
  EXPECT_EQ(list.TaggedCount, 0);
}

// An alias keeps only the first three letters of a longer extension: "*.BAK"
// lists NOTES~xx.BAK, which is notes.bakery, a file the user never meant. It
// takes only the files whose host names match too, through the list and the
// erase alike, and the review names each by its host name as well.
TEST_F(BatchCommandTest, GlobalDeleteTakesAnAliasOnlyWhereItsHostNameMatches) {
  const std::vector<std::string> hostNames = {"Long name.bak", "PLAIN.BAK", "notes.bakery"};
  struct Case {
    const char* pattern;
    std::vector<std::string> erased;  // host names, in the order listed
  } cases[] = {
      {"*.BAK", {"Long name.bak", "PLAIN.BAK"}},
      {"*.*", {"Long name.bak", "PLAIN.BAK", "notes.bakery"}},
      {"NOTES*.BAK", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pattern);
    for (const std::string& host : hostNames) c.WriteFile("DATA/" + host, host);
    Data().ArchiveCount = 3;
    std::map<std::string, std::string> dosName;
    quiet::ForEachEntry(*fs, "C:\\DATA\\*.*", 0,
                        [&](const DirEntry& e) { dosName[e.hostName] = e.name; });
    ASSERT_EQ(dosName.size(), 3u);
    ASSERT_TRUE(DosWildcardMatch("*.BAK", dosName["notes.bakery"])) << dosName["notes.bakery"];
    ASSERT_NE(dosName["Long name.bak"], "Long name.bak");  // an alias as well

    Gds({k.pattern});
    Load();
    std::vector<std::string> review;
    keys.onPoll = [&] {
      if (review.empty()) review = FileColumn(true);
    };
    keys.Wait({k.erased.empty() ? ScriptItem(" ") : Plain(key::Return)});  // " ": No file matched
    CommandGlobalDelete(p->m, p->frame, p->tree, p->dir, list);
    keys.onPoll = nullptr;
    EXPECT_EQ(keys.Remaining(), 0u);

    // The review shows each alias with the host name it stands for.
    std::vector<std::string> listed;
    for (const std::string& host : k.erased) {
      std::string shown = dosName[host];
      if (shown != host) shown += "  " + host;
      listed.push_back(shown);
    }
    EXPECT_EQ(review, listed);
    for (const std::string& host : hostNames) {
      const bool erased = std::find(k.erased.begin(), k.erased.end(), host) != k.erased.end();
      EXPECT_EQ(c.Exists("DATA/" + host), !erased) << host;
    }
    EXPECT_EQ(list.FileCount, static_cast<int>(hostNames.size() - k.erased.size()));
  }
}

TEST_F(BatchCommandTest, ImmediateCopiesToAFloppyAtOnceAndReviewsElsewhere) {
  struct Case {
    const char* what;
    bool immediate;
    char letter;
    std::initializer_list<ScriptItem> keys;
    bool copied;
  };
  const Case cases[] = {
      {"Immediate to B", true, 'b', {"b"}, true},
      {"Immediate to D declined", true, 'd', {"d", Plain(key::Esc)}, false},
      {"Immediate to D", true, 'd', {"d", Plain(key::Return)}, true},
      {"without Immediate to A", false, 'a', {"a", Plain(key::Esc)}, false},
  };
  Files(2);
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    p->frame.settings.CopyImmediate = t.immediate;
    Load();
    TagAll();
    keys.Wait(t.keys);
    CommandCopy(p->m, p->frame, p->tree, p->dir, list);
    EXPECT_EQ(keys.Remaining(), 0u);
    EXPECT_EQ(p->frame.LastDriveLetter, t.letter - 'a' + 'A');
    const test::TempDrive& drive = t.letter == 'b' ? b : t.letter == 'd' ? d : a;
    EXPECT_EQ(drive.Exists("F01.TXT"), t.copied);
    EXPECT_EQ(drive.Exists("F02.TXT"), t.copied);
    EXPECT_EQ(list.TaggedCount, t.copied ? 0 : 2);
    // The directory screen is drawn again in every case.
    EXPECT_EQ(Row(1).substr(0, 18), "  PATH >> C:\\DATA\\");
    for (int i = 1; i <= 2; ++i) SetAttr("C:\\DATA\\" + Numbered(i), attr::Archive);
  }
}

TEST_F(BatchCommandTest, RefusedDriveLettersChangeNothing) {
  StartWith(1);  // B is no drive now
  Files(1);
  Load();
  for (const char* typed : {"1", "b", "q"}) {
    SCOPED_TRACE(typed);
    keys.Wait({typed, " "});
    CommandCopy(p->m, p->frame, p->tree, p->dir, list);
    EXPECT_EQ(keys.Remaining(), 0u);
    EXPECT_FALSE(b.Exists("F01.TXT"));
    EXPECT_EQ(Attr("C:\\DATA\\F01.TXT"), attr::Archive);
  }
  EXPECT_EQ(display.Bells().size(), 3u);
  // A drive whose directory is missing is not ready.
  std::filesystem::remove_all(d.Root());
  keys.Wait({"d", " "});
  CommandCopy(p->m, p->frame, p->tree, p->dir, list);
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(display.Bells().size(), 4u);
  std::filesystem::create_directories(d.Root());
}

TEST_F(BatchCommandTest, CopyWithinTheDriveGoesWhereTheBrowserPoints) {
  p->tree.ArchiveDirsOnly = false;
  Files(2);
  Load();
  TagAll();
  // C, pick OTHER; in review D picks the root instead; RETURN copies there.
  keys.Wait({"c", Ext(key::Down), Plain(key::Return)});
  keys.Wait({"d", Ext(key::Up), Plain(key::Return)});
  keys.Wait({Plain(key::Return)});
  CommandCopy(p->m, p->frame, p->tree, p->dir, list);
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(c.ReadFile("F01.TXT"), c.ReadFile("DATA/F01.TXT"));
  EXPECT_TRUE(c.Exists("F02.TXT"));
  EXPECT_FALSE(c.Exists("OTHER/F01.TXT"));
  EXPECT_EQ(p->tree.Slots[0].Root->ArchiveCount, 2);  // the root's count follows
  EXPECT_EQ(Other().ArchiveCount, 0);
  EXPECT_EQ(Data().ArchiveCount, 0);
  EXPECT_EQ(p->tree.Cursor.Row, 1);  // the tree cursor never moved
  EXPECT_EQ(p->tree.Cursor.Column, 2);
}

TEST_F(BatchCommandTest, EscInTheBrowserCopiesNothing) {
  p->tree.ArchiveDirsOnly = false;
  Files(2);
  Load();
  TagAll();
  // ESC in the browser of C, then in the browser opened by D in review.
  keys.Wait({"c", Plain(key::Esc)});
  keys.Wait({"c", Ext(key::Down), Plain(key::Return), "d", Plain(key::Esc)});
  CommandCopy(p->m, p->frame, p->tree, p->dir, list);
  CommandCopy(p->m, p->frame, p->tree, p->dir, list);
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_FALSE(c.Exists("OTHER/F01.TXT") || c.Exists("F01.TXT"));
  ExpectUntouched(2);
  EXPECT_EQ(list.TaggedCount, 2);
  EXPECT_EQ(Row(1).substr(0, 18), "  PATH >> C:\\DATA\\");
}

TEST_F(BatchCommandTest, DDoesNothingOutsideACopyWithinTheDrive) {
  Files(2);
  Load();
  TagAll();
  for (BatchKind kind : {BatchKind::Copy, BatchKind::Erase, BatchKind::ClearArchive}) {
    SCOPED_TRACE(static_cast<int>(kind));
    keys.Wait({"d", "D", Plain(key::Esc)});
    RunBatch(p->m, p->frame, p->tree, list, kind, ToA());
    EXPECT_EQ(keys.Remaining(), 0u);
    EXPECT_EQ(Trim(Row(2)).find("TO >>"), std::string::npos);
    EXPECT_EQ(Row(3), DoubleRule());  // still the batch screen
    ExpectUntouched(2);
  }
}

TEST_F(BatchCommandTest, EraseAndClearArchiveCommandsRedrawTheDirectoryScreen) {
  Files(3);
  Load();
  SetTag(list, *Entry("F02.TXT"), true);
  keys.Wait({Plain(key::Return)});
  CommandClearArchive(p->m, p->frame, p->tree, p->dir, list);
  EXPECT_TRUE(Entry("F02.TXT")->Done);
  EXPECT_EQ(Attr("C:\\DATA\\F02.TXT"), 0);
  keys.Wait({Plain(key::Return)});
  CommandErase(p->m, p->frame, p->tree, p->dir, list);  // nothing tagged now: the highlighted F01
  EXPECT_FALSE(c.Exists("DATA/F01.TXT"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"F02.TXT", "F03.TXT"}));
  EXPECT_EQ(Row(1).substr(0, 18), "  PATH >> C:\\DATA\\");
  EXPECT_EQ(keys.Remaining(), 0u);
}

}  // namespace
}  // namespace gp
