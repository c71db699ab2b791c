/*
 * Drives the commands that create and remove a directory below the tree cursor, checking the host
 * folder on disk, the in-memory tree, its row count, the screen and the keys consumed. A test lays
 * out host files first, then calls Start, which opens the drives and scans C, so whatever is made
 * afterwards is on disk but unknown to the tree. Commands run either through the tree screen's
 * prompt with scripted keys or directly on a parent node. Refusals are checked by comparing a
 * listing of the whole host folder taken before and after, and by counting the keys left in the
 * script.
 */
#include "tree/make_remove_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/screen_loop.h"
#include "frame/errors.h"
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
#include "ui/primitives.h"

namespace gp {
namespace {

using test::TempDrive;
using test::TestProgram;
namespace fsys = std::filesystem;

std::uint8_t Role(ColorRole role) { return *RoleAttribute(role, true); }

// Drives C and D are folders C and D of one host folder, so that what lies
// beside a drive can be watched as well.
class DirectoryCommandsTest : public ::testing::Test {
 protected:
  // Skipping here keeps the test body from running. OUTSIDE lies beside the folders C and D and is
  // mapped to no drive letter, so a change in it means that a command left its drive.
  void SetUp() override {
    if (!host.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
    host.MakeDir("C");
    host.MakeDir("D/WORK");
    host.WriteFile("OUTSIDE/O.TXT", "outside");
  }

  // Scans and lays out C by hand, because most tests call the commands without going through
  // RunScreens. The program's current drive is set to C even when startDrive is D; the file
  // service then has D as its default, which lets a test work on C's tree from another drive.
  // Directories a test wants in the tree must exist before this call.
  void Start(std::vector<std::string> startDir = {}, char startDrive = 'C') {
    DriveTable table;
    table.SetDrive('C', host.HostPath("C"), "/");
    table.SetDrive('D', host.HostPath("D"), "/");
    table.StartDrive = startDrive;
    table.StartDir = std::move(startDir);
    t.Start(std::move(table));
    p->frame.StartDrive = p->frame.CurrentDrive = 'C';
    p->tree.Slots[0].DriveLetter = 'C';
    p->tree.ShowScanProgress = false;
    TreeSlot& slot = p->tree.Slots[0];
    ScanTree(p->m, p->frame, p->tree, slot, 'C');
    LayoutTree(p->m, p->frame, p->tree, slot.Root);
    // The view gets its root and row count from the slot just laid out. The commands adjust the
    // view's count in place, so it has to start out right.
    p->tree.View.Root = slot.Root;
    p->tree.View.RowCount = slot.RowCount;
    p->tree.ArchiveDirsOnly = false;
  }

  // The path must match exactly, in capitals and with its closing backslash, as in "C:\\P\\". The
  // result is null when the grid of the active slot has no such node, which some tests rely on.
  DirNode* Node(const std::string& path) {
    const TreeGrid& grid = p->tree.ActiveSlot().Grid;
    for (int i = 0; i < grid.Cells(); ++i)
      if (grid.Node(i)->Path == path) return grid.Node(i);
    return nullptr;
  }
  // Sets everything that makes up a cursor position together: row, column, the window's shift for
  // that column, and the screen place derived from them. A FAIL here ends only this helper, not
  // the test that called it.
  void CursorOn(const std::string& path) {
    const TreeGrid& grid = p->tree.ActiveSlot().Grid;
    for (int i = 0; i < grid.Cells(); ++i) {
      if (grid.Node(i)->Path == path) {
        const int r = grid.RowOf(i);
        const int c = grid.ColumnOf(i);
        p->tree.Cursor = {r, c, ShiftFor(c, 0)};
        p->tree.CursorTarget = CursorScreenPos(p->tree.Cursor);
        return;
      }
    }
    FAIL() << "no directory " << path;
  }
  // Gives the names in sibling order. Name leaves out the extension, so two children may read the
  // same, and a test that must tell them apart compares Path. The parent has to be in the grid,
  // since Node's result is used unchecked.
  std::vector<std::string> Children(const std::string& path) {
    std::vector<std::string> names;
    for (DirNode* n = Node(path)->FirstChild; n != nullptr; n = n->NextSibling)
      names.push_back(n->Name);
    return names;
  }
  // The view's row count must be what a fresh layout finds.
  void ExpectRowCount(int rows) {
    // The count kept by the commands is checked first, then the tree is laid out afresh and
    // counted again. A command that changed the nodes but miscounted the rows fails one of the
    // two. The layout also refreshes the grid that Node searches.
    EXPECT_EQ(p->tree.View.RowCount, rows);
    LayoutTree(p->m, p->frame, p->tree, p->tree.View.Root);
    EXPECT_EQ(p->tree.ActiveSlot().RowCount, rows);
  }

  // Every path below the host folder, with the contents of files: what must
  // not change when a command is refused.
  std::vector<std::string> Snapshot() const {
    std::vector<std::string> all;
    // The iterator does not descend into linked directories by default, so a link's target is
    // listed only where it really lies.
    for (auto it = fsys::recursive_directory_iterator(host.Root());
         it != fsys::recursive_directory_iterator(); ++it) {
      std::string rel = fsys::relative(it->path(), host.Root()).string();
      // The link test has to come first, because is_directory follows links and would report a
      // link to a directory as a plain directory. The last branch reads the contents of whatever
      // is left, so the test with named pipes does without a snapshot.
      if (it->is_symlink())
        all.push_back(rel + " -> " + fsys::read_symlink(it->path()).string());
      else if (it->is_directory())
        all.push_back(rel + "/");
      else
        all.push_back(rel + " = " + host.ReadFile(rel));
    }
    // The order in which a directory is iterated is unspecified; sorting lets two snapshots be
    // compared directly.
    std::sort(all.begin(), all.end());
    return all;
  }

  std::string Row(int row) const { return con.RowText(row); }
  // Row 15 inside the message box, from column 15, without trailing blanks.
  std::string Message() const { return Trimmed(Row(15).substr(14, 55)); }
  // For a string of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
  // empty. That is what the checks for a cleared box compare with.
  std::string Trimmed(const std::string& s) const { return s.substr(0, s.find_last_not_of(' ') + 1); }

  // The letter Z serves only to make the host folder; Start never maps it. The references below
  // name members of t, so t must be declared before them. Those to fs and p refer to the pointers
  // themselves and stay good when a test resets them and starts again.
  TempDrive host{'Z'};
  TestProgram t;
  HeadlessDisplay& display = t.display;
  Screen& con = t.con;
  ScriptedKeys& keys = t.keys;
  std::unique_ptr<HostFileService>& fs = t.fs;
  std::unique_ptr<Program>& p = t.p;
};

const std::string kRoot = "C:\\";

// The field is cut at the first blank, then to eight characters, and a dot left at the end is
// dropped: "LETTERS.TXT" is cut to "LETTERS." and becomes "LETTERS", while "READ.ME" fits whole.
// "." and ".." come through as they are, so refusing them is left to the commands.
TEST(DirectoryNameFromField, TakesEightCharactersUpToTheFirstBlank) {
  struct Case {
    const char* field;
    const char* name;
  };
  const Case cases[] = {
      {"NEW DIR        ", "NEW"},     {"ABCDEFGHIJ     ", "ABCDEFGH"},
      {"               ", ""},        {"", ""},
      {"  LEADING      ", ""},        {"READ.ME        ", "READ.ME"},
      {"LETTERS.TXT    ", "LETTERS"}, {"lower          ", "LOWER"},
      {"A.             ", "A"},       {"..             ", ".."},
      {".              ", "."},       {"ABCDEFG.HIJ    ", "ABCDEFG"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(DirectoryNameFromField(k.field), k.name) << '"' << k.field << '"';
}

TEST_F(DirectoryCommandsTest, CAndROnTheTreeScreenCreateAndRemoveBelowTheCursor) {
  host.WriteFile("C/WORK/W.TXT", "w");
  Start();
  p->frame.settings.StartInTree = true;
  // "NEW DIR" ends at its blank and makes NEW, and the ten letters after the second c are cut to
  // ABCDEFGH. The r then takes NEW away again, leaving one child.
  keys.Add({Ext(key::Down), "c", "NEW DIR", Plain(key::Return), "c", "abcdefghij", Plain(key::Return),
            "r", "NEW", Plain(key::Return), "q"});
  RunScreens(*p, p->tree.View.Root);
  EXPECT_EQ(keys.Remaining(), 0u);

  // The prompt and the field as the first name was being typed.
  const std::vector<std::string>& typing = t.SeenRows(9);
  EXPECT_EQ(typing[13].substr(16, 49), "Enter Name of Directory to Create (ESC to abort):");
  EXPECT_EQ(typing[16].substr(33, 15), "NEW DIR        ");
  EXPECT_EQ(con.At(34, 16).attr, Role(ColorRole::Normal)) << "the field is gone with the box";
  EXPECT_TRUE(host.Exists("C/WORK/ABCDEFGH"));
  EXPECT_FALSE(host.Exists("C/WORK/NEW"));
  EXPECT_FALSE(host.Exists("C/WORK/ABCDEFGHIJ"));
  EXPECT_EQ(Children("C:\\WORK\\"), std::vector<std::string>{"ABCDEFGH"});
  EXPECT_EQ(Node("C:\\WORK\\ABCDEFGH\\")->ArchiveCount, 0);
  ExpectRowCount(1);
  // The cursor stayed on the parent; the tree shows the new child after it.
  EXPECT_EQ(p->frame.CurrentPath, "C:\\WORK\\");
  EXPECT_EQ(p->tree.Cursor.Column, 2);
  // Each level takes 11 columns with its name from the third, so level 2 starts at offset 11 + 2 =
  // 13 and level 3 at 22 + 2 = 24.
  EXPECT_EQ(Row(4).substr(13, 4), "WORK");
  EXPECT_EQ(Row(4).substr(24, 8), "ABCDEFGH");
  for (int r = 12; r <= 17; ++r) EXPECT_EQ(Trimmed(Row(r)), "") << "row " << r;
  EXPECT_EQ(display.ShownCursorCol(), 13);
  EXPECT_EQ(display.ShownCursorRow(), 4);
}

TEST_F(DirectoryCommandsTest, RowCountFollowsEachChildInPlace) {
  host.MakeDir("C/P");
  Start();
  DirNode* parent = Node("C:\\P\\");
  ExpectRowCount(1);
  EXPECT_TRUE(CreateDirectory(p->m, p->frame, p->tree, parent, "X              "));
  ExpectRowCount(1);  // a first child shares its parent's row
  EXPECT_TRUE(CreateDirectory(p->m, p->frame, p->tree, parent, "Y              "));
  ExpectRowCount(2);
  EXPECT_TRUE(CreateDirectory(p->m, p->frame, p->tree, parent, "W              "));
  ExpectRowCount(3);
  // Made in the order X, Y, W, the children are expected by name. W therefore also has to become
  // the parent's new first child.
  EXPECT_EQ(Children("C:\\P\\"), (std::vector<std::string>{"W", "X", "Y"}));
  EXPECT_EQ(Node("C:\\P\\W\\")->Path, "C:\\P\\W\\");

  // The three removals take different places in the sibling list: X from the middle, W from the
  // front, where the parent's first child must move on to Y, and Y as the only one left.
  EXPECT_TRUE(RemoveDirectory(p->m, p->frame, p->tree, parent, "X              "));
  ExpectRowCount(2);
  EXPECT_EQ(Children("C:\\P\\"), (std::vector<std::string>{"W", "Y"}));
  EXPECT_TRUE(RemoveDirectory(p->m, p->frame, p->tree, parent, "W              "));
  ExpectRowCount(1);
  EXPECT_TRUE(RemoveDirectory(p->m, p->frame, p->tree, parent, "Y              "));
  ExpectRowCount(1);  // the only child took no row of its own
  EXPECT_EQ(parent->FirstChild, nullptr);
  EXPECT_FALSE(host.Exists("C/P/X") || host.Exists("C/P/Y") || host.Exists("C/P/W"));
  EXPECT_TRUE(display.Bells().empty());
}

// Past the DOS program's 200 rows and 7 levels the tree takes any child.
TEST_F(DirectoryCommandsTest, PastTwoHundredRowsAndSevenLevelsAnyChildFits) {
  for (int i = 1; i <= 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "C/D%03d", i);
    host.MakeDir(name);
  }
  host.MakeDir("C/L1/L2/L3/L4/L5/L6");
  Start();
  // The 200 directories D001 to D200 take a row each, and the chain L1 to L6 shares one, which
  // makes 201.
  ASSERT_EQ(p->tree.View.RowCount, 201);

  EXPECT_TRUE(CreateDirectory(p->m, p->frame, p->tree, Node(kRoot), "NEXT           "));
  EXPECT_TRUE(host.Exists("C/NEXT"));
  ExpectRowCount(202);
  // D007 has no children yet, so FIRST goes on its row and the count stays at 202, whereas NEXT,
  // one more child of the root, added a row.
  EXPECT_TRUE(CreateDirectory(p->m, p->frame, p->tree, Node("C:\\D007\\"), "FIRST          "));
  EXPECT_TRUE(host.Exists("C/D007/FIRST"));
  ExpectRowCount(202);

  CursorOn("C:\\L1\\L2\\L3\\L4\\L5\\L6\\");
  // The root is level 1, so L6 is on level 7, the last that the unshifted window shows; L7 must
  // then appear in column 8 of the same row.
  ASSERT_EQ(p->tree.Cursor.Column, 7);
  keys.Add({"L7", Plain(key::Return)});
  TreeCreateDirectory(p->m, p->frame, p->tree);
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_TRUE(host.Exists("C/L1/L2/L3/L4/L5/L6/L7"));
  EXPECT_EQ(Children("C:\\L1\\L2\\L3\\L4\\L5\\L6\\"), std::vector<std::string>{"L7"});
  ExpectRowCount(202);
  const DirNode* l7 = Node("C:\\L1\\L2\\L3\\L4\\L5\\L6\\L7\\");
  ASSERT_NE(l7, nullptr);
  EXPECT_EQ(p->tree.ActiveSlot().Grid.At(p->tree.Cursor.Row, 8), l7);
  EXPECT_TRUE(display.Bells().empty());
}

TEST_F(DirectoryCommandsTest, EscapeInTheFieldDoesNothing) {
  host.MakeDir("C/P");
  Start();
  CursorOn("C:\\P\\");
  std::vector<std::string> before = Snapshot();
  keys.Add({"NEW", Plain(key::Esc)});
  TreeCreateDirectory(p->m, p->frame, p->tree);
  keys.Add({"P", Plain(key::Esc)});
  TreeRemoveDirectory(p->m, p->frame, p->tree);
  EXPECT_EQ(Snapshot(), before);
  // A refused command rings the bell with its message, so no bell means that neither command got
  // as far as trying a name.
  EXPECT_TRUE(display.Bells().empty());
}

TEST_F(DirectoryCommandsTest, ExistingNamesCannotBeCreatedLongPathsCan) {
  host.WriteFile("C/P/TAKEN/T.TXT", "t");
  host.WriteFile("C/P/FILE", "f");
  host.MakeDir("C/AAAAAAAA.AAA/BBBBBBBB.BBB/CCCCCCCC.CCC/DDDDDDDD.DDD/EEEEEEEE.EEE");
  Start();
  // Made behind the program's back after the scan.
  host.MakeDir("C/P/LATER");
  std::vector<std::string> before = Snapshot();
  // The four names clash in different ways: with a directory the tree knows, with a file, with a
  // directory only the disk has, and with a known one typed in small letters. LATER must stay out
  // of the tree afterwards.
  for (const char* name : {"TAKEN", "FILE", "LATER", "taken"}) {
    keys.Add({"x"});
    EXPECT_FALSE(CreateDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), name)) << name;
    EXPECT_EQ(Message(), "               Cannot create directory") << name;
  }
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Children("C:\\P\\"), (std::vector<std::string>{"TAKEN"}));

