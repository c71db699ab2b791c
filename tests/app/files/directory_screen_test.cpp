#include "files/directory_screen.h"
#include "app/screen_loop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/startup.h"
#include "files/dir_fixture.h"
#include "files/file_list_fixture.h"
#include "files/file_list_screen.h"
#include "frame/program_exit.h"
#include "support/ordinary_user.h"
#include "support/test_program.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "tree/tree_screen.h"
#include "ui/colors.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::MakeFile;
using test::OneDirectoryUnderCursor;
using test::Utc;

const char* const kFrameRows[] = {
    // rows 2 to 6 and 8 to 10 of an empty list, then row 21
    "════════════════════════════════╦═════════════╦═══════════╦══════════╦══════════",
    " Count            Total Size    ║  File Name  ║    Size   ║   Date   ║   Time   ",
    "╔════╗          ╔════════════╗  ╠═════════════╬═══════════╬══════════╬══════════",
    "║   0║  Files   ║           0║  ║             ║           ║          ║          ",
    "╚════╝          ╚════════════╝  ║             ║           ║          ║          ",
};
const char* const kTaggedBox[] = {
    "╔════╗          ╔════════════╗  ║             ║           ║          ║          ",
    "║   0║  Tagged  ║           0║  ║             ║           ║          ║          ",
    "╚════╝          ╚════════════╝  ║             ║           ║          ║          ",
};
const char* const kBottomRule =
    "════════════════════════════════╩═════════════╩═══════════╩══════════╩══════════";
const char* const kLegend[] = {
    " SPACE BAR - Tag     F1/E=Erase File(s)         F5/F=File Disp/Attr  D/ESC=Tree ",
    " T=Tag All Files     F2=Clear Archive Bit       F6/X=Execute Del Spec    M=Menu ",
    " C=Copy File(s)      F3=Change Drive            F7/S=Search File Spec    H=Help ",
    " V=View File         F4/A=Archive Only(ON)      F8/R=Rename File         Q=Quit ",
};

std::uint8_t Role(ColorRole role) { return *RoleAttribute(role, true); }

// A program whose active tree is C:\ with the one directory DATA under the
// cursor, so the screen lists C:\DATA\.
class DirectoryScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!h.drive.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
    h.drive.MakeDir("DATA");
    OneDirectoryUnderCursor(*h.p, "DATA", 1, "C:\\DATA\\");
  }
  // n archive files F01.TXT .. newest first, one minute apart, entry i of
  // i * 10 bytes.
  void Files(int n) {
    for (int i = 1; i <= n; ++i) {
      std::string name = "DATA/F";
      name += static_cast<char>('0' + i / 10);
      name += static_cast<char>('0' + i % 10);
      name += ".TXT";
      MakeFile(h.drive, name, Utc(1999, 1, 2, 3, 0) - 60 * i, "", i * 10);
    }
  }
  void Run(std::initializer_list<ScriptItem> keys) {
    h.keys.Add(keys);
    DirectoryScreen(h.p->m, h.p->frame, h.p->tree, h.p->dir, DirectoryBatchCommands());
    EXPECT_EQ(h.keys.Remaining(), 0u);
  }
  std::string Name(int row) const { return h.Text(35, 46, row); }
  bool Bar(int row) const { return h.AllAttr(34, 46, row, Role(ColorRole::Highlight)); }

  test::TestProgram h;
};

TEST_F(DirectoryScreenTest, EmptyDirectoryShowsFrameLegendAndZeroCounts) {
  // Every list command does nothing on an empty list; ESC still leaves.
  Run({Ext(key::Down), Ext(key::Up), Ext(key::PgDn), Ext(key::PgUp), Ext(key::Home), Ext(key::End),
       " t", Plain(key::Esc)});
  EXPECT_EQ(h.Row(1).substr(0, 18), "  PATH >> C:\\DATA\\");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(h.Row(2 + i), kFrameRows[i]) << "row " << 2 + i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(h.Row(8 + i), kTaggedBox[i]) << "row " << 8 + i;
  EXPECT_EQ(h.Row(21), kBottomRule);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h.Row(22 + i), kLegend[i]) << "row " << 22 + i;
  EXPECT_EQ(h.p->frame.CurrentPath, "C:\\DATA\\");
  // The bar stays on row 5 of an empty list.
  EXPECT_TRUE(Bar(5));
  EXPECT_TRUE(h.AllAttr(34, 46, 6, Role(ColorRole::BrightText)));
  EXPECT_EQ(h.Attr(40, 25), Role(ColorRole::LegendKey));
  EXPECT_EQ(h.Attr(2, 22), Role(ColorRole::LegendKey));
  EXPECT_EQ(h.Attr(12, 22), Role(ColorRole::LegendText));
  EXPECT_TRUE(h.con.CursorVisible());
  EXPECT_FALSE(h.p->tree.OpenDirectoryFirst);
}

