#include "tree/tree_scan.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "frame/program_exit.h"
#include "support/ordinary_user.h"
#include "support/test_program.h"
#include "term/scripted_keys.h"
#include "tree/tree_layout.h"

namespace gp {
namespace {

using test::TestProgram;

std::vector<std::string> ChildNames(const DirNode* node) {
  std::vector<std::string> names;
  for (const DirNode* c = node->FirstChild; c != nullptr; c = c->NextSibling) {
    names.push_back(c->Name);
  }
  return names;
}

const DirNode* Child(const DirNode* node, std::string_view name) {
  for (const DirNode* c = node->FirstChild; c != nullptr; c = c->NextSibling) {
    if (c->Name == name) return c;
  }
  return nullptr;
}

// Scans drive C into slot A, as the start-up does, without progress output.
DirNode* Scan(TestProgram& t, bool progress = false) {
  Program& p = t.P();
  p.tree.ShowScanProgress = progress;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  return p.tree.Slots[0].Root;
}

TEST(ScanTree, DriveWithoutSubdirectoriesIsOneRoot) {
  TestProgram t;
  t.drive.WriteFile("README.TXT", "x");
  t.Start();
  DirNode* root = Scan(t);
  EXPECT_EQ(root->Name, "C:(ROOT)");
  EXPECT_EQ(root->Path, "C:\\");
  EXPECT_EQ(root->FirstChild, nullptr);
  EXPECT_EQ(root->NextSibling, nullptr);
  EXPECT_EQ(root->ArchiveCount, 1);
  LayoutTree(t.P().m, t.P().frame, t.P().tree, root);
  EXPECT_EQ(t.P().tree.ActiveSlot().RowCount, 1);
}

TEST(ScanTree, ChildrenAreSortedWhateverOrderTheyAreFoundIn) {
  TestProgram t;
  // Host order is byte order of host names: ZED, alpha, mid.
  t.drive.MakeDir("ZED");
  t.drive.MakeDir("alpha");
  t.drive.MakeDir("mid/deep");
  t.drive.MakeDir("mid/Able");
  t.Start();
  DirNode* root = Scan(t);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"ALPHA", "MID", "ZED"}));
  const DirNode* mid = Child(root, "MID");
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(mid->Path, "C:\\MID\\");
  EXPECT_EQ(ChildNames(mid), (std::vector<std::string>{"ABLE", "DEEP"}));
  EXPECT_EQ(Child(mid, "DEEP")->Path, "C:\\MID\\DEEP\\");
}

TEST(ScanTree, NamesAreCutToEightAndTheLaterOfTwoEqualNamesGoesFirst) {
  TestProgram t;
  t.drive.MakeDir("ABCDEFGH.1");
  t.drive.MakeDir("ABCDEFGH.2");
  t.drive.WriteFile("ABCDEFGH.2/F.TXT", "x");
  t.Start();
  DirNode* root = Scan(t);
  ASSERT_EQ(ChildNames(root), (std::vector<std::string>{"ABCDEFGH", "ABCDEFGH"}));
  EXPECT_EQ(root->FirstChild->Path, "C:\\ABCDEFGH.2\\");
  EXPECT_EQ(root->FirstChild->NextSibling->Path, "C:\\ABCDEFGH.1\\");
  EXPECT_GE(root->FirstChild->ArchiveCount, 1);
}

// The root is searched without hidden and system entries, every other
// directory with them; entries count by their own archive bit.
TEST(ScanTree, RootUsesTheNarrowerMask) {
  TestProgram t;
  for (const char* dir : {"", "SUB/"}) {
    std::string d(dir);
    t.drive.WriteFile(d + "PLAIN.TXT", "x");   // no stored attributes: changed
    t.drive.WriteFile(d + "HIDDEN.TXT", "x");  // hidden + archive
    t.drive.WriteFile(d + "SYSTEM.TXT", "x");  // system + archive
    t.drive.WriteFile(d + "SAVED.TXT", "x");   // backed up
    t.drive.WriteFile(d + "RO.TXT", "x");      // read-only + archive
    t.drive.MakeDir(d + "HIDDIR");
    t.SetDosAttributes(d + "HIDDEN.TXT", 0x22);
    t.SetDosAttributes(d + "SYSTEM.TXT", 0x24);
    t.SetDosAttributes(d + "SAVED.TXT", 0x00);
    t.SetDosAttributes(d + "RO.TXT", 0x21);
    t.SetDosAttributes(d + "HIDDIR", 0x12);
  }
  t.Start();
  DirNode* root = Scan(t);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"SUB"}));
  EXPECT_EQ(root->ArchiveCount, 2);  // PLAIN and RO
  const DirNode* sub = Child(root, "SUB");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(ChildNames(sub), (std::vector<std::string>{"HIDDIR"}));
  EXPECT_EQ(sub->ArchiveCount, 4);  // PLAIN, HIDDEN, SYSTEM, RO
}