  // Below a path of 77 characters a child's path is longer than 80: made
  // and kept whole, never cut to name another place.
  DirNode* e = Node("C:\\AAAAAAAA.AAA\\BBBBBBBB.BBB\\CCCCCCCC.CCC\\DDDDDDDD.DDD\\EEEEEEEE.EEE\\");
  ASSERT_NE(e, nullptr);
  // The parent's path is 3 + 5 * 13 = 68 characters. The twelve letters are cut to eight, and with
  // the backslash that gives 68 + 9 = 77; the next child reaches 86.
  EXPECT_TRUE(CreateDirectory(p->m, p->frame, p->tree, e, "GGGGGGGGGGGG"));
  ASSERT_EQ(e->FirstChild->Path.size(), 77u);
  EXPECT_TRUE(CreateDirectory(p->m, p->frame, p->tree, e->FirstChild, "HHHHHHHH"));
  ASSERT_NE(e->FirstChild->FirstChild, nullptr);
  EXPECT_EQ(e->FirstChild->FirstChild->Path, e->FirstChild->Path + "HHHHHHHH\\");
  EXPECT_TRUE(host.Exists(
      "C/AAAAAAAA.AAA/BBBBBBBB.BBB/CCCCCCCC.CCC/DDDDDDDD.DDD/EEEEEEEE.EEE/GGGGGGGG/HHHHHHHH"));
}

TEST_F(DirectoryCommandsTest, RemovingNeedsTheCursorOneLevelUp) {
  host.WriteFile("C/P/KID/K.TXT", "k");
  Start();
  std::vector<std::string> before = Snapshot();
  keys.Add({"x"});
  // The parent passed is KID itself, as if the cursor stood on the directory to be removed, and
  // KID has no child of that name.
  EXPECT_FALSE(RemoveDirectory(p->m, p->frame, p->tree, Node("C:\\P\\KID\\"), "KID"));
  EXPECT_EQ(Row(15).substr(14, 52), " Not found - Make sure you are exactly one level up!");
  EXPECT_EQ(con.At(15, 15).attr, Role(ColorRole::BoxEmphasis));
  // The first part, " Not found - ", is 13 characters long from column 15, so column 28 is where
  // the blinking advice begins.
  EXPECT_EQ(con.At(28, 15).attr, Role(ColorRole::BoxBlink));
  EXPECT_EQ(Row(16).substr(29, 27), "- Press any key to continue");
  EXPECT_EQ(con.At(30, 16).attr, Role(ColorRole::BoxEmphasis));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(display.Bells().size(), 1u);
  EXPECT_TRUE(con.CursorVisible());
}

TEST_F(DirectoryCommandsTest, ADirectoryWithASubdirectoryIsKeptWithItsFiles) {
  host.WriteFile("C/P/KID/K.TXT", "k");
  host.MakeDir("C/P/KID/GRAND");
  host.WriteFile("C/P/LATE/L.TXT", "l");
  Start();
  // LATE's subdirectory appears after the scan: the tree does not know it.
  host.MakeDir("C/P/LATE/SUB");
  std::vector<std::string> before = Snapshot();
  // KID's subdirectory is in the tree, LATE's only on disk. Both must be refused before any file
  // is erased, so the check cannot rest on the tree's nodes alone.
  for (const char* name : {"KID", "LATE"}) {
    keys.Add({"x"});
    EXPECT_FALSE(RemoveDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), name)) << name;
    EXPECT_EQ(Message(), "  This subdirectory contains another subdirectory") << name;
  }
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(keys.Remaining(), 0u) << "no question was asked";
}

