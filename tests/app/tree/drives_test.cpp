#include "tree/drives.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/screen_loop.h"
#include "frame/errors.h"
#include "frame/program_exit.h"
#include "host/host_file_service.h"
#include "support/temp_drive.h"
#include "support/test_program.h"
#include "term/headless_display.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "tree/tree_screen.h"
#include "ui/colors.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::TempDrive;
using test::TestProgram;

// Drives C, D, E and B on temporary directories, M mapped to a directory
// that does not exist. The program starts on C with its tree in slot A.
class DrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!c.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
    // Files with the archive bit make every directory one the cursor visits.
    for (const char* f : {"ALPHA/A.TXT", "BETA/B.TXT", "GAMMA/G.TXT"}) c.WriteFile(f, "c");
    for (const char* f : {"DOCS/D.TXT", "SUB/S.TXT"}) d.WriteFile(f, "d");
    e.WriteFile("EONLY/E.TXT", "e");
    b.WriteFile("FLOPPY/F.TXT", "b");
  }

  void Start(int floppies = 1, std::string_view startDir = {}) {
    DriveTable table = c.Table(startDir);
    d.AddTo(table);
    e.AddTo(table);
    b.AddTo(table);
    table.SetDrive('M', c.Root() + "-missing", "/");
    table.FloppyCount = floppies;
    t.Start(std::move(table));
    p->frame.StartDrive = p->frame.CurrentDrive = 'C';
    p->tree.Slots[0].DriveLetter = 'C';
    p->tree.ShowScanProgress = false;
    ScanTree(p->m, p->frame, p->tree, p->tree.Slots[0], 'C');
    LayoutTree(p->m, p->frame, p->tree, p->tree.Slots[0].Root);
  }

  // Runs the tree screen on the script, then q.
  void RunTree(std::initializer_list<ScriptItem> script) {
    keys.Add(script);
    keys.Add({"q"});
    RunScreens(*p, p->tree.Slots[0].Root);
    EXPECT_EQ(keys.Remaining(), 0u);
  }

  // Code page 437 bytes, one per column.
  std::string Row(int row) const { return con.RowText(row); }
  bool Shows(const std::string& name) const {
    for (int r = 4; r <= 22; ++r)
      if (Row(r).find(" " + name + " ") != std::string::npos) return true;
    return false;
  }
  // Row 2 without its trailing blanks.
  std::string PathLine() const {
    std::string line = Row(2);
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
  std::string CurrentDir(char drive) {
    std::string path;
    EXPECT_TRUE(fs->GetCurrentDir(drive, path));
    return path;
  }

  TestProgram t;
  TempDrive& c = t.drive;
  TempDrive d{'D'}, e{'E'}, b{'B'};
  HeadlessDisplay& display = t.display;
  Screen& con = t.con;
  ScriptedKeys& keys = t.keys;
  std::unique_ptr<HostFileService>& fs = t.fs;
  std::unique_ptr<Program>& p = t.p;
};

const PcKey kF3 = Ext(key::F3);
const PcKey kDown = Ext(key::Down);

TEST_F(DrivesTest, DiskSpaceCountsBytesIn64Bits) {
  Start();
  struct statvfs vfs;
  ASSERT_EQ(statvfs(c.Root().c_str(), &vfs), 0);
  std::uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  DriveSpace space = DiskSpace(p->m.fs, 'C');
  ASSERT_TRUE(space.Valid());
  // On a disk of more than 2 GiB a 32-bit count would have wrapped.
  EXPECT_EQ(space.TotalBytes, static_cast<std::int64_t>(vfs.f_blocks * unit));
  EXPECT_EQ(space.BytesPerCluster, static_cast<std::int64_t>(unit));
  EXPECT_GT(space.FreeBytes, 0);
  EXPECT_LE(space.FreeBytes, space.TotalBytes);

  EXPECT_TRUE(DiskSpace(p->m.fs, '\0').Valid()) << "no letter is the default drive";
  // A mapped drive whose directory is missing still has a size: only
  // entering it finds it not ready.
  EXPECT_TRUE(DiskSpace(p->m.fs, 'M').Valid());
  for (char number : {'Q', '[', '@', '1', 'c'}) {
    DriveSpace none = DiskSpace(p->m.fs, number);
    EXPECT_EQ(none.FreeBytes, -1) << number;
    EXPECT_EQ(none.BytesPerCluster, -1) << number;
    EXPECT_EQ(none.TotalBytes, -1) << number;
  }
  EXPECT_EQ(fs->IoErrorCode(), DosError::None) << "no failure is left pending";
}

