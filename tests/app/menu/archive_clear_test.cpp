#include "menu/archive_clear.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/errors.h"
#include "menu/main_menu.h"
#include "menu/menu_fixture.h"
#include "support/temp_drive.h"
#include "term/scripted_keys.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::MenuFixture;

const std::string kConfirmation =
    "         Confirm Clear Archive Bit On All Files in All Directories (Y/N)";

// The stored value as text, without its NUL; "" when none is stored.
std::string Stored(const test::TempDrive& drive, const char* rel) {
  std::string value = drive.GetXattr(rel, "user.DOSATTRIB").value_or("");
  if (!value.empty() && value.back() == '\0') value.pop_back();
  return value;
}

void ForEachNode(DirNode* node, const std::function<void(DirNode&)>& each) {
  for (; node != nullptr; node = node->NextSibling) {
    each(*node);
    ForEachNode(node->FirstChild, each);
  }
}

// Whether the n-th key read (from 0) was awaited under the message of
// `code`, as ShowError writes it from column 15 of row 15.
bool MessageAt(const MenuFixture& f, std::size_t read, ErrorCode code) {
  const std::string_view text = ErrorText(code);
  return f.t.Seen(read, 15, 14 + static_cast<int>(text.size()), 15) == text;
}

DirNode* Find(DirNode& root, const std::string& path) {
  DirNode* found = nullptr;
  ForEachNode(&root, [&](DirNode& n) {
    if (n.Path == path) found = &n;
  });
  return found;
}

// Read-only, hidden and system files with the archive bit, in the root and
// below; files already backed up; a directory whose stored attributes carry
// the archive bit (an entry of its parent); and a directory with nothing to
// clear.
void MakeDrive(MenuFixture& f) {
  test::TempDrive& c = f.t.drive;
  c.WriteFile("ROOT.TXT", "never backed up");
  c.WriteFile("RO.TXT", "read-only");
  f.t.SetDosAttributes("RO.TXT", 0x21);
  chmod(c.HostPath("RO.TXT").c_str(), 0444);
  c.WriteFile("SAVED.TXT", "backed up");
  f.t.SetDosAttributes("SAVED.TXT", 0x00);
  c.WriteFile("DOCS/HID.TXT", "hidden");
  f.t.SetDosAttributes("DOCS/HID.TXT", 0x22);
  c.WriteFile("DOCS/SYS.TXT", "system");
  f.t.SetDosAttributes("DOCS/SYS.TXT", 0x24);
  c.WriteFile("DOCS/DEEP/NOTE.TXT", "changed");
  c.MakeDir("DOCS/DEEP/MARKED");
  f.t.SetDosAttributes("DOCS/DEEP/MARKED", 0x30);
  c.WriteFile("OLD/ARCHIVE.TXT", "backed up");
  f.t.SetDosAttributes("OLD/ARCHIVE.TXT", 0x00);
}