// ABCDEFGH and ABCDEFGH.1 share their Name; the node that goes is the one of
// the directory the disk lost.
TEST_F(DirectoryCommandsTest, TheRemovedNodeIsTheOneOfItsFullName) {
  host.MakeDir("C/P/ABCDEFGH");
  host.WriteFile("C/P/ABCDEFGH.1/KEEP.TXT", "k");
  host.MakeDir("C/P/ABCDEFGH.1/INNER");
  Start();
  ASSERT_EQ(Children("C:\\P\\"), (std::vector<std::string>{"ABCDEFGH", "ABCDEFGH"}));
  ASSERT_EQ(Node("C:\\P\\")->FirstChild->Path, "C:\\P\\ABCDEFGH.1\\") << "the later found goes first";
  ExpectRowCount(2);
  DirNode* parent = Node("C:\\P\\");
  EXPECT_TRUE(RemoveDirectory(p->m, p->frame, p->tree, parent, "ABCDEFGH       "));
  EXPECT_FALSE(host.Exists("C/P/ABCDEFGH"));
  EXPECT_EQ(host.ReadFile("C/P/ABCDEFGH.1/KEEP.TXT"), "k");
  const DirNode* kept = parent->FirstChild;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->NextSibling, nullptr);
  EXPECT_EQ(kept->Path, "C:\\P\\ABCDEFGH.1\\");
  // The directory that stays must also keep its own subtree, which would be lost if the node were
  // picked by Name.
  ASSERT_NE(kept->FirstChild, nullptr);
  EXPECT_EQ(kept->FirstChild->Path, "C:\\P\\ABCDEFGH.1\\INNER\\");
  ExpectRowCount(1);
}