TEST_F(DrivesTest, DriveUsableTakesOnlyDriveLetters) {
  struct Case {
    char letter;
    int floppies;
    bool usable;
  };
  const Case cases[] = {
      {'A', 1, true},  {'B', 1, false}, {'B', 2, true},   {'A', 4, true},
      {'C', 1, true},  {'D', 1, true},  {'M', 1, true},   {'Q', 1, false},
      {'Z', 1, false}, {'1', 1, false}, {'@', 1, false},  {'[', 1, false},
      {';', 1, false}, {27, 1, false},  {'\0', 1, false}, {'c', 1, false},
  };
  for (const Case& k : cases) {
    Start(k.floppies);
    EXPECT_EQ(DriveUsable(p->m.fs, k.letter), k.usable)
        << "letter " << static_cast<int>(k.letter) << " with " << k.floppies << " floppies";
  }
}

TEST_F(DrivesTest, DriveReadyLeavesTheTestedDriveAtItsRoot) {
  c.MakeDir("START");
  Start(1, "START");
  ASSERT_TRUE(fs->ChangeDir("D:\\SUB"));
  ASSERT_TRUE(fs->ChangeDir("C:\\START"));

  EXPECT_TRUE(DriveReady(p->m, 'D'));
  EXPECT_EQ(CurrentDir('D'), "D:\\");
  EXPECT_EQ(fs->DefaultDrive(), 'C');
  EXPECT_EQ(CurrentDir('C'), "C:\\START");

  EXPECT_FALSE(DriveReady(p->m, 'M')) << "the directory is missing";
  EXPECT_FALSE(DriveReady(p->m, 'A')) << "no directory behind the floppy";
  EXPECT_EQ(fs->DefaultDrive(), 'C');
  EXPECT_EQ(CurrentDir('C'), "C:\\START");

  EXPECT_TRUE(DriveReady(p->m, 'C'));
  EXPECT_EQ(CurrentDir('C'), "C:\\START") << "the default drive gets its directory back";
  EXPECT_EQ(fs->IoErrorCode(), DosError::None);
}

TEST_F(DrivesTest, LosingTheDirectoryToChangeBackToEndsTheProgram) {
  c.MakeDir("START");
  Start(1, "START");
  ASSERT_EQ(CurrentDir('\0'), "C:\\START");
  ASSERT_TRUE(std::filesystem::remove(c.HostPath("START")));
  keys.Add({"D"});
  try {
    TreeChangeDrive(p->m, p->frame, p->tree);
    FAIL() << "the program went on";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.code, 0);
  }
  // What was on the screen when it ended: the prompt with the echo and the
  // loading note, in their roles.
  EXPECT_EQ(Row(13).substr(16, 51), "Enter Letter of Drive to Change to (ESC to abort):D");
  EXPECT_EQ(Row(16).substr(30, 21), "Standby While Loading");
  EXPECT_EQ(con.At(31, 16).attr, *RoleAttribute(ColorRole::BoxBlink, true));
  EXPECT_EQ(p->frame.LastDriveLetter, 'D');
}

TEST_F(DrivesTest, ChangingToAnotherDriveFillsTheOtherSlot) {
  Start();
  ASSERT_TRUE(fs->ChangeDir("D:\\SUB"));
  ASSERT_TRUE(fs->ChangeDir("C:\\"));
  RunTree({kF3, "d"});
  EXPECT_EQ(p->frame.CurrentDrive, 'D');
  EXPECT_EQ(p->tree.SlotSelector, 2);
  EXPECT_EQ(p->tree.Slots[1].DriveLetter, 'D');
  EXPECT_EQ(p->tree.View.Root, p->tree.Slots[1].Root);
  EXPECT_EQ(p->tree.View.RowCount, 2);
  // D's own current directory was SUB; the check left it at the root, so
  // the cursor starts there.
  EXPECT_EQ(CurrentDir('D'), "D:\\");
  EXPECT_EQ(p->tree.Cursor.Row, 1);
  EXPECT_EQ(p->tree.Cursor.Column, 1);
  EXPECT_EQ(p->frame.CurrentPath, "D:\\");
  EXPECT_EQ(PathLine(), "  PATH >> D:\\");
  EXPECT_EQ(Row(1).substr(0, 14), "Directory Tree");
  EXPECT_TRUE(Shows("D:(ROOT)"));
  EXPECT_TRUE(Shows("DOCS"));
  EXPECT_TRUE(Shows("SUB"));
  EXPECT_FALSE(Shows("ALPHA"));
  EXPECT_EQ(display.ShownCursorCol(), 2);
  EXPECT_EQ(display.ShownCursorRow(), 4);
  EXPECT_TRUE(display.ShownCursorVisible());
}