TEST(ScanTree, ADirectoryEntryWithTheArchiveBitCountsInItsParent) {
  TestProgram t;
  t.drive.MakeDir("MARKED");
  t.drive.MakeDir("PLAIN");
  t.SetDosAttributes("MARKED", 0x30);
  t.Start();
  DirNode* root = Scan(t);
  EXPECT_EQ(root->ArchiveCount, 1);
  EXPECT_EQ(Child(root, "PLAIN")->ArchiveCount, 0);
}

TEST(ScanTree, ProgressListsEveryDirectoryInTheWindow) {
  TestProgram t;
  t.drive.MakeDir("DOS");
  t.drive.MakeDir("SRC/LIB");
  t.Start();
  Scan(t, true);
  EXPECT_EQ(t.Row(25), std::string(31, ' ') + "Standby While Loading" + std::string(28, ' '));
  EXPECT_EQ(t.Attr(32, 25), 0x70);
  EXPECT_EQ(t.Attr(45, 25) & 0x7F, 0x74);  // " Loading", blinking
  EXPECT_EQ(t.Text(4, 11, 5), "C:\\DOS  ");
  EXPECT_EQ(t.Text(4, 11, 6), "C:\\SRC  ");
  EXPECT_EQ(t.Text(4, 16, 7), "C:\\SRC\\LIB   ");
  EXPECT_EQ(t.Attr(4, 5), 0x1E);
  EXPECT_EQ(t.Text(1, 3, 5), "   ");
  EXPECT_FALSE(t.P().tree.ShowScanProgress);  // only the first scan shows it
}

// The count of a long scan, on row 4 under the banner: none for a scan
// shorter than half a second, the running count for a longer one, which
// the last directory read leaves at the totals.
TEST(ScanTree, ALongScanShowsWhatItHasRead) {
  for (const int stepMs : {1, 1000}) {
    SCOPED_TRACE(stepMs);
    TestProgram t;
    for (int i = 0; i < 30; ++i) {
      char dir[8];
      std::snprintf(dir, sizeof dir, "D%02d", i);
      t.drive.WriteFile(std::string(dir) + "/A.TXT", "a");
      t.drive.WriteFile(std::string(dir) + "/B.TXT", "b");
    }
    t.Start();
    auto now = std::chrono::steady_clock::now();
    t.con.SetShowClock([&now, stepMs] { return now += std::chrono::milliseconds(stepMs); });
    Scan(t, true);
    const std::string row = t.Row(4);
    if (stepMs == 1) {
      EXPECT_EQ(row.find("read"), std::string::npos) << row;
    } else {
      EXPECT_EQ(t.Text(4, 35, 4), "31 directories and 60 files read") << row;
      EXPECT_EQ(t.Text(36, 80, 4), std::string(45, ' '));
    }
  }
}

TEST(ScanTree, LaterScansWriteNothing) {
  TestProgram t;
  t.drive.MakeDir("DOS");
  t.Start();
  Scan(t, false);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.Row(row), std::string(80, ' ')) << row;
}

// A drive laid out as: root with `top` children T000..., the last of which,
// ZZZ, holds `inner` children. Rows = 1 + (top - 1) + (inner - 1).
void MakeWideDrive(TestProgram& t, int top, int inner) {
  char name[16];
  for (int i = 0; i < top - 1; ++i) {
    std::snprintf(name, sizeof name, "T%03d", i);
    t.drive.MakeDir(name);
  }
  for (int i = 0; i < inner; ++i) {
    std::snprintf(name, sizeof name, "ZZZ/I%03d", i);
    t.drive.MakeDir(name);
  }
}

// Past the DOS program's 200 rows and 199 waiting directories: a level of
// 250 siblings and one that holds 260 are all read, in name order.
TEST(ScanTree, ManySiblingsAreAllRead) {
  TestProgram t;
  MakeWideDrive(t, 250, 260);
  t.drive.WriteFile("ZZZ/I259/CHANGED.TXT", "x");
  t.drive.WriteFile("T000/CHANGED.TXT", "x");
  t.Start();
  DirNode* root = Scan(t);
  LayoutTree(t.P().m, t.P().frame, t.P().tree, root);
  EXPECT_EQ(t.P().tree.ActiveSlot().RowCount, 1 + 249 + 259);
  const std::vector<std::string> top = ChildNames(root);
  ASSERT_EQ(top.size(), 250u);
  EXPECT_TRUE(std::is_sorted(top.begin(), top.end()));
  const DirNode* zzz = Child(root, "ZZZ");
  ASSERT_NE(zzz, nullptr);
  EXPECT_EQ(ChildNames(zzz).size(), 260u);
  const DirNode* last = Child(zzz, "I259");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Path, "C:\\ZZZ\\I259\\");
  EXPECT_EQ(last->ArchiveCount, 1);
  EXPECT_EQ(Child(root, "T000")->ArchiveCount, 1);
}