TEST_F(DirectoryCommandsTest, FilesAreErasedOnlyAfterYes) {
  host.WriteFile("C/P/KID/PLAIN.TXT", "p");
  host.WriteFile("C/P/KID/LOCKED.TXT", "r");
  host.WriteFile("C/P/KID/HIDDEN.SYS", "h");
  host.WriteFile("C/P/KID/.dotfile", "d");
  host.MakeDir("C/P/ZED");
  Start();
  ASSERT_TRUE(fs->SetAttributes("C:\\P\\KID\\LOCKED.TXT", attr::ReadOnly));
  ASSERT_TRUE(fs->SetAttributes("C:\\P\\KID\\HIDDEN.SYS", attr::Hidden | attr::System));
  CursorOn("C:\\P\\");
  std::vector<std::string> before = Snapshot();

  // Down and x are no answer to the question, which goes on waiting until n. The last read is that
  // of n, so the rows kept for it show the question still standing after both wrong keys.
  keys.Add({"KID", Plain(key::Return), Ext(key::Down), "x", "n"});
  TreeRemoveDirectory(p->m, p->frame, p->tree);
  const std::vector<std::string>& asking = t.SeenRows(t.Reads() - 1);
  EXPECT_EQ(Trimmed(asking[24]), " Directory C:\\P\\KID contains File(s).");
  EXPECT_EQ(Trimmed(asking[25]), " Do you want to erase? [Y/N]");
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Row(24).substr(0, 8), " Cursor:") << "the legend is back";
  EXPECT_EQ(Children("C:\\P\\"), (std::vector<std::string>{"KID", "ZED"}));

  // With yes the read-only, hidden and system files and the dotfile go as well; any one of them
  // left would keep the directory from being removed.
  keys.Add({"KID", Plain(key::Return), "Y"});
  TreeRemoveDirectory(p->m, p->frame, p->tree);
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_FALSE(host.Exists("C/P/KID"));
  EXPECT_EQ(Children("C:\\P\\"), std::vector<std::string>{"ZED"});
  ExpectRowCount(1);
  EXPECT_EQ(Row(25).substr(0, 8), " RETURN ");
  EXPECT_TRUE(display.Bells().empty());
}