TEST(ClearArchiveEverywhere, ClearsEveryEntryOfTheTreeKeepingTheOtherBits) {
  MenuFixture f;
  MakeDrive(f);
  f.Scan();
  ASSERT_EQ(f.Root().ArchiveCount, 2);
  f.t.keys.Add({"y"});
  EXPECT_TRUE(ClearArchiveEverywhere(f.m(), f.frame(), f.tree(), f.Root()));

  EXPECT_EQ(f.t.Seen(0, 25).substr(0, 72), kConfirmation);
  EXPECT_EQ(f.t.Row(25), "  Clear Archive Bit from    6 File(s) in   3 Directories. ESC to exit" +
                             std::string(11, ' '));
  EXPECT_TRUE(f.t.AllAttr(25, 29, 25, 0x74));
  EXPECT_TRUE(f.t.AllAttr(42, 44, 25, 0x74));
  EXPECT_TRUE(f.t.AllAttr(59, 61, 25, 0x74));
  EXPECT_TRUE(f.t.AllAttr(62, 80, 25, 0x70));
  EXPECT_TRUE(f.t.AllAttr(1, 24, 25, 0x70));

  EXPECT_EQ(Stored(f.t.drive, "ROOT.TXT"), "0x0");
  EXPECT_EQ(Stored(f.t.drive, "RO.TXT"), "0x1");
  EXPECT_EQ(Stored(f.t.drive, "DOCS/HID.TXT"), "0x2");
  EXPECT_EQ(Stored(f.t.drive, "DOCS/SYS.TXT"), "0x4");
  EXPECT_EQ(Stored(f.t.drive, "DOCS/DEEP/NOTE.TXT"), "0x0");
  EXPECT_EQ(Stored(f.t.drive, "DOCS/DEEP/MARKED"), "0x0");
  struct stat st;
  ASSERT_EQ(stat(f.t.drive.HostPath("RO.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  // Each file the clear marked carries its change record, as after F2.
  EXPECT_TRUE(f.t.drive.GetXattr("ROOT.TXT", "user.gleamypolish"));

  ForEachNode(&f.Root(), [](DirNode& n) { EXPECT_EQ(n.ArchiveCount, 0) << n.Path; });
  EXPECT_FALSE(f.t.p->tree.ArchiveDirsOnly);

  // A scan afterwards finds nothing changed.
  f.Scan();
  ForEachNode(&f.Root(), [](DirNode& n) { EXPECT_EQ(n.ArchiveCount, 0) << n.Path; });
}

TEST(ClearArchiveEverywhere, AnythingButYChangesNothing) {
  for (ScriptItem answer : {ScriptItem("n"), ScriptItem("N"), ScriptItem(Plain(key::Esc)),
                            ScriptItem(Plain(key::Return)), ScriptItem(Ext(key::Down))}) {
    MenuFixture f;
    MakeDrive(f);
    f.Scan();
    f.t.keys.Add({answer});
    EXPECT_FALSE(ClearArchiveEverywhere(f.m(), f.frame(), f.tree(), f.Root()));
    EXPECT_EQ(Stored(f.t.drive, "ROOT.TXT"), "");
    EXPECT_EQ(Stored(f.t.drive, "RO.TXT"), "0x21");
    EXPECT_EQ(f.Root().ArchiveCount, 2);
    EXPECT_TRUE(f.t.p->tree.ArchiveDirsOnly);
    EXPECT_EQ(f.t.Row(25).substr(0, 72), kConfirmation);
  }
  MenuFixture upper;
  MakeDrive(upper);
  upper.Scan();
  upper.t.keys.Add({"Y"});
  EXPECT_TRUE(ClearArchiveEverywhere(upper.m(), upper.frame(), upper.tree(), upper.Root()));
}

TEST(ClearArchiveEverywhere, ADriveWithNothingToClearSaysSo) {
  MenuFixture f;
  f.t.drive.WriteFile("SAVED.TXT", "backed up");
  f.t.SetDosAttributes("SAVED.TXT", 0x00);
  f.t.drive.MakeDir("EMPTY");
  f.Scan();
  f.t.keys.Add({"y"});
  EXPECT_TRUE(ClearArchiveEverywhere(f.m(), f.frame(), f.tree(), f.Root()));
  EXPECT_EQ(f.t.Row(25), "  Clear Archive Bit from    0 File(s) in   0 Directories. ESC to exit" +
                             std::string(11, ' '));
  EXPECT_EQ(Stored(f.t.drive, "SAVED.TXT"), "0x0");
}

// An immutable file refuses the change: it is not counted, and its
// directory keeps it in its count, so the tree still shows it changed.
TEST(ClearArchiveEverywhere, AnEntryThatCannotBeChangedStaysCounted) {
  MenuFixture f;
  f.t.drive.WriteFile("LOCKED/KEPT.TXT", "immutable");
  f.t.drive.WriteFile("LOCKED/FREE.TXT", "changeable");
  f.t.drive.WriteFile("OTHER.TXT", "changeable");
  const std::string locked = f.t.drive.HostPath("LOCKED/KEPT.TXT");
  const int fd = open(locked.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  const bool immutable = geteuid() == 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  struct Release {
    int fd;
    bool set;
    ~Release() {
      int f = 0;
      if (set && ioctl(fd, FS_IOC_GETFLAGS, &f) == 0) {
        f &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &f);
      }
      close(fd);
    }
  } release{fd, immutable};
  if (!immutable)
    GTEST_SKIP() << "no immutable files here (needs root and a file system that has them)";

  f.Scan();
  f.t.keys.Add({"y", Plain(key::Return)});
  EXPECT_TRUE(ClearArchiveEverywhere(f.m(), f.frame(), f.tree(), f.Root()));
  EXPECT_EQ(f.t.Row(25).substr(0, 57), "  Clear Archive Bit from    2 File(s) in   2 Directories.");
  // The refusal is told, over the summary's screen, and goes with a key.
  EXPECT_EQ(f.t.Reads(), 2u);
  EXPECT_TRUE(MessageAt(f, 1, ErrorCode::FileProtected));
  EXPECT_EQ(f.t.Text(11, 70, 15), std::string(60, ' '));
  EXPECT_EQ(Stored(f.t.drive, "LOCKED/KEPT.TXT"), "");
  EXPECT_EQ(Stored(f.t.drive, "LOCKED/FREE.TXT"), "0x0");
  DirNode* node = Find(f.Root(), "C:\\LOCKED\\");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->ArchiveCount, 1);
  EXPECT_TRUE(HoldsChanges(*node));
  EXPECT_EQ(f.Root().ArchiveCount, 0);
}

// A tmpfs over a drive's root, for one test; read-only on request, as a
// write-protected disk is.
struct TmpfsOver {
  explicit TmpfsOver(const std::string& dir)
      : dir_(dir),
        mounted_(geteuid() == 0 && mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4m") == 0) {}
  TmpfsOver(const TmpfsOver&) = delete;
  TmpfsOver& operator=(const TmpfsOver&) = delete;
  ~TmpfsOver() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  bool MakeReadOnly() const {
    return mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m") == 0;
  }

 private:
  std::string dir_;
  bool mounted_;
};

// Every change refused: the summary's zeros come with the reason, and the
// tree still shows every changed directory.
TEST(ClearArchiveEverywhere, AWriteProtectedDriveSaysWhyNothingChanged) {
  MenuFixture f;
  const TmpfsOver over(f.t.drive.Root());
  if (!over.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs (needs root)";
  f.t.drive.WriteFile("ROOT.TXT", "never backed up");
  f.t.drive.WriteFile("DOCS/NOTE.TXT", "changed");
  f.Scan();  // the settings file is made while the disk takes it
  ASSERT_TRUE(over.MakeReadOnly());
  f.Scan();
  ASSERT_EQ(f.Root().ArchiveCount, 1);

  f.t.keys.Add({"y", Plain(key::Return)});
  EXPECT_TRUE(ClearArchiveEverywhere(f.m(), f.frame(), f.tree(), f.Root()));
  EXPECT_EQ(f.t.Row(25), "  Clear Archive Bit from    0 File(s) in   0 Directories. ESC to exit" +
                             std::string(11, ' '));
  ASSERT_EQ(f.t.Reads(), 2u);
  EXPECT_EQ(f.t.Seen(1, 25).substr(0, 57), "  Clear Archive Bit from    0 File(s) in   0 Directories.");
  EXPECT_TRUE(MessageAt(f, 1, ErrorCode::DiskWriteProtected));
  EXPECT_EQ(f.t.Text(11, 70, 15), std::string(60, ' '));

  EXPECT_EQ(Stored(f.t.drive, "ROOT.TXT"), "");
  EXPECT_EQ(f.Root().ArchiveCount, 1);
  DirNode* docs = Find(f.Root(), "C:\\DOCS\\");
  ASSERT_NE(docs, nullptr);
  EXPECT_EQ(docs->ArchiveCount, 1);
}

// A link whose target lies outside the drive is no entry of it, and a FIFO
// is never opened: the walk neither changes the one nor waits on the other.
TEST(ClearArchiveEverywhere, LeavesLinksOutOfTheDriveAndFifosAlone) {
  test::TempDrive outside('X');
  outside.WriteFile("SECRET.TXT", "not on the drive");
  MenuFixture f;
  f.t.drive.WriteFile("IN.TXT", "changed");
  f.t.drive.MakeDir("SUB");
  ASSERT_EQ(symlink(outside.HostPath("SECRET.TXT").c_str(), f.t.drive.HostPath("OUT.TXT").c_str()), 0);
  ASSERT_EQ(symlink(outside.Root().c_str(), f.t.drive.HostPath("SUB/AWAY").c_str()), 0);
  ASSERT_EQ(mkfifo(f.t.drive.HostPath("SUB/PIPE").c_str(), 0644), 0);
  f.Scan();
  f.t.keys.Add({"y"});
  EXPECT_TRUE(ClearArchiveEverywhere(f.m(), f.frame(), f.tree(), f.Root()));
  EXPECT_EQ(f.t.Row(25).substr(0, 57), "  Clear Archive Bit from    1 File(s) in   1 Directories.");
  EXPECT_EQ(Stored(f.t.drive, "IN.TXT"), "0x0");
  EXPECT_FALSE(outside.GetXattr("SECRET.TXT", "user.DOSATTRIB"));
  EXPECT_FALSE(outside.GetXattr("", "user.DOSATTRIB"));
}

// Links inside the drive to a file the walk clears where it lies, one in a
// directory the walk reaches before the target's and one after: neither
// counts, so once the walk is done no directory is highlighted, and the
// counts are what a new scan finds.
TEST(ClearArchiveEverywhere, LinksInsideTheDriveLeaveNoDirectoryHighlighted) {
  MenuFixture f;
  f.t.drive.WriteFile("L1/f.txt", "changed");
  f.t.drive.MakeDir("L1/L");
  f.t.drive.MakeDir("A");
  ASSERT_EQ(symlink("../f.txt", f.t.drive.HostPath("L1/L/l.txt").c_str()), 0);
  ASSERT_EQ(symlink("../L1/f.txt", f.t.drive.HostPath("A/early.txt").c_str()), 0);
  f.Scan();
  ASSERT_NE(Find(f.Root(), "C:\\L1\\L\\"), nullptr);
  EXPECT_EQ(Find(f.Root(), "C:\\L1\\")->ArchiveCount, 1);
  f.t.keys.Add({"2", "y", Plain(key::Esc)});
  MainMenu(f.m(), f.frame(), f.tree(), f.Root());
  ASSERT_EQ(f.t.Reads(), 3u);
  EXPECT_EQ(f.t.Seen(2, 25).substr(0, 57), "  Clear Archive Bit from    1 File(s) in   1 Directories.");
  EXPECT_EQ(Stored(f.t.drive, "L1/f.txt"), "0x0");
  ForEachNode(&f.Root(), [](DirNode& n) { EXPECT_FALSE(HoldsChanges(n)) << n.Path; });
  f.Scan();
  ForEachNode(&f.Root(), [](DirNode& n) { EXPECT_EQ(n.ArchiveCount, 0) << n.Path; });
}

}  // namespace
}  // namespace gp