TEST(ScanTree, AnUnreadableRootIsAnUnrecoverableError) {
  TestProgram t;
  t.Start();
  std::filesystem::remove_all(t.drive.Root());
  try {
    Scan(t);
    FAIL() << "the scan went on without its root";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.code, 0);
  }
}

// A directory the user may not read (mode 000) can hold changed files the
// scan never sees: it is marked and counts as changed, without a count the
// copy engine would later lower. An empty directory lists "." and is no such
// thing.
TEST(ScanTree, ADirectoryThatMayNotBeReadIsMarkedUnread) {
  TestProgram t;
  t.drive.WriteFile("LOCKED/NEW.TXT", "x");
  t.drive.MakeDir("LOCKED/INNER");
  t.drive.MakeDir("EMPTY");
  t.drive.WriteFile("OPEN/NEW.TXT", "x");
  ASSERT_EQ(chmod(t.drive.HostPath("LOCKED").c_str(), 0), 0);
  std::optional<std::string> report =
      test::AsOrdinaryUser(t.drive.Root(), t.drive.HostPath("LOCKED"), [&] {
        test::Findings f;
        t.Start();
        DirNode* root = Scan(t);
        f.Check(ChildNames(root) == std::vector<std::string>{"EMPTY", "LOCKED", "OPEN"},
                "the tree holds EMPTY, LOCKED and OPEN");
        const DirNode* locked = Child(root, "LOCKED");
        const DirNode* empty = Child(root, "EMPTY");
        const DirNode* open = Child(root, "OPEN");
        if (locked == nullptr || empty == nullptr || open == nullptr) return f.Text();
        f.Check(locked->Unread && HoldsChanges(*locked), "LOCKED is unread and holds changes");
        f.Check(locked->ArchiveCount == 0, "LOCKED counts nothing it has not seen");
        f.Check(locked->FirstChild == nullptr, "LOCKED has no children it has not seen");
        f.Check(locked->Path == "C:\\LOCKED\\", "LOCKED has its full path");
        f.Check(!empty->Unread && !HoldsChanges(*empty), "EMPTY is read and unchanged");
        f.Check(!open->Unread && open->ArchiveCount == 1, "OPEN is read and counts its file");
        f.Check(!root->Unread, "the root is read");
        return f.Text();
      });
  if (!report) GTEST_SKIP() << "no user here who may not read a directory of mode 000";
  EXPECT_EQ(*report, "");
}

// Thirteen levels of full 8.3 names: a DOS path of well over 80
// characters, every directory read and laid out on its own level.
TEST(ScanTree, ADeepTreeWithALongPathIsReadWhole) {
  TestProgram t;
  std::string host;
  std::string dos = "C:\\";
  for (char c = 'A'; c < 'A' + 12; ++c) {
    const std::string name = std::string(8, c) + "." + std::string(3, c);
    host += (host.empty() ? "" : "/") + name;
    dos += name + "\\";
  }
  ASSERT_GT(dos.size(), 80u);
  t.drive.WriteFile(host + "/CHANGED.TXT", "x");
  t.Start();
  DirNode* root = Scan(t);
  const DirNode* f = root;
  for (int level = 2; level <= 13; ++level) {
    ASSERT_EQ(ChildNames(f).size(), 1u) << level;
    f = f->FirstChild;
  }
  EXPECT_EQ(f->Path, dos);
  EXPECT_EQ(f->Name, "LLLLLLLL");
  EXPECT_EQ(f->ArchiveCount, 1);
  EXPECT_FALSE(f->Unread);
  LayoutTree(t.P().m, t.P().frame, t.P().tree, root);
  EXPECT_EQ(t.P().tree.ActiveSlot().Grid.At(1, 13), f);
}