TEST_F(DirectoryCommandsTest, AnEmptyDirectoryGoesWithoutAQuestion) {
  host.MakeDir("C/P/EMPTY");
  Start();
  EXPECT_TRUE(RemoveDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), "empty          "));
  EXPECT_FALSE(host.Exists("C/P/EMPTY"));
  EXPECT_EQ(Node("C:\\P\\")->FirstChild, nullptr);
  EXPECT_EQ(t.Reads(), 0u);
}

TEST_F(DirectoryCommandsTest, ADirectoryThatStillCannotGoIsKept) {
  host.WriteFile("C/P/KID/K.TXT", "k");
  ASSERT_EQ(mkfifo(host.HostPath("C/P/KID/PIPE").c_str(), 0600), 0);
  // An entry the drive does not list, leading out of it.
  ASSERT_EQ(symlink(host.HostPath("OUTSIDE").c_str(), host.HostPath("C/P/KID/OUT").c_str()), 0);
  host.MakeDir("C/P/ONLYPIPE");
  ASSERT_EQ(mkfifo(host.HostPath("C/P/ONLYPIPE/PIPE").c_str(), 0600), 0);
  Start();

  // Y answers the question about K.TXT and x dismisses the message. The pipe and the link are not
  // listed by the drive, so they are not erased, and the directory, still not empty, cannot be
  // removed.
  keys.Add({"Y", "x"});
  EXPECT_FALSE(RemoveDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), "KID"));
  EXPECT_EQ(Message(), "               Cannot remove directory");
  EXPECT_EQ(display.Bells().size(), 1u);
  EXPECT_FALSE(host.Exists("C/P/KID/K.TXT")) << "the listed file was erased";
  EXPECT_TRUE(host.Exists("C/P/KID/PIPE"));
  EXPECT_EQ(host.ReadFile("OUTSIDE/O.TXT"), "outside");
  EXPECT_NE(Node("C:\\P\\KID\\"), nullptr);
  EXPECT_EQ(Row(24).substr(0, 8), " Cursor:");

  // Nothing listed to erase: no question, the message at once.
  keys.Add({"x"});
  EXPECT_FALSE(RemoveDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), "ONLYPIPE"));
  EXPECT_EQ(Message(), "               Cannot remove directory");
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(Children("C:\\P\\"), (std::vector<std::string>{"KID", "ONLYPIPE"}));
  ExpectRowCount(2);
}