// Directories of the seventh level have paths of up to 80 characters, and
// 81 with the backslash. Started in one with /D, the program lists its files
// at once.
TEST(DirectoryScreenOfALongPath, ListsTheFilesOfTheDirectory) {
  const std::string five = "AAAAAAAA.AAA/BBBBBBBB.BBB/CCCCCCCC.CCC/DDDDDDDD.DDD/EEEEEEEE.EEE/";
  for (const char* last : {"FFFFFFFF.FF", "FFFFFFFF.FFF"}) {
    SCOPED_TRACE(last);
    test::TestProgram t;
    if (!t.drive.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
    const std::string dir = five + last;
    MakeFile(t.drive, dir + "/NEW.TXT", Utc(1999, 1, 2, 3, 0));
    Program& p = t.Start(dir);
    t.keys.Add({"q"});
    EXPECT_EQ(RunProgram(p, {"/D"}), 0);
    ASSERT_EQ(t.Reads(), 1u);
    std::string path = "C:\\" + dir + "\\";
    std::replace(path.begin(), path.end(), '/', '\\');
    EXPECT_EQ(path.size(), dir.size() + 4);
    EXPECT_EQ(p.frame.CurrentPath, path);
    EXPECT_EQ(t.Seen(0, 1, 5, 5), "║   1") << t.Seen(0, 5);
    EXPECT_EQ(t.Seen(0, 35, 46, 5), "NEW     .TXT") << t.Seen(0, 5);
  }
}

TEST_F(DirectoryScreenTest, FortyEntriesPageDownThreeTimes) {
  Files(40);
  h.keys.Add({Ext(key::PgDn)});
  h.keys.Add({Ext(key::PgDn)});
  h.keys.Add({Ext(key::PgDn), Plain(key::Esc)});
  DirectoryScreen(h.p->m, h.p->frame, h.p->tree, h.p->dir, DirectoryBatchCommands());
  EXPECT_EQ(h.Text(2, 5, 5), "  40");
  EXPECT_EQ(h.Text(18, 29, 5), "       8,200");
  EXPECT_EQ(Name(5), "F25     .TXT");  // top moved by 15, then by the 9 left
  EXPECT_EQ(Name(20), "F40     .TXT");
  EXPECT_TRUE(Bar(20));
  EXPECT_FALSE(Bar(19));
}

TEST_F(DirectoryScreenTest, PageUpFromRowTwelveGoesToRowFiveWithoutScrolling) {
  Files(40);
  h.keys.Add({Ext(key::PgDn), Ext(key::PgDn)});
  for (int i = 0; i < 8; ++i) h.keys.Add({Ext(key::Up)});  // row 12
  h.keys.Add({Ext(key::PgUp), Plain(key::Esc)});
  DirectoryScreen(h.p->m, h.p->frame, h.p->tree, h.p->dir, DirectoryBatchCommands());
  EXPECT_EQ(Name(5), "F16     .TXT");
  EXPECT_TRUE(Bar(5));
  EXPECT_FALSE(Bar(12));
  EXPECT_EQ(Name(20), "F31     .TXT");
}

TEST_F(DirectoryScreenTest, SpaceOnTheLastEntryTagsInPlaceThenUntags) {
  Files(3);
  Run({Ext(key::End), " ", Plain(key::Esc)});
  EXPECT_EQ(h.Char(34, 7), 0x10);
  EXPECT_TRUE(Bar(7));
  EXPECT_EQ(h.Text(2, 5, 9), "   1");
  EXPECT_EQ(h.Text(18, 29, 9), "          30");
  Run({Ext(key::End), "  ", Plain(key::Esc)});
  EXPECT_EQ(h.Char(34, 7), ' ');
  EXPECT_EQ(h.Text(2, 5, 9), "   0");
}

TEST_F(DirectoryScreenTest, SpaceTagsAndMovesDown) {
  Files(3);
  Run({" ", Plain(key::Esc)});
  EXPECT_EQ(h.Char(34, 5), 0x10);
  EXPECT_TRUE(Bar(6));
  EXPECT_EQ(h.Text(18, 29, 9), "          10");
}

TEST_F(DirectoryScreenTest, TagAllTwice) {
  Files(10);
  Run({"  ", "t", Plain(key::Esc)});  // 2 tagged by hand, then all
  EXPECT_EQ(h.Text(2, 5, 9), "  10");
  EXPECT_EQ(h.Text(18, 29, 9), "         550");
  for (int row = 5; row <= 14; ++row) EXPECT_EQ(h.Char(34, row), 0x10) << "row " << row;
  Run({"tt", Plain(key::Esc)});
  EXPECT_EQ(h.Text(2, 5, 9), "   0");
  EXPECT_EQ(h.Text(18, 29, 9), "           0");
  for (int row = 5; row <= 14; ++row) EXPECT_EQ(h.Char(34, row), ' ') << "row " << row;
}

TEST_F(DirectoryScreenTest, ArchiveOnlyTwiceBringsTheFirstListBack) {
  MakeFile(h.drive, "DATA/NEW.TXT", Utc(2001, 5, 6, 7, 8));
  MakeFile(h.drive, "DATA/SAVED.TXT", Utc(2000, 1, 1), "0x0");  // backed up
  Run({"a", Plain(key::Esc)});
  EXPECT_FALSE(h.p->dir.ArchiveFilesOnly);
  EXPECT_TRUE(h.p->dir.DisplayFilter.All);
  EXPECT_EQ(h.Text(40, 45, 25), "OFF)  ");
  EXPECT_EQ(Name(6), "SAVED   .TXT");
  EXPECT_EQ(h.Text(2, 5, 5), "   2");
  Run({Ext(key::F4), Plain(key::Esc)});  // starts OFF, F4 turns it back ON
  EXPECT_TRUE(h.p->dir.ArchiveFilesOnly);
  EXPECT_FALSE(h.p->dir.DisplayFilter.All);
  EXPECT_EQ(h.Text(40, 45, 25), "ON)   ");
  EXPECT_EQ(Name(5), "NEW     .TXT");
  EXPECT_EQ(Name(6), "            ");
  EXPECT_EQ(h.Text(2, 5, 5), "   1");
}

TEST_F(DirectoryScreenTest, HostNamesOfAnyBytesShowTheirDosNamesInTheColumns) {
  MakeFile(h.drive, "DATA/Letter to the bank.txt", Utc(2000, 1, 3));
  MakeFile(h.drive, "DATA/a\tb\nc\r.d\x07\x08", Utc(2000, 1, 2));
  MakeFile(h.drive,
           "DATA/\xC3\xBC"
           "ber-sehr-lange-datei.text",
           Utc(2000, 1, 1));
  Run({Plain(key::Esc)});
  EXPECT_EQ(h.Text(2, 5, 5), "   3");
  for (int row = 5; row <= 7; ++row) {
    for (int column : kListSeparators) EXPECT_EQ(h.Char(column, row), 0xBA) << row;
    for (int column = 34; column <= 46; ++column)
      EXPECT_GE(h.Char(column, row), 0x20) << "row " << row << " column " << column;
    // A DOS name: upper case, at most 8 + 3, with the alias mark.
    EXPECT_NE(h.Text(35, 42, row).find('~'), std::string::npos) << h.Text(35, 46, row);
  }
}

TEST_F(DirectoryScreenTest, QuitEndsTheProgram) {
  Files(1);
  h.keys.Add({"q"});
  EXPECT_EQ(DirectoryScreen(h.p->m, h.p->frame, h.p->tree, h.p->dir, DirectoryBatchCommands()),
            DirectoryChoice::Quit);
  EXPECT_EQ(h.keys.Remaining(), 0u);
}

TEST_F(DirectoryScreenTest, DAndF10GoBackToTheTree) {
  h.p->tree.OpenDirectoryFirst = true;
  Run({"d"});
  EXPECT_FALSE(h.p->tree.OpenDirectoryFirst);
  Run({Ext(key::F10)});
}

// The screens over `keys` from a fresh start in `startDir`, its tree scanned:
// the tree first, or the directory screen of the start directory.
Program& RunFromStart(test::TestProgram& t, const char* startDir, bool startInTree,
                      const std::vector<ScriptItem>& keys) {
  Program& p = t.Start(startDir);
  p.frame.settings.StartInTree = startInTree;
  p.tree.ShowScanProgress = false;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  for (const ScriptItem& k : keys) t.keys.Add({k});
  RunScreens(p, p.tree.Slots[0].Root);
  return p;
}

// The access-denied message for C:\LOCKED\ at the n-th read, with one beep,
// and the tree back without it at the next read, the last.
void CheckRefusedAt(test::Findings& f, const test::TestProgram& t, std::size_t n) {
  f.Check(t.keys.Remaining() == 0, "every key was read");
  f.Check(t.Reads() == n + 2, "two reads after the message");
  if (t.Reads() < n + 2) return;
  std::string text = t.Seen(n, 15, 69, 15);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  f.Check(text == "        Access denied - cannot read directory", "row 15: " + text);
  f.Check(t.Seen(n, 30, 56, 16) == "- Press any key to continue", "row 16");
  f.Check(t.display.Bells().size() == 1, "one beep");
  f.Check(t.Seen(n + 1, 15).find("Access denied") == std::string::npos &&
              t.Seen(n + 1, 1, 14, 1) == "Directory Tree",
          "the tree is back without the message");
  f.Check(t.p->frame.CurrentPath == "C:\\LOCKED\\", "the cursor stays on the directory");
}

// A directory the user may not read is not shown as one without files: the
// access-denied message stands over the tree, and the tree is back after the
// key. Also when the tree screen opens the start directory before drawing.
TEST(DirectoryScreenRefusal, ADirectoryThatMayNotBeReadShowsTheMessageNotAnEmptyList) {
  struct Case {
    const char* what;
    const char* startDir;
    std::vector<ScriptItem> keys;  // ending in "x" for the message, then "q"
    std::size_t messageRead;       // the read of the message's key
  } cases[] = {
      {"RETURN on it", "", {Ext(key::Down), Plain(key::Return), "x", "q"}, 2},
      {"started in it", "LOCKED", {"x", "q"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestProgram t;
    t.drive.WriteFile("LOCKED/NEW.TXT", "x");
    ASSERT_EQ(chmod(t.drive.HostPath("LOCKED").c_str(), 0), 0);
    std::optional<std::string> report =
        test::AsOrdinaryUser(t.drive.Root(), t.drive.HostPath("LOCKED"), [&] {
          test::Findings f;
          RunFromStart(t, c.startDir, *c.startDir == '\0', c.keys);
          const std::size_t n = c.messageRead;
          CheckRefusedAt(f, t, n);
          if (t.Reads() < n + 2) return f.Text();
          f.Check(t.Seen(n, 1, 14, 1) == "Directory Tree", "the message is over the tree");
          f.Check(t.Seen(n, 2).find("C:\\LOCKED\\") != std::string::npos,
                  "the path line names the directory");
          for (int row = 5; row <= 10; ++row)
            f.Check(t.Seen(n, row).find("Files ") == std::string::npos &&
                        t.Seen(n, row).find("Tagged ") == std::string::npos,
                    "no count box on row " + std::to_string(row));
          return f.Text();
        });
    if (!report) GTEST_SKIP() << "no user here who may not read a directory of mode 000";
    EXPECT_EQ(*report, "");
  }
}

// A directory the host stops listing while the screen shows it is not shown
// as one without files at the next reload either: each reload tells the
// access-denied message, and the tree is back after its key.
TEST(DirectoryScreenRefusal, AReloadOfADirectoryThatMayNoLongerBeReadShowsTheMessage) {
  struct Case {
    const char* what;
    std::vector<ScriptItem> keys;  // the reload, then "x" for the message and "q"
    std::size_t messageRead;
  } cases[] = {
      {"F4", {Ext(key::F4), "x", "q"}, 1},
      {"F7 and RETURN", {Ext(key::F7), Plain(key::Return), "x", "q"}, 2},
      {"F1 of FILE DISPLAY", {Ext(key::F5), Ext(key::F1), "x", "q"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestProgram t;
    t.drive.WriteFile("LOCKED/NEW.TXT", "x");
    t.SetDosAttributes("LOCKED/NEW.TXT", 0x20);  // archive: listed with Archive Only on
    const std::string locked = t.drive.HostPath("LOCKED");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    std::optional<std::string> report = test::AsOrdinaryUser(t.drive.Root(), locked, [&] {
      test::Findings f;
      if (chmod(locked.c_str(), 0755) != 0) return std::string("chmod 755 failed");
      t.BeforeRead(0, [&] { chmod(locked.c_str(), 0); });
      RunFromStart(t, "LOCKED", false, c.keys);
      CheckRefusedAt(f, t, c.messageRead);
      f.Check(t.Reads() > 0 && t.Seen(0, 5).find("NEW     .TXT") != std::string::npos,
              "the file was listed first");
      return f.Text();
    });
    if (!report) GTEST_SKIP() << "no user here who may not read a directory of mode 000";
    EXPECT_EQ(*report, "");
  }
}

// Rows drawn straight from a list in memory: marks, sizes, dates and times.
TEST(DrawFileRows, MarksSizesDatesAndTimes) {
  test::TestProgram h;
  using test::Entry;
  using test::Packed;
  FileEntries found = {
      Entry("NOON.TXT", 5, Packed(2001, 12, 5, 12, 0)),
      Entry("AFTER.C", 1234567, Packed(2001, 1, 1, 13, 7)),
      Entry("EARLY", 0, Packed(1999, 1, 1, 0, 5)),
      Entry("LATE.BAT", 999999999, Packed(1989, 12, 5, 23, 59)),
  };
  FileList list;
  AdoptChain(list, ChainInOrder(std::move(found)));
  HomeCursor(list);
  FileEntry* early = list.Head->Next->Next;
  early->Tagged = early->Done = true;  // the tag mark hides the done mark
  list.Head->Next->Done = true;
  DrawFileFrame(h.pen());
  DrawFileRows(h.pen(), list.Head, 6);
  EXPECT_EQ(h.Text(33, 80, 5), "║ NOON    .TXT║          5║  12- 5- 1║    12: 0a");
  EXPECT_EQ(h.Text(33, 80, 6), "║∙AFTER     .C║  1,234,567║   1- 1- 1║     1: 7p");
  EXPECT_EQ(h.Text(33, 80, 7), "║►EARLY       ║          0║   1- 1-99║     0: 5a");
  EXPECT_EQ(h.Text(33, 80, 8), "║ LATE    .BAT║999,999,999║  12- 5-89║    11:59p");
  EXPECT_EQ(h.Text(33, 80, 9), "║             ║           ║          ║          ");
  EXPECT_TRUE(h.AllAttr(34, 46, 6, Role(ColorRole::Highlight)));
  EXPECT_TRUE(h.AllAttr(71, 80, 6, Role(ColorRole::Highlight)));
  EXPECT_TRUE(h.AllAttr(34, 46, 5, Role(ColorRole::BrightText)));
  EXPECT_TRUE(h.AllAttr(34, 46, 9, Role(ColorRole::Normal)));
  // The separators are the frame's, not the bar's.
  EXPECT_EQ(h.Attr(47, 6), Role(ColorRole::Normal));
}

TEST(DrawFileCounts, FiguresPastTheBoxWidthsStayInside) {
  test::TestProgram h;
  FileList list;
  list.FileCount = 123456;
  list.TotalSize = 5'000'000'000LL;
  DrawFileFrame(h.pen());
  DrawFileCounts(h.pen(), list);
  EXPECT_EQ(h.Text(1, 30, 5), "║123K║  Files   ║ 4,882,813 K║");
}

// Files removed, emptied or replaced by a directory after the list was made:
// moving, tagging and redrawing work from the list, and the reload of F4
// shows what is left on disk.
TEST(DirectoryScreenChanges, FilesThatGoOrChangeWhileTheListIsShown) {
  test::TestProgram t;
  const test::TempDrive& drive = t.drive;
  if (!drive.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
  for (int i = 1; i <= 20; ++i) {
    MakeFile(drive, "DATA/F" + std::to_string(100 + i) + ".TXT", Utc(1999, 1, 2) - 60 * i, "", i * 10);
  }
  t.keys.Add({Ext(key::PgDn), " ", "t", Ext(key::End), Ext(key::Home), Ext(key::F4), Ext(key::F4),
              Plain(key::Esc)});
  t.BeforeRead(0, [&] {
    for (int i = 1; i <= 20; i += 2) {
      std::filesystem::remove(drive.HostPath("DATA/F" + std::to_string(100 + i) + ".TXT"));
    }
    truncate(drive.HostPath("DATA/F102.TXT").c_str(), 0);
    std::filesystem::remove(drive.HostPath("DATA/F104.TXT"));
    drive.MakeDir("DATA/F104.TXT");
  });
  Program& p = t.P();
  const Screen& con = t.con;
  OneDirectoryUnderCursor(p, "DATA", 20, "C:\\DATA\\");

  DirectoryScreen(p.m, p.frame, p.tree, p.dir, DirectoryBatchCommands());
  EXPECT_EQ(t.keys.Remaining(), 0u);
  // Nine files are left: F102 and F106 ... F120 of the even ones; the
  // directory that took F104's name is no file.
  EXPECT_EQ(con.RowText(5).substr(1, 4), "   9");
  EXPECT_EQ(con.RowText(5).substr(34, 12), "F102    .TXT");
  EXPECT_EQ(con.RowText(13).substr(34, 12), "F120    .TXT");
  EXPECT_EQ(con.RowText(14).substr(34, 12), std::string(12, ' '));
  for (int row = 5; row <= 13; ++row) {
    for (int column : kListSeparators) EXPECT_EQ(con.At(column, row).ch, 0xBA) << row;
  }
}

}  // namespace
}  // namespace gp
