// Erase, archive clear and new attributes on single files, with the archive
// count of the file's directory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "ops/engine_fixture.h"

namespace gp::test {
namespace {

using FileOpsTest = EngineTest;

std::string InDocs(const std::string& name) { return "C:\\DOCS\\" + name; }

TEST_F(FileOpsTest, EraseKeepsTheCountWithTheDisk) {
  struct Case {
    const char* name;
    std::uint8_t attributes;
    bool erased;
    int countDrop;
  };
  const Case cases[] = {
      {"CHANGED.TXT", attr::Archive, true, 1},
      {"SAVED.TXT", 0, true, 0},
      {"HIDDEN.SYS", attr::Hidden | attr::System | attr::Archive, true, 1},
      {"LOCKED.TXT", attr::ReadOnly | attr::Archive, false, 0},
  };
  std::size_t messages = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Source(k.name, "x", k.attributes);
    const int before = docs.ArchiveCount;
    EXPECT_EQ(EraseOneFile(p->m, p->frame, docs, k.name), k.erased);
    EXPECT_EQ(c.Exists(std::string("DOCS/") + k.name), !k.erased);
    EXPECT_EQ(docs.ArchiveCount, before - k.countDrop);
    if (!k.erased) {
      EXPECT_EQ(Messages(), ++messages);
      EXPECT_TRUE(Contains(MessageRow(), "Attempt to erase a read only file"));
      EXPECT_EQ(Attr(InDocs(k.name)), k.attributes);
    }
  }
  EXPECT_EQ(Messages(), messages);
}

// A file already gone fails quietly. A path longer than 80 is acted on
// whole: its form cut to 80 names another file, which must stay as it is.
TEST_F(FileOpsTest, EraseFailsQuietlyAndALongPathIsNeverCut) {
  EXPECT_FALSE(EraseOneFile(p->m, p->frame, docs, "GONE.TXT"));

  std::string hostDir, dosDir = "C:\\";
  for (int i = 0; i < 8; ++i) {
    hostDir += "ABCDEFGH/";
    dosDir += "ABCDEFGH\\";
  }
  c.WriteFile(hostDir + "LONGNAME.TXT", "meant");
  c.WriteFile(hostDir + "LONGN", "innocent");
  DirNode deep{"ABCDEFGH", nullptr, nullptr, 2, dosDir};
  EXPECT_TRUE(ClearArchiveBit(p->m, p->frame, deep, "LONGNAME.TXT"));
  EXPECT_EQ(Attr(dosDir + "LONGNAME.TXT"), 0);
  EXPECT_TRUE(SetFileAttributes(p->m.fs, deep, "LONGNAME.TXT", AttributeFlags{}));
  EXPECT_TRUE(EraseOneFile(p->m, p->frame, deep, "LONGNAME.TXT"));
  EXPECT_FALSE(c.Exists(hostDir + "LONGNAME.TXT"));
  EXPECT_EQ(c.ReadFile(hostDir + "LONGN"), "innocent");
  EXPECT_EQ(Attr(dosDir + "LONGN"), attr::Archive);
  EXPECT_EQ(deep.ArchiveCount, 1);
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(Messages(), 0u);
}

TEST_F(FileOpsTest, ClearArchiveBitKeepsTheOtherBits) {
  struct Case {
    const char* name;
    std::uint8_t attributes;
    int countDrop;
  };
  const Case cases[] = {
      {"RO_HID.TXT", attr::ReadOnly | attr::Hidden | attr::Archive, 1},
      {"SYS.TXT", attr::System | attr::Archive, 1},
      {"PLAIN.TXT", attr::Archive, 1},
      {"SAVED.TXT", attr::ReadOnly, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Source(k.name, "x", k.attributes);
    const int before = docs.ArchiveCount;
    EXPECT_TRUE(ClearArchiveBit(p->m, p->frame, docs, k.name));
    EXPECT_EQ(Attr(InDocs(k.name)), k.attributes & ~attr::Archive);
    EXPECT_EQ(docs.ArchiveCount, before - k.countDrop);
  }
  EXPECT_FALSE(ClearArchiveBit(p->m, p->frame, docs, "GONE.TXT"));
  EXPECT_EQ(docs.ArchiveCount, 2);
  EXPECT_EQ(Messages(), 0u);
}

TEST_F(FileOpsTest, SetFileAttributesGivesExactlyTheChosenBits) {
  struct Case {
    const char* name;
    std::uint8_t before;
    AttributeFlags chosen;
    std::uint8_t after;
    int countChange;
  };
  const Case cases[] = {
      {"OFF.TXT", attr::Archive | attr::Hidden, {}, 0, -1},
      {"ARC.TXT", 0, {true, false, false, false}, attr::Archive, +1},
      {"ALL.TXT",
       attr::Archive,
       {true, true, true, true},
       attr::Archive | attr::System | attr::Hidden | attr::ReadOnly,
       0},
      {"UNLOCK.TXT", attr::ReadOnly, {false, false, true, false}, attr::Hidden, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Source(k.name, "x", k.before);
    const int before = docs.ArchiveCount;
    EXPECT_TRUE(SetFileAttributes(p->m.fs, docs, k.name, k.chosen));
    EXPECT_EQ(Attr(InDocs(k.name)), k.after);
    EXPECT_EQ(docs.ArchiveCount, before + k.countChange);
  }
  EXPECT_FALSE(SetFileAttributes(p->m.fs, docs, "GONE.TXT", AttributeFlags{true, false, false, false}));
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(Messages(), 0u);
}

// A link inside the drive shows its target's archive bit, which is not
// among its directory's changes: nothing done to the link moves the count.
// Clearing has nothing of the link's own to clear and leaves the target to
// be backed up where it lies; new attributes reach the target, as every
// other call through the link does; erasing removes the link alone.
TEST_F(FileOpsTest, NothingDoneToALinkMovesItsDirectorysCount) {
  c.WriteFile("REAL/TARGET.TXT", "the target");
  ASSERT_EQ(symlink("../REAL/TARGET.TXT", c.HostPath("DOCS/LINK.TXT").c_str()), 0);
  const int before = docs.ArchiveCount;

  EXPECT_TRUE(ClearArchiveBit(p->m, p->frame, docs, "LINK.TXT"));
  EXPECT_EQ(Attr("C:\\REAL\\TARGET.TXT"), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, before);

  EXPECT_TRUE(SetFileAttributes(p->m.fs, docs, "LINK.TXT", AttributeFlags{.Sys = true}));
  EXPECT_EQ(Attr("C:\\REAL\\TARGET.TXT"), attr::System);
  EXPECT_EQ(docs.ArchiveCount, before);
  EXPECT_TRUE(SetFileAttributes(p->m.fs, docs, "LINK.TXT", AttributeFlags{.Arc = true}));
  EXPECT_EQ(Attr("C:\\REAL\\TARGET.TXT"), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, before);

  EXPECT_TRUE(EraseOneFile(p->m, p->frame, docs, "LINK.TXT"));
  EXPECT_FALSE(c.Exists("DOCS/LINK.TXT"));
  EXPECT_EQ(c.ReadFile("REAL/TARGET.TXT"), "the target");
  EXPECT_EQ(docs.ArchiveCount, before);
  EXPECT_EQ(Messages(), 0u);
}

// On a read-only file system the attributes can be read but not written:
// nothing may be counted or reported done (root only, for the mount).
TEST_F(FileOpsTest, AttributeChangesThatDoNotReachTheDiskCountNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a read-only tmpfs";
  const std::string dir = c.HostPath("DOCS");
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount";
  struct Unmount {
    std::string dir;
    ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
  } unmount{dir};
  if (!c.SupportsXattrs()) GTEST_SKIP() << "tmpfs keeps no user extended attributes";
  c.WriteFile("DOCS/FROZEN.TXT", "x");
  ASSERT_EQ(mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
  Restart();
  ASSERT_EQ(Attr(InDocs("FROZEN.TXT")), attr::Archive);

  // The archive clear says why it failed; new attributes and the erase
  // fail silently (the attribute walk tells its failures once, after it).
  EXPECT_FALSE(ClearArchiveBit(p->m, p->frame, docs, "FROZEN.TXT"));
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "The disk is write protected")) << MessageRow();
  EXPECT_FALSE(SetFileAttributes(p->m.fs, docs, "FROZEN.TXT", AttributeFlags{}));
  EXPECT_FALSE(EraseOneFile(p->m, p->frame, docs, "FROZEN.TXT"));
  EXPECT_EQ(Attr(InDocs("FROZEN.TXT")), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(Messages(), 1u);
}

// An immutable file (chattr +i, root only) refuses every change, whatever
// its permissions: the message names a protected file, not a lack of space
// or of access, and nothing is counted.
TEST_F(FileOpsTest, AnImmutableFileIsReportedAsProtected) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file immutable";
  Source("FROZEN.TXT", "x");
  const std::string host = c.HostPath("DOCS/FROZEN.TXT");
  auto setImmutable = [&](bool on) {
    const int fd = open(host.c_str(), O_RDONLY);
    int flags = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) close(fd);
    return done;
  };
  if (!setImmutable(true)) GTEST_SKIP() << "the file system has no immutable flag";
  struct Thaw {
    decltype(setImmutable)& thaw;
    ~Thaw() { thaw(false); }
  } thaw{setImmutable};

  EXPECT_FALSE(ClearArchiveBit(p->m, p->frame, docs, "FROZEN.TXT"));
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "The file is protected - it cannot be changed")) << MessageRow();
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(DeleteFile(p->m.fs, InDocs("FROZEN.TXT")), DosError::FileProtected);
}

}  // namespace
}  // namespace gp::test