TEST_F(DirectoryCommandsTest, TheCurrentDirectoryKeepsItsFiles) {
  host.WriteFile("C/P/KID/K.TXT", "k");
  Start({"P", "KID"});
  std::vector<std::string> before = Snapshot();
  keys.Add({"y", "x"});
  EXPECT_FALSE(RemoveDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), "KID"));
  EXPECT_EQ(Message(), "               Cannot remove directory");
  // The y was taken as the key that dismisses the message, which leaves x. Had the question come
  // first, both keys would be gone, and K.TXT with them.
  EXPECT_EQ(keys.Remaining(), 1u) << "no question was asked";
  EXPECT_EQ(Snapshot(), before);
  std::string current;
  ASSERT_TRUE(fs->GetCurrentDir('\0', current));
  EXPECT_EQ(current, "C:\\P\\KID");
}

TEST_F(DirectoryCommandsTest, ALinkToAnotherDirectoryDoesNotGiveUpItsFiles) {
  host.WriteFile("C/OTHER/KEEP.TXT", "keep");
  host.MakeDir("C/P");
  ASSERT_EQ(symlink(host.HostPath("C/OTHER").c_str(), host.HostPath("C/P/LINK").c_str()), 0);
  Start();
  ASSERT_NE(Node("C:\\P\\LINK\\"), nullptr) << "a link inside the drive is a directory";
  std::vector<std::string> before = Snapshot();
  keys.Add({"y", "x"});
  // The files seen through LINK are those of OTHER. Erasing them before finding that a link cannot
  // be removed as a directory would lose KEEP.TXT.
  EXPECT_FALSE(RemoveDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), "LINK"));
  EXPECT_EQ(Message(), "               Cannot remove directory");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(DirectoryCommandsTest, AHiddenDirectoryOfTheRootGoesThoughTheTreeNeverShowedIt) {
  host.MakeDir("C/SECRET");
  host.MakeDir("C/SHOWN");
  {
    DriveTable table;
    table.SetDrive('C', host.HostPath("C"), "/");
    // The attribute must be on disk before Start scans the drive, and the fixture's own service is
    // made only by Start, so a separate one on the same folder sets it.
    HostFileService setup(table);
    ASSERT_TRUE(setup.SetAttributes("C:\\SECRET", attr::Hidden));
  }
  Start();
  ASSERT_EQ(Children(kRoot), std::vector<std::string>{"SHOWN"});
  EXPECT_TRUE(RemoveDirectory(p->m, p->frame, p->tree, Node(kRoot), "SECRET"));
  EXPECT_FALSE(host.Exists("C/SECRET"));
  EXPECT_EQ(Children(kRoot), std::vector<std::string>{"SHOWN"});
  // No node went with SECRET, so the row count must not drop either.
  ExpectRowCount(1);
}