// A link to a directory of the drive shows as a directory, but its entries
// are read where they lie: links that lead to each other end the scan all
// the same, and no file counts twice.
TEST(ScanTree, ALinkToADirectoryIsShownButNotFollowed) {
  TestProgram t;
  t.drive.WriteFile("B/CHANGED.TXT", "x");
  t.drive.WriteFile("C/CHANGED.TXT", "x");
  t.drive.MakeDir("C/INNER");
  ASSERT_EQ(symlink("../C", t.drive.HostPath("B/L").c_str()), 0);
  ASSERT_EQ(symlink("../B", t.drive.HostPath("C/M").c_str()), 0);
  ASSERT_EQ(symlink("C", t.drive.HostPath("TOC").c_str()), 0);
  t.Start();
  DirNode* root = Scan(t);
  ASSERT_EQ(ChildNames(root), (std::vector<std::string>{"B", "C", "TOC"}));
  const DirNode* b = Child(root, "B");
  const DirNode* c = Child(root, "C");
  EXPECT_EQ(b->ArchiveCount, 1);
  EXPECT_EQ(c->ArchiveCount, 1);
  ASSERT_EQ(ChildNames(b), std::vector<std::string>{"L"});
  ASSERT_EQ(ChildNames(c), (std::vector<std::string>{"INNER", "M"}));
  for (const DirNode* link : {Child(b, "L"), Child(c, "M"), Child(root, "TOC")}) {
    EXPECT_EQ(link->FirstChild, nullptr) << link->Path;
    EXPECT_EQ(link->ArchiveCount, 0) << link->Path;
    EXPECT_FALSE(link->Unread) << link->Path;
  }
  EXPECT_EQ(Child(root, "TOC")->Path, "C:\\TOC\\");
  EXPECT_EQ(Child(c, "M")->Path, "C:\\C\\M\\");
  EXPECT_EQ(t.fs->IoErrorCode(), DosError::None);
}

// A link inside the drive shows its target's archive bit; the target counts
// where it lies, and the link never in its own directory, whether it leads
// to a file or to a directory whose stored attributes carry the bit.
TEST(ScanTree, ALinkCountsOnlyWhereItsTargetLies) {
  TestProgram t;
  t.drive.WriteFile("REAL/CHANGED.TXT", "x");
  t.drive.WriteFile("REAL/SAVED.TXT", "x");
  t.SetDosAttributes("REAL/SAVED.TXT", 0x00);
  t.drive.MakeDir("REAL/MARKED");
  t.SetDosAttributes("REAL/MARKED", 0x30);
  t.drive.WriteFile("LINKS/OWN.TXT", "x");
  for (const char* name : {"CHANGED.TXT", "SAVED.TXT", "MARKED"}) {
    const std::string target = std::string("../REAL/") + name;
    ASSERT_EQ(symlink(target.c_str(), t.drive.HostPath(std::string("LINKS/") + name).c_str()), 0);
  }
  ASSERT_EQ(symlink("REAL/CHANGED.TXT", t.drive.HostPath("TOP.TXT").c_str()), 0);
  t.Start();
  DirNode* root = Scan(t);
  const DirNode* real = Child(root, "REAL");
  const DirNode* links = Child(root, "LINKS");
  ASSERT_NE(real, nullptr);
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(real->ArchiveCount, 2);   // CHANGED.TXT and MARKED
  EXPECT_EQ(links->ArchiveCount, 1);  // OWN.TXT alone
  EXPECT_EQ(root->ArchiveCount, 0);
  EXPECT_FALSE(HoldsChanges(*root));
  EXPECT_EQ(ChildNames(links), std::vector<std::string>{"MARKED"});
  EXPECT_EQ(Child(links, "MARKED")->ArchiveCount, 0);
}

TEST(NewDirNode, CutsTheNameButNotThePath) {
  DirTree nodes;
  DirNode* node = NewDirNode(nodes, "LONGNAME.EXT", "C:\\SRC\\");
  EXPECT_EQ(node->Name, "LONGNAME");
  EXPECT_EQ(node->Path, "C:\\SRC\\LONGNAME.EXT");
  EXPECT_EQ(node->ArchiveCount, 0);
  EXPECT_EQ(node->FirstChild, nullptr);
  DirNode* deep = NewDirNode(nodes, "X", std::string(85, 'P'));
  EXPECT_EQ(deep->Path.size(), 86u);
  EXPECT_EQ(nodes.Size(), 2u);
}

// More changed files in one directory than a 16-bit count holds: the
// directory must still count them all and show as changed.
TEST(ScanTree, CountsChangedFilesPastSixteenBits) {
  TestProgram t;
  t.drive.MakeDir("BIG");
  constexpr int kFiles = 32768 + 3;
  for (int i = 0; i < kFiles; ++i) {
    std::string path = t.drive.HostPath("BIG/F" + std::to_string(i));
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path;
    close(fd);
  }
  t.Start();
  DirNode* root = Scan(t);
  const DirNode* big = Child(root, "BIG");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->ArchiveCount, kFiles);
}

}  // namespace
}  // namespace gp