TEST_F(DrivesTest, BackToThePreviousDriveReusesItsTreeAndView) {
  Start();
  DirNode* treeOfC = p->tree.Slots[0].Root;
  // While D is shown, C changes behind the program's back; the cached tree
  // of C does not see it until C is asked for by its own letter.
  t.BeforeRead(5, [this] { c.WriteFile("ZETA/Z.TXT", "z"); });
  RunTree({kDown, kDown, kF3, "D", kDown, kF3, "C"});
  EXPECT_EQ(p->frame.CurrentDrive, 'C');
  EXPECT_EQ(p->tree.SlotSelector, 3);
  EXPECT_EQ(p->tree.Slots[0].Root, treeOfC) << "the tree of C was not scanned again";
  EXPECT_EQ(p->tree.View.Root, treeOfC);
  EXPECT_EQ(p->tree.View.RowCount, 3);
  EXPECT_EQ(p->tree.Cursor.Row, 2);
  EXPECT_EQ(p->tree.Cursor.Column, 2);
  EXPECT_EQ(p->frame.CurrentPath, "C:\\BETA\\");
  EXPECT_EQ(PathLine(), "  PATH >> C:\\BETA\\");
  EXPECT_FALSE(Shows("ZETA"));
  EXPECT_TRUE(Shows("GAMMA"));
  EXPECT_EQ(display.ShownCursorCol(), 13);
  EXPECT_EQ(display.ShownCursorRow(), 5);
  // D's tree stays cached in slot B with the cursor on DOCS.
  EXPECT_EQ(p->tree.Slots[1].DriveLetter, 'D');
  EXPECT_EQ(p->tree.Slots[1].Saved.Cursor.Row, 1);
  EXPECT_EQ(p->tree.Slots[1].Saved.Cursor.Column, 2);
}

TEST_F(DrivesTest, TheSameDriveIsScannedAgainWithTheCursorHome) {
  Start();
  t.BeforeRead(2, [this] { c.WriteFile("ZETA/Z.TXT", "z"); });
  RunTree({kDown, kDown, kF3, "C"});
  EXPECT_EQ(p->frame.CurrentDrive, 'C');
  EXPECT_EQ(p->tree.SlotSelector, 1);
  EXPECT_TRUE(Shows("ZETA"));
  EXPECT_EQ(p->tree.View.Root, p->tree.Slots[0].Root);
  EXPECT_EQ(p->tree.View.RowCount, 4);
  EXPECT_EQ(p->tree.Slots[0].RowCount, 4);
  EXPECT_EQ(p->tree.Cursor.Row, 1);
  EXPECT_EQ(p->tree.Cursor.Column, 1);
  EXPECT_EQ(p->frame.CurrentPath, "C:\\");
  EXPECT_EQ(PathLine(), "  PATH >> C:\\");
  EXPECT_EQ(display.ShownCursorCol(), 2);
  EXPECT_EQ(display.ShownCursorRow(), 4);
}

TEST_F(DrivesTest, AThirdDriveTakesTheOldestSlotAndItsDriveIsScannedAgain) {
  Start();
  t.BeforeRead(6, [this] { c.WriteFile("ZETA/Z.TXT", "z"); });
  RunTree({kDown, kDown, kF3, "D", kF3, "E", kF3, "C", kF3, "E"});
  // C was scanned again into the slot D had held; E, cached, came back.
  EXPECT_EQ(p->tree.Slots[1].DriveLetter, 'C');
  EXPECT_EQ(p->tree.Slots[0].DriveLetter, 'E');
  EXPECT_EQ(p->frame.CurrentDrive, 'E');
  EXPECT_EQ(p->tree.SlotSelector, 5);
  EXPECT_TRUE(Shows("EONLY"));
  const auto& onC = t.SeenRows(8);  // before the last F3
  bool zeta = false;
  for (int r = 4; r <= 22; ++r) zeta = zeta || onC[r].find(" ZETA ") != std::string::npos;
  EXPECT_TRUE(zeta) << "C was scanned again";
  // A fresh scan puts the cursor on C's current directory, its root now.
  EXPECT_EQ(p->tree.Slots[1].Saved.Cursor.Row, 1);
  EXPECT_EQ(p->tree.Slots[1].Saved.Cursor.Column, 1);
  EXPECT_EQ(p->tree.Slots[1].RowCount, 4);
  EXPECT_EQ(onC[2].substr(0, 14), "  PATH >> C:\\ ");
}