TEST_F(DirectoryCommandsTest, DirectoriesGoneBehindTheProgramsBack) {
  host.WriteFile("C/P/KID/K.TXT", "k");
  host.WriteFile("C/P/KID/GRAND/G.TXT", "g");
  host.MakeDir("C/P/SIB");
  Start();
  ExpectRowCount(2);
  fsys::remove_all(host.HostPath("C/P/SIB"));
  keys.Add({"x"});
  EXPECT_FALSE(RemoveDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), "SIB"));
  EXPECT_EQ(Message().substr(0, 13), " Not found - ");
  EXPECT_NE(Node("C:\\P\\SIB\\"), nullptr) << "the tree keeps what the program did not change";

  // KID lost its subdirectory and files outside the program: it goes, and
  // the node goes with the stale one below it.
  fsys::remove_all(host.HostPath("C/P/KID/GRAND"));
  fsys::remove(host.HostPath("C/P/KID/K.TXT"));
  CursorOn("C:\\P\\");
  keys.Add({"KID", Plain(key::Return)});
  TreeRemoveDirectory(p->m, p->frame, p->tree);
  EXPECT_FALSE(host.Exists("C/P/KID"));
  EXPECT_EQ(Children("C:\\P\\"), std::vector<std::string>{"SIB"});
  // KID and the stale GRAND shared one row and SIB has the other, so removing KID takes off
  // exactly one, whatever hung below it.
  EXPECT_EQ(p->tree.View.RowCount, 1);
  ExpectRowCount(1);
}

TEST_F(DirectoryCommandsTest, TheDefaultDriveAndItsDirectoryAreLeftAsFound) {
  host.WriteFile("C/P/KID/K.TXT", "k");
  host.MakeDir("C/P/TWO");
  host.MakeDir("C/P/NEW");
  Start({"WORK"}, 'D');
  ASSERT_EQ(fs->DefaultDrive(), 'D');
  // One y is enough: only KID holds a file. TWO is empty and goes without a question.
  keys.Add({"y"});
  EXPECT_TRUE(RemoveDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), "KID"));
  EXPECT_TRUE(RemoveDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), "TWO"));
  EXPECT_TRUE(CreateDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), "THREE"));
  keys.Add({"x"});
  EXPECT_FALSE(RemoveDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), "NONE"));
  EXPECT_EQ(fs->DefaultDrive(), 'D');
  std::string current;
  ASSERT_TRUE(fs->GetCurrentDir('\0', current));
  EXPECT_EQ(current, "D:\\WORK");
  EXPECT_FALSE(host.Exists("C/P/KID"));
  EXPECT_FALSE(host.Exists("C/P/TWO"));

  // On its own drive the current directory stays, too.
  p.reset();
  fs.reset();
  Start({"P", "NEW"});
  // Made after the scan, GONE has no node in the tree and yet can be removed by name.
  host.MakeDir("C/P/GONE");
  EXPECT_TRUE(RemoveDirectory(p->m, p->frame, p->tree, Node("C:\\P\\"), "GONE"));
  ASSERT_TRUE(fs->GetCurrentDir('\0', current));
  EXPECT_EQ(current, "C:\\P\\NEW");
}

// No typed name reaches past the parent: every one of these is refused and
// nothing changes anywhere under the host folder, inside the drive or
// beside it.
TEST_F(DirectoryCommandsTest, NoTypedNameReachesOutsideTheParent) {
  host.WriteFile("C/KEEP.TXT", "root file");
  host.WriteFile("C/OUT/KEEP.TXT", "sibling file");
  host.WriteFile("C/P/P.TXT", "parent file");
  host.WriteFile("C/P/KID/K.TXT", "child file");
  host.MakeDir("C/P/KID2");
  Start();
  const std::string names[] = {
      "",           "               ",
      ".",          "..",
      "...",        "..\\OUT",
      "../OUT",     "\\OUT",
      "/OUT",       "\\",
      "/",          "*",
      "?",          "K?D",
      "KI?",        "K*",
      "*.*",        "C:",
      "C:\\OUT",    "C:KID",
      "D:",         "\x01KID",
      "KID\x01",    "\tKID",
      "K\x7F",      "..\\..\\",
      "KID\\..",    "KID/../..",
      ".KID",       "KID.TOOLONG",
      "KID\\K.TXT", "KID/K.TXT",
      "\\\\",       "KID:",
      "K\"D",       "K<D>",
      "K|D",        "K+D",
      "K,D",        "K;D",
      "K=D",        "K[D]",
  };
  std::vector<std::string> before = Snapshot();
  // P holds KID, the target that many of the names are built around; the root is tried as well
  // because nothing lies above it on the drive.
  for (const char* where : {"C:\\P\\", "C:\\"}) {
    for (const std::string& name : names) {
      SCOPED_TRACE("\"" + name + "\" in " + where);
      // The box is cleared before each command so that Message reads what this command wrote and
      // not the text left by the one before.
      ClearMessageBox(PenOf(p->m, p->frame));
      keys.Add({"x"});
      EXPECT_FALSE(CreateDirectory(p->m, p->frame, p->tree, Node(where), name));
      EXPECT_EQ(Message(), "               Cannot create directory");
      ClearMessageBox(PenOf(p->m, p->frame));
      // The spare y keys would say yes to an erase question if one came up, so a name wrongly
      // accepted would show as lost files in the snapshot. In a proper refusal only the first is
      // read, and the rest are drained before the next name.
      keys.Add({"y", "y", "x"});
      std::size_t left = keys.Remaining();
      EXPECT_FALSE(RemoveDirectory(p->m, p->frame, p->tree, Node(where), name));
      EXPECT_EQ(Message().substr(0, 13), " Not found - ");
      EXPECT_EQ(keys.Remaining(), left - 1) << "only the message's key was read";
      while (keys.Remaining() > 0) keys.ReadKey();
      EXPECT_EQ(Snapshot(), before);
    }
  }
  // The same names typed into the field of the tree screen.
  CursorOn("C:\\P\\");
  for (const char* typed : {"..", "..\\OUT", "../OUT", "*", "K?D", "\\"}) {
    SCOPED_TRACE(typed);
    keys.Add({typed, Plain(key::Return), "x"});
    TreeCreateDirectory(p->m, p->frame, p->tree);
    keys.Add({typed, Plain(key::Return), "y", "x"});
    TreeRemoveDirectory(p->m, p->frame, p->tree);
    while (keys.Remaining() > 0) keys.ReadKey();
    EXPECT_EQ(Snapshot(), before);
  }
  EXPECT_EQ(Children("C:\\P\\"), (std::vector<std::string>{"KID", "KID2"}));
  EXPECT_EQ(Children(kRoot), (std::vector<std::string>{"OUT", "P"}));
}

}  // namespace
}  // namespace gp