TEST_F(DrivesTest, RefusedLettersChangeNothing) {
  struct Case {
    const char* what;
    char letter;
    int floppies;
    ErrorCode code;
  };
  const Case cases[] = {
      {"a digit", '5', 1, ErrorCode::InvalidDriveLetter},
      {"punctuation", ';', 1, ErrorCode::InvalidDriveLetter},
      {"the at sign DOS reads as drive 0", '@', 1, ErrorCode::InvalidDriveLetter},
      {"an unmapped letter", 'Q', 1, ErrorCode::InvalidDriveLetter},
      {"B with one floppy, though mapped", 'B', 1, ErrorCode::InvalidDriveLetter},
      {"a mapped directory that is missing", 'M', 1, ErrorCode::DriveNotReady},
      {"a floppy with nothing behind it", 'A', 2, ErrorCode::DriveNotReady},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    p.reset();
    fs.reset();
    t.ForgetSeen();
    Start(k.floppies);
    std::size_t bells = display.Bells().size();
    RunTree({kDown, kF3, std::string_view(&k.letter, 1), "x"});
    ASSERT_EQ(t.Reads(), 5u);
    const auto& before = t.SeenRows(1);   // F3 about to be read
    const auto& waiting = t.SeenRows(3);  // the message waits for any key
    EXPECT_EQ(waiting[13].substr(16, 51),
              std::string("Enter Letter of Drive to Change to (ESC to abort):") + k.letter);
    EXPECT_EQ(waiting[15].substr(14, ErrorText(k.code).size()), ErrorText(k.code));
    EXPECT_EQ(display.Bells().size(), bells + 1);
    EXPECT_EQ(p->frame.LastDriveLetter, k.letter);
    EXPECT_EQ(p->frame.CurrentDrive, 'C');
    EXPECT_EQ(p->tree.SlotSelector, 1);
    EXPECT_EQ(p->tree.Slots[1].Root, nullptr);
    EXPECT_EQ(p->tree.Slots[1].DriveLetter, ' ');
    EXPECT_EQ(p->tree.Cursor.Column, 2);
    EXPECT_EQ(p->frame.CurrentPath, "C:\\ALPHA\\");
    for (int r = 1; r <= Screen::kRows; ++r) EXPECT_EQ(Row(r), before[r]) << "row " << r;
    EXPECT_EQ(display.ShownCursorCol(), 13);
    EXPECT_EQ(display.ShownCursorRow(), 4);
    EXPECT_TRUE(display.ShownCursorVisible());
  }
}

TEST_F(DrivesTest, BWithTwoFloppiesIsTestedAndUsed) {
  Start(2);
  RunTree({kF3, "b"});
  EXPECT_EQ(p->frame.CurrentDrive, 'B');
  EXPECT_TRUE(Shows("FLOPPY"));
}

TEST_F(DrivesTest, EscapeAtThePromptLeavesEverything) {
  Start();
  RunTree({kDown, kF3, Plain(key::Esc)});
  EXPECT_EQ(t.SeenRows(2)[13].substr(16, 50), "Enter Letter of Drive to Change to (ESC to abort):");
  EXPECT_EQ(p->frame.LastDriveLetter, key::Esc);
  EXPECT_EQ(p->frame.CurrentDrive, 'C');
  EXPECT_EQ(p->tree.SlotSelector, 1);
  EXPECT_EQ(p->tree.Cursor.Column, 2);
  EXPECT_TRUE(display.Bells().empty());
  for (int r = 1; r <= Screen::kRows; ++r) EXPECT_EQ(Row(r), t.SeenRows(1)[r]) << "row " << r;
}

// F3 on the directory screen: the same dialogue, then the list of the
// directory the tree cursor is on in the other drive's tree.
TEST_F(DrivesTest, DirectoryScreenChangesDriveAndListsTheNewDirectory) {
  Start();
  LocateCursor(p->m.fs, p->frame, p->tree, true);
  p->tree.View.Root = p->tree.Slots[0].Root;
  p->tree.View.RowCount = p->tree.Slots[0].RowCount;
  keys.Add({kDown, Plain(key::Return)});  // onto ALPHA, into the directory screen
  keys.Add({kF3, "D"});
  // Before the next F3: D's root is shown, and it holds no files.
  t.BeforeRead(4, [this] {
    EXPECT_EQ(Row(1).substr(0, 14), "  PATH >> D:\\ ");
    EXPECT_EQ(Row(5).substr(0, 6), "\xBA   0\xBA");
  });
  keys.Add({kF3, "C"});
  keys.Add({kF3, "Q", "x"});  // refused: the list stays
  keys.Add({Plain(key::Esc), "q"});
  RunScreens(*p, p->tree.Slots[0].Root);
  EXPECT_EQ(keys.Remaining(), 0u);
  // Back on C, slot A's tree came back with the cursor on ALPHA.
  EXPECT_EQ(p->frame.CurrentDrive, 'C');
  EXPECT_EQ(p->tree.SlotSelector, 3);
  EXPECT_EQ(p->frame.CurrentPath, "C:\\ALPHA\\");
  EXPECT_EQ(p->frame.LastDriveLetter, 'Q');
}

}  // namespace
}  // namespace gp
