/*
 * Drives HostFileService through DOS paths and checks both sides: what the service answers and
 * what then lies in the host's temporary directory. Most tests share a fixture with drive C and
 * one service over it; others build their own service for a second drive, shorter settle ages or a
 * special drive table. Another program's changes are played by writing, renaming or setting
 * extended attributes through TempDrive or system calls between two service calls. A failure stays
 * pending until IoErrorCode takes it, so a test that expects several failures collects one before
 * it provokes the next.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "dos/dos_time.h"
#include "host/host_file_service.h"
#include "support/file_queries.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::TempDrive;

// Settle ages far past any tick of the clock, which the tests of what the
// service keeps wait out in milliseconds rather than the program's seconds.
constexpr SettleAges kQuickSettling{std::chrono::milliseconds(50), std::chrono::milliseconds(50)};

// DOS attributes are kept in a user extended attribute of the host file, so these tests are
// skipped where the temporary directory cannot store one.
class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!drive.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes in the temp directory";
  }
  // Starts from 0xFF, which no test expects, so a failed call cannot pass for a right answer. The
  // pending error is taken for the message when the call fails.
  std::uint8_t Attr(const std::string& path) {
    std::uint8_t a = 0xFF;
    EXPECT_TRUE(fs.GetAttributes(path, a)) << path << " error " << DosErrorNumber(fs.IoErrorCode());
    return a;
  }
  std::vector<std::string> List(const std::string& pattern, std::uint8_t mask = attr::AllEntries) {
    return test::ListNames(fs, pattern, mask);
  }
  void SetMtime(const std::string& rel, time_t sec, long nsec) { drive.SetMtime(rel, sec, nsec); }

  // The order of these two members matters: fs is built from the table of drive, and is destroyed
  // before the directory goes away.
  TempDrive drive{'C'};
  HostFileService fs{drive.Table()};
};

TEST_F(HostFiles, ArchiveBitIsDerivedFromWhatHappenedToTheFile) {
  drive.WriteFile("NEW.TXT", "abc");
  EXPECT_EQ(Attr("C:\\NEW.TXT"), attr::Archive);  // never backed up

  ASSERT_TRUE(fs.SetAttributes("C:\\NEW.TXT", 0));
  EXPECT_EQ(Attr("C:\\NEW.TXT"), 0);
  // The length 4 counts the closing NUL, which is part of the stored value; a plain "0x0" literal
  // would compare as three bytes and fail.
  EXPECT_EQ(drive.GetXattr("NEW.TXT", kDosAttribXattr), std::string("0x0\0", 4));

  drive.AppendFile("NEW.TXT", "d");  // another program writes it
  EXPECT_EQ(Attr("C:\\NEW.TXT"), attr::Archive);

  // Cleared again so that the next change to the file is its time alone, with the content and size
  // left as they are.
  ASSERT_TRUE(fs.SetAttributes("C:\\NEW.TXT", 0));
  EXPECT_EQ(Attr("C:\\NEW.TXT"), 0);
  struct stat st;
  ASSERT_EQ(stat(drive.HostPath("NEW.TXT").c_str(), &st), 0);
  // Goes one nanosecond up, or down at 999999999, where one more would leave the range a timespec
  // allows.
  SetMtime("NEW.TXT", st.st_mtim.tv_sec,
           st.st_mtim.tv_nsec + (st.st_mtim.tv_nsec < 999999999 ? 1 : -1));
  EXPECT_EQ(Attr("C:\\NEW.TXT"), attr::Archive);  // a nanosecond is a change
}

TEST_F(HostFiles, StoredBitsFromElsewhereAreObeyed) {
  drive.WriteFile("SAMBA.DOC", "x");
  // Set directly on the host file, so the value comes without the service's own record of the
  // file's state. With nothing to compare against, the append below cannot be told from an older
  // change.
  drive.SetXattr("SAMBA.DOC", kDosAttribXattr, std::string("0x0\0", 4));
  drive.AppendFile("SAMBA.DOC", "y");
  EXPECT_EQ(Attr("C:\\SAMBA.DOC"), 0);  // no record of ours: the stored bit as it is

  // Our record holds only with the value it was written with.
  ASSERT_TRUE(fs.SetAttributes("C:\\SAMBA.DOC", 0));
  drive.AppendFile("SAMBA.DOC", "z");
  EXPECT_EQ(Attr("C:\\SAMBA.DOC"), attr::Archive);
  // The file has changed since our record was made, which would normally raise Archive. But 0x4 is
  // not the 0x0 the record was written with, so the record no longer counts and System alone is
  // reported.
  drive.SetXattr("SAMBA.DOC", kDosAttribXattr,
                 std::string("0x4\0", 4));  // an SMB client clears it again
  EXPECT_EQ(Attr("C:\\SAMBA.DOC"), attr::System);

  drive.WriteFile("BAD.DOC", "x");
  // A value that cannot be parsed counts as none at all: the file is reported like one never
  // backed up.
  drive.SetXattr("BAD.DOC", kDosAttribXattr, "garbage");
  EXPECT_EQ(Attr("C:\\BAD.DOC"), attr::Archive);
}

TEST_F(HostFiles, SambaRecordKeepsItsFormWhenTheBitIsCleared) {
  // The explicit length 24 is needed because the value starts with a NUL byte, at which a string
  // built from the bare literal would end.
  const std::string samba(
      "\x00\x00\x05\x00\x05\x00\x00\x00\x11\x00\x00\x00\x20\x00\x00\x00"
      "\x66\x03\x82\x22\x0b\x92\xdd\x01",
      24);
  drive.WriteFile("S.TXT", "x");
  drive.SetXattr("S.TXT", kDosAttribXattr, samba);
  EXPECT_EQ(Attr("C:\\S.TXT"), attr::Archive);
  // Setting the bits that are already in force must leave the binary value as it is, byte for
  // byte, and not turn it into the short text form.
  ASSERT_TRUE(fs.SetAttributes("C:\\S.TXT", attr::Archive));
  EXPECT_EQ(drive.GetXattr("S.TXT", kDosAttribXattr), samba);
  ASSERT_TRUE(fs.SetAttributes("C:\\S.TXT", 0));
  std::string expected = samba;
  // Clearing Archive changes this one byte from 0x20 to 0; the other 23 must survive, as they
  // belong to the program that wrote them.
  expected[12] = 0;
  EXPECT_EQ(drive.GetXattr("S.TXT", kDosAttribXattr), expected);
  EXPECT_EQ(Attr("C:\\S.TXT"), 0);
  drive.AppendFile("S.TXT", "y");  // the record goes with the binary value too
  EXPECT_EQ(Attr("C:\\S.TXT"), attr::Archive);
}

// The layer keeps what it read of a file's extended attributes for the next
// call on it; a change by another program in between must still be seen.
// Only files whose change time has settled are kept, hence the wait.
TEST_F(HostFiles, AttributesChangedElsewhereBetweenTwoCallsAreSeen) {
  const std::string samba(
      "\x00\x00\x05\x00\x05\x00\x00\x00\x11\x00\x00\x00\x20\x00\x00\x00"
      "\x66\x03\x82\x22\x0b\x92\xdd\x01",
      24);
  drive.WriteFile("PLAIN.TXT", "x");
  drive.WriteFile("LOCKED.TXT", "x");
  drive.WriteFile("SAMBA.TXT", "x");
  drive.SetXattr("SAMBA.TXT", kDosAttribXattr, samba);
  // A service of its own, because the fixture's uses the default settle ages, and waiting those
  // out would take seconds.
  HostFileService quick(drive.Table(), 1, kQuickSettling);
  for (const char* name : {"PLAIN.TXT", "LOCKED.TXT", "SAMBA.TXT"})
    ASSERT_TRUE(drive.WaitUntilSettled(name, kQuickSettling.attributes));
  // Asks quick, not the fixture's fs. The lambda may share its name with attr::Archive and the
  // like, since lookup before a :: passes over variables.
  const auto attr = [&quick](const std::string& path) {
    std::uint8_t a = 0xFF;
    EXPECT_TRUE(quick.GetAttributes(path, a))
        << path << " error " << DosErrorNumber(quick.IoErrorCode());
    return a;
  };

  EXPECT_EQ(attr("C:\\PLAIN.TXT"), attr::Archive);  // the directory's names are read
  // Asked a second time so that whatever the service keeps is in use before the value changes
  // behind its back.
  EXPECT_EQ(attr("C:\\PLAIN.TXT"), attr::Archive);
  drive.SetXattr("PLAIN.TXT", kDosAttribXattr, std::string("0x4\0", 4));
  EXPECT_EQ(attr("C:\\PLAIN.TXT"), attr::System);

  EXPECT_EQ(attr("C:\\LOCKED.TXT"), attr::Archive);
  // 0x21 is Archive (0x20) with read-only (0x01). The open for writing that follows must obey the
  // new bit, although the look just before showed Archive alone.
  drive.SetXattr("LOCKED.TXT", kDosAttribXattr, std::string("0x21\0", 5));
  EXPECT_EQ(quick.Open("C:\\LOCKED.TXT", OpenMode::ReadWrite, 1), kNoFile);
  EXPECT_EQ(quick.IoErrorCode(), DosError::AccessDenied);

  // The value is rebuilt from what is stored now, not from what was read.
  EXPECT_EQ(attr("C:\\SAMBA.TXT"), attr::Archive);
  drive.SetXattr("SAMBA.TXT", kDosAttribXattr, std::string("0x1\0", 4));
  // The stored value is now the text 0x1, so the answer is written as text too. If the service
  // rebuilt it from the 24 binary bytes it read earlier, the other program's change would be
  // undone.
  ASSERT_TRUE(quick.SetAttributes("C:\\SAMBA.TXT", attr::Hidden));
  EXPECT_EQ(drive.GetXattr("SAMBA.TXT", kDosAttribXattr), std::string("0x2\0", 4));
  EXPECT_EQ(attr("C:\\SAMBA.TXT"), attr::Hidden);
}

// A read right after a look at the file's size may stop at that size; bytes
// another program adds in between are not lost but come with the next read.
TEST_F(HostFiles, BytesAddedAfterALookComeWithTheNextRead) {
  drive.WriteFile("LOG.TXT", std::string(700, 'a'));
  FileHandle h = fs.Open("C:\\LOG.TXT", OpenMode::Read, 1);
  ASSERT_NE(h, kNoFile);
  std::uint64_t size = 0;
  // This look is what gives the service a size of 700 that is out of date once the append below
  // has run.
  ASSERT_TRUE(fs.FileSize(h, size));
  EXPECT_EQ(size, 700u);
  drive.AppendFile("LOG.TXT", std::string(300, 'b'));
  std::string got;
  std::vector<char> buffer(2000);
  std::uint32_t n = 0;
  // Three reads allow for either course: all 1000 bytes at once, or 700, then 300, then none. A
  // read at the end of the file succeeds with a count of 0, so the spare rounds add nothing.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(fs.BlockRead(h, buffer.data(), 2000, n));
    got.append(buffer.data(), n);
  }
  EXPECT_EQ(got, std::string(700, 'a') + std::string(300, 'b'));
  ASSERT_TRUE(fs.Close(h));
}

TEST_F(HostFiles, WritingThroughTheLayerSetsTheArchiveBit) {
  drive.WriteFile("OLD.DAT", "0123456789");
  ASSERT_TRUE(fs.SetAttributes("C:\\OLD.DAT", 0));

  // Opening and reading is no write.
  FileHandle h = fs.Open("C:\\OLD.DAT", OpenMode::ReadWrite, 1);
  ASSERT_NE(h, kNoFile);
  char buf[4];
  std::uint32_t n = 0;
  ASSERT_TRUE(fs.BlockRead(h, buf, 4, n));
  EXPECT_EQ(n, 4u);
  ASSERT_TRUE(fs.Close(h));
  EXPECT_EQ(Attr("C:\\OLD.DAT"), 0);

  // The lambdas capture nothing and so convert to plain function pointers; the handle and the
  // service come in as arguments.
  struct Case {
    const char* name;
    void (*write)(FileService&, FileHandle);
  } cases[] = {
      {"write",
       [](FileService& f, FileHandle fh) {
         std::uint32_t w = 0;
         EXPECT_TRUE(f.BlockWrite(fh, "zz", 2, w));
       }},
      {"truncate", [](FileService& f, FileHandle fh) { EXPECT_TRUE(f.Truncate(fh)); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(fs.SetAttributes("C:\\OLD.DAT", 0));
    h = fs.Open("C:\\OLD.DAT", OpenMode::ReadWrite, 1);
    ASSERT_NE(h, kNoFile);
    c.write(fs, h);
    // The file's own time is read and set again after the write. An explicit time must not hide
    // that the file was written, so 0x20 has to be stored with the file by the time it is closed.
    FileStamp stamp;
    ASSERT_TRUE(fs.GetFileTime(h, stamp));
    ASSERT_TRUE(fs.SetFileTime(h, stamp));
    ASSERT_TRUE(fs.Close(h));
    EXPECT_EQ(drive.GetXattr("OLD.DAT", kDosAttribXattr), std::string("0x20\0", 5)) << c.name;
  }

  // A file that is created and closed without a single write still counts as not backed up.
  h = fs.Create("C:\\FRESH.DAT", 512);
  ASSERT_NE(h, kNoFile);
  ASSERT_TRUE(fs.Close(h));
  EXPECT_EQ(Attr("C:\\FRESH.DAT"), attr::Archive);
  EXPECT_TRUE(drive.Exists("FRESH.DAT"));
}

TEST_F(HostFiles, ReadOnlyFilesAreNotWrittenNorDeleted) {
  drive.WriteFile("KEEP.TXT", "keep");
  ASSERT_TRUE(fs.SetAttributes("C:\\KEEP.TXT", attr::ReadOnly | attr::Archive));
  struct stat st;
  ASSERT_EQ(stat(drive.HostPath("KEEP.TXT").c_str(), &st), 0);
  // The read-only bit also reaches the host's mode: 0222 covers the write bits of owner, group and
  // others, so host programs see the file as protected too.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  for (OpenMode mode : {OpenMode::Write, OpenMode::ReadWrite}) {
    EXPECT_EQ(fs.Open("C:\\KEEP.TXT", mode, 1), kNoFile);
    EXPECT_EQ(fs.IoErrorCode(), DosError::AccessDenied);
  }
  // Creating over an existing name would empty the file, so it is refused like an open for
  // writing; the content check below shows that nothing was cut first.
  EXPECT_EQ(fs.Create("C:\\KEEP.TXT", 1), kNoFile);
  EXPECT_EQ(fs.IoErrorCode(), DosError::AccessDenied);
  EXPECT_FALSE(fs.Delete("C:\\KEEP.TXT"));
  EXPECT_EQ(fs.IoErrorCode(), DosError::AccessDenied);
  EXPECT_EQ(drive.ReadFile("KEEP.TXT"), "keep");
  FileHandle h = fs.Open("C:\\KEEP.TXT", OpenMode::Read, 1);
  EXPECT_NE(h, kNoFile);
  EXPECT_TRUE(fs.Close(h));

  // A file its owner cannot write is read-only too; clearing gives write back.
  drive.WriteFile("PERM.TXT", "p");
  chmod(drive.HostPath("PERM.TXT").c_str(), 0444);
  // Masked, because the question here is the read-only bit taken from mode 0444, not what else the
  // file carries.
  EXPECT_EQ(Attr("C:\\PERM.TXT") & attr::ReadOnly, attr::ReadOnly);
  ASSERT_TRUE(fs.SetAttributes("C:\\PERM.TXT", attr::Archive));
  ASSERT_EQ(stat(drive.HostPath("PERM.TXT").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_TRUE(fs.Delete("C:\\PERM.TXT"));
}

TEST_F(HostFiles, HiddenSystemAndDirectoryBits) {
  drive.WriteFile(".hidden", "h");
  drive.MakeDir("SUB");
  drive.WriteFile("SYS.BIN", "s");
  ASSERT_TRUE(fs.SetAttributes("C:\\SYS.BIN", attr::System | attr::Hidden));
  // The name begins with a dot and is no 8.3 name, so DOS paths reach it through its alias.
  // Nothing is stored for it: Hidden comes from the dot, Archive from its never having been backed
  // up.
  std::string dot = PreferredAlias(".hidden");
  EXPECT_EQ(Attr("C:\\" + dot), attr::Hidden | attr::Archive);
  EXPECT_EQ(Attr("C:\\SUB"), attr::Directory);  // no archive bit unless stored
  ASSERT_TRUE(fs.SetAttributes("C:\\SUB", attr::Archive | attr::Directory));
  EXPECT_EQ(Attr("C:\\SUB"), attr::Directory | attr::Archive);
  // The Directory bit passed in is not stored. It follows from what the entry is, which leaves
  // 0x20 for Archive.
  EXPECT_EQ(drive.GetXattr("SUB", kDosAttribXattr), std::string("0x20\0", 5));

  // The mask adds kinds of entries to the plain files. 0x30 lets directories in but neither hidden
  // nor system entries, so SUB is left; 0x00 drops SUB as well; 0x3F shows all three.
  EXPECT_EQ(List("C:\\*.*", 0x30), (std::vector<std::string>{"SUB"}));
  EXPECT_EQ(List("C:\\*.*", 0x00), (std::vector<std::string>{}));
  EXPECT_EQ(List("C:\\*.*", 0x3F), (std::vector<std::string>{dot, "SUB", "SYS.BIN"}));
}

// Both searches, the plain one and the one of the tree scan that tells
// the attributes at once, give each entry its host name whole, however long.
TEST_F(HostFiles, BothSearchesCarryTheWholeHostNames) {
  // Kept in byte order, upper case before lower, because the names found are sorted that way
  // before they are compared.
  const std::vector<std::string> hostNames = {"A.TXT", "Projects and more",
                                              "a host name of some length.text", "short one.c"};
  for (const std::string& name : hostNames) drive.WriteFile("DIR/" + name, "x");
  for (bool marks : {false, true}) {
    SCOPED_TRACE(marks ? "FindFirstMarks" : "FindFirst");
    std::vector<std::string> found;
    FindState search;
    DirEntry e;
    // The two searches differ in their first call alone; FindNext carries on either one from the
    // state it left.
    for (bool ok = marks ? fs.FindFirstMarks("C:\\DIR\\*.*", attr::AllEntries, search, e)
                         : fs.FindFirst("C:\\DIR\\*.*", attr::AllEntries, search, e);
         ok; ok = fs.FindNext(search, e)) {
      if (e.name != "." && e.name != "..") found.push_back(e.hostName);
    }
    // Shows that the loop ended because the entries ran out, and clears that error before the
    // second round starts.
    EXPECT_EQ(fs.IoErrorCode(), DosError::NoMoreFiles);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, hostNames);
  }
}

TEST_F(HostFiles, ListingOrderDotsAndWildcards) {
  drive.MakeDir("SRC");
  for (const char* f : {"SRC/b.c", "SRC/A.C", "SRC/OLD.BAK", "SRC/Makefile", "SRC/zz top.txt"})
    drive.WriteFile(f, "");
  std::string alias = PreferredAlias("zz top.txt");
  // After the dots, entries follow the byte order of their host names: b.c comes behind OLD.BAK
  // because lower-case letters sort after upper-case ones, though its DOS name is B.C.
  EXPECT_EQ(List("C:\\SRC\\*.*"),
            (std::vector<std::string>{".", "..", "A.C", "MAKEFILE", "OLD.BAK", "B.C", alias}));
  // Each entry carries its host name beside the DOS one, aliases above all.
  std::vector<std::string> hostNames;
  ForEachEntry(fs, "C:\\SRC\\*.*", attr::AllEntries,
               [&](const DirEntry& e) { hostNames.push_back(e.hostName); });
  (void)fs.IoErrorCode();  // the end of the listing
  EXPECT_EQ(hostNames,
            (std::vector<std::string>{".", "..", "A.C", "Makefile", "OLD.BAK", "b.c", "zz top.txt"}));
  EXPECT_EQ(List("C:\\SRC\\*.BAK"), (std::vector<std::string>{"OLD.BAK"}));
  // A pattern without a dot matches names without an extension, unlike *.*, which matches names of
  // both kinds.
  EXPECT_EQ(List("C:\\SRC\\*"), (std::vector<std::string>{".", "..", "MAKEFILE"}));
  EXPECT_EQ(List("C:\\SRC\\?.C"), (std::vector<std::string>{"A.C", "B.C"}));
  EXPECT_EQ(List("C:\\*.*"), (std::vector<std::string>{"SRC"}));  // no dots in a root

  FindState s;
  DirEntry e;
  // Two different failures: a directory that holds no match gives FileNotFound, a directory that
  // does not exist gives PathNotFound.
  EXPECT_FALSE(fs.FindFirst("C:\\SRC\\*.EXE", 0x3F, s, e));
  EXPECT_EQ(fs.IoErrorCode(), DosError::FileNotFound);
  EXPECT_FALSE(fs.FindFirst("C:\\NOPE\\*.*", 0x3F, s, e));
  EXPECT_EQ(fs.IoErrorCode(), DosError::PathNotFound);

  // An entry that vanishes during a search is skipped.
  ASSERT_TRUE(fs.FindFirst("C:\\SRC\\*.C", 0x3F, s, e));
  EXPECT_EQ(e.name, "A.C");
  unlink(drive.HostPath("SRC/b.c").c_str());
  EXPECT_FALSE(fs.FindNext(s, e));
  EXPECT_EQ(fs.IoErrorCode(), DosError::NoMoreFiles);
}

TEST_F(HostFiles, EntrySizeAndTime) {
  drive.WriteFile("BIG.DAT", std::string(1000, 'x'));
  // The time is 22:13:21.9 UTC. DOS times count in steps of two seconds, so the odd second and its
  // fraction are dropped and 22:13:20 is expected.
  SetMtime("BIG.DAT", 1700000001, 900000000);
  FindState s;
  DirEntry e;
  ASSERT_TRUE(fs.FindFirst("C:\\BIG.DAT", 0x30, s, e));
  EXPECT_EQ(e.size, 1000u);
  EXPECT_EQ(e.time, PackDosFields(2023, 11, 14, 22, 13, 20));
  // 100 seconds into 1970 lies before 1980, where DOS dates begin, so the entry shows the earliest
  // time DOS can express.
  SetMtime("BIG.DAT", 100, 0);
  ASSERT_TRUE(fs.FindFirst("C:\\BIG.DAT", 0x30, s, e));
  EXPECT_EQ(e.time, kDosEpoch);
}

TEST_F(HostFiles, OnlyFilesAndDirectoriesInsideTheDriveExist) {
  TempDrive outside('D');
  outside.WriteFile("SECRET.TXT", "secret");
  drive.MakeDir("IN");
  drive.WriteFile("IN/REAL.TXT", "real");
  ASSERT_EQ(symlink(outside.HostPath("SECRET.TXT").c_str(), drive.HostPath("OUT.TXT").c_str()), 0);
  ASSERT_EQ(symlink(outside.Root().c_str(), drive.HostPath("OUTDIR").c_str()), 0);
  ASSERT_EQ(symlink("IN/REAL.TXT", drive.HostPath("LINK.TXT").c_str()), 0);
  // This link leads back to the drive's own root. It stays out of the listing although its target
  // is inside the drive; a tree walk that followed it would go round in circles.
  ASSERT_EQ(symlink("..", drive.HostPath("IN/UP").c_str()), 0);
  ASSERT_EQ(mkfifo(drive.HostPath("PIPE").c_str(), 0644), 0);

  EXPECT_EQ(List("C:\\*.*"), (std::vector<std::string>{"IN", "LINK.TXT"}));
  EXPECT_EQ(List("C:\\IN\\*.*"), (std::vector<std::string>{".", "..", "REAL.TXT"}));
  EXPECT_EQ(fs.Open("C:\\OUT.TXT", OpenMode::Read, 1), kNoFile);
  EXPECT_EQ(fs.IoErrorCode(), DosError::FileNotFound);
  // An ordinary open of a FIFO for reading waits for a writer. None exists here, so the service
  // has to refuse the name without blocking, or the test would hang.
  EXPECT_EQ(fs.Open("C:\\PIPE", OpenMode::Read, 1), kNoFile);
  EXPECT_NE(fs.IoErrorCode(), DosError::None);
  EXPECT_FALSE(fs.ChangeDir("C:\\OUTDIR"));
  EXPECT_EQ(fs.IoErrorCode(), DosError::PathNotFound);
  EXPECT_EQ(fs.Create("C:\\OUTDIR\\X.TXT", 1), kNoFile);
  EXPECT_EQ(fs.IoErrorCode(), DosError::PathNotFound);
  // Creating over a name held by a link out of the drive leaves the target alone.
  EXPECT_EQ(fs.Create("C:\\OUT.TXT", 1), kNoFile);
  EXPECT_NE(fs.IoErrorCode(), DosError::None);
  EXPECT_EQ(outside.ReadFile("SECRET.TXT"), "secret");
  EXPECT_FALSE(outside.Exists("X.TXT"));

  // A link whose target is a file inside the drive works like the file itself: the first byte is
  // the r of "real".
  FileHandle h = fs.Open("C:\\LINK.TXT", OpenMode::Read, 1);
  ASSERT_NE(h, kNoFile);
  std::uint8_t b = 0;
  EXPECT_TRUE(fs.ReadTextByte(h, b));
  EXPECT_EQ(b, 'r');
  EXPECT_TRUE(fs.Close(h));
}

TEST_F(HostFiles, PathsStayInsideTheDrive) {
  drive.MakeDir("A/B");
  drive.WriteFile("ROOT.TXT", "r");
  // Going up from the root stays at the root, so both leading steps fall away and ROOT.TXT is
  // found.
  EXPECT_EQ(Attr("C:\\..\\..\\ROOT.TXT") & attr::Archive, attr::Archive);
  ASSERT_TRUE(fs.ChangeDir("C:\\..\\.."));
  std::string cwd;
  ASSERT_TRUE(fs.GetCurrentDir('C', cwd));
  EXPECT_EQ(cwd, "C:\\");
  ASSERT_TRUE(fs.ChangeDir("C:\\a\\b"));
  ASSERT_TRUE(fs.GetCurrentDir('\0', cwd));
  EXPECT_EQ(cwd, "C:\\A\\B");
  // Four steps up from a depth of two: the surplus ones stop at the root instead of failing.
  ASSERT_TRUE(fs.ChangeDir("..\\..\\..\\.."));
  ASSERT_TRUE(fs.GetCurrentDir('C', cwd));
  EXPECT_EQ(cwd, "C:\\");

  // Names cannot carry host separators or other strange bytes.
  // '/' separates like '\\', and ".." still stops at the root.
  FileHandle h = fs.Create("C:\\A/../../X.TXT", 1);
  ASSERT_NE(h, kNoFile);
  EXPECT_TRUE(fs.Close(h));
  EXPECT_TRUE(drive.Exists("X.TXT"));
  // Refused in turn: ten characters before the dot where eight are allowed, a space, a wildcard,
  // and a path with no file name at all.
  for (const char* bad : {"C:\\LONGNAME12.TXT", "C:\\A B.TXT", "C:\\*.TXT", "C:\\"}) {
    EXPECT_EQ(fs.Create(bad, 1), kNoFile) << bad;
    EXPECT_NE(fs.IoErrorCode(), DosError::None) << bad;
  }
  // The length 10 keeps the NUL inside the path. Passed on as a C string it would end there, and a
  // file called X would be made instead.
  EXPECT_EQ(fs.Create(std::string("C:\\X\0Y.TXT", 10), 1), kNoFile);
  EXPECT_EQ(fs.IoErrorCode(), DosError::InvalidName);
  EXPECT_FALSE(fs.MakeDir("C:\\TOO LONG DIR"));
  EXPECT_EQ(fs.IoErrorCode(), DosError::InvalidName);
  // The steps up are harmless by themselves and end at the root; the colon in the last name is
  // what makes it invalid.
  EXPECT_FALSE(fs.Rename("C:\\ROOT.TXT", "C:\\A\\..\\..\\..\\esc:aped"));
  EXPECT_EQ(fs.IoErrorCode(), DosError::InvalidName);
  EXPECT_TRUE(drive.Exists("ROOT.TXT"));
}

TEST_F(HostFiles, CopyKeepsTheLongHostNameAndTheExactTime) {
  TempDrive backup('A');
  DriveTable table = drive.Table();
  backup.AddTo(table);
  HostFileService two(table);
  drive.WriteFile("LETTERS/My report.txt", "long name");
  // An odd second and a fraction, neither of which a packed DOS time can hold, so the check on the
  // copy shows that the exact host time was carried over.
  SetMtime("LETTERS/My report.txt", 1700000001, 123456789);
  std::string dos = PreferredAlias("My report.txt");

  FileHandle src = two.Open("C:\\LETTERS\\" + dos, OpenMode::ReadWrite, 512);
  ASSERT_NE(src, kNoFile);
  FileService::CopyTarget target;
  // The source path is given along with the target because the DOS alias does not tell the long
  // host name the back-up is to bear.
  FileHandle dst = two.CreateCopy("A:\\" + dos, "C:\\LETTERS\\" + dos, 512, target);
  EXPECT_FALSE(target.exists);
  ASSERT_NE(dst, kNoFile) << two.FailureReason();
  char buf[512];
  std::uint32_t n = 0, w = 0;
  // The count is 0, but the 9 bytes are in buf all the same. One full unit of 512 is then written,
  // the unit becomes 1 so that Seek counts bytes, and Truncate at 9 drops the 503 bytes too many.
  ASSERT_TRUE(two.BlockRead(src, buf, 1, n));
  EXPECT_EQ(n, 0u);  // 9 bytes: no whole unit
  ASSERT_TRUE(two.BlockWrite(dst, buf, 1, w));
  ASSERT_TRUE(two.SetUnitSize(dst, 1));
  ASSERT_TRUE(two.Seek(dst, 9));
  ASSERT_TRUE(two.Truncate(dst));
  FileStamp stamp;
  ASSERT_TRUE(two.GetFileTime(src, stamp));
  ASSERT_TRUE(two.SetFileTime(dst, stamp));
  // Puts the finished copy under its real name and ends the use of dst, which is not closed
  // afterwards as src is.
  ASSERT_TRUE(two.CommitCopy(dst, attr::Archive));
  ASSERT_TRUE(two.Close(src));

  EXPECT_EQ(backup.ReadFile("My report.txt"), "long name");
  struct stat st;
  ASSERT_EQ(stat(backup.HostPath("My report.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1700000001);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  std::vector<std::string> names;
  FindState s;
  DirEntry e;
  ASSERT_TRUE(two.FindFirst("A:\\*.*", 0x3F, s, e));
  EXPECT_EQ(e.name, dos);
  EXPECT_EQ(e.attr, attr::Archive);

  // A copy onto the old back-up leaves it whole until the new one is put in
  // place; one given up is thrown away.
  FileHandle again = two.CreateCopy("A:\\" + dos, "C:\\LETTERS\\" + dos, 512, target);
  ASSERT_NE(again, kNoFile);
  EXPECT_TRUE(target.exists);
  EXPECT_EQ(target.attributes, attr::Archive);
  // Closing without CommitCopy is how a copy is given up.
  EXPECT_TRUE(two.Close(again));
  EXPECT_EQ(backup.ReadFile("My report.txt"), "long name");

  // A stamp with only the packed value is taken as local time.
  FileHandle h = two.Create("A:\\PACKED.TXT", 1);
  ASSERT_TRUE(two.SetFileTime(h, FileStamp{PackDosFields(2023, 11, 14, 22, 13, 20)}));
  EXPECT_TRUE(two.Close(h));
  ASSERT_EQ(stat(backup.HostPath("PACKED.TXT").c_str(), &st), 0);
  // 22:13:20 is this second in UTC, so the check relies on local time being UTC.
  EXPECT_EQ(st.st_mtim.tv_sec, 1700000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 0);
}

TEST_F(HostFiles, BlockIoCountsWholeUnits) {
  drive.WriteFile("DATA.BIN", std::string(1000, 'a'));
  FileHandle h = fs.Open("C:\\DATA.BIN", OpenMode::Read, 512);
  ASSERT_NE(h, kNoFile);
  std::uint64_t units = 0;
  ASSERT_TRUE(fs.FileSize(h, units));
  // 1000 / 512 is 1, and the remaining 488 bytes are not counted.
  EXPECT_EQ(units, 1u);
  std::vector<char> buf(75 * 512, 'z');
  std::uint32_t n = 0;
  ASSERT_TRUE(fs.BlockRead(h, buf.data(), 75, n));
  // The count leaves out the last part of a unit, but its bytes are delivered: index 999 holds
  // file data, while index 1000 is untouched. The part is used up as well, so the next read finds
  // nothing.
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(buf[999], 'a');
  EXPECT_EQ(buf[1000], 'z');
  ASSERT_TRUE(fs.BlockRead(h, buf.data(), 75, n));
  EXPECT_EQ(n, 0u);
  std::uint32_t w = 0;
  EXPECT_FALSE(fs.BlockWrite(h, buf.data(), 1, w));  // opened for reading
  EXPECT_EQ(fs.IoErrorCode(), DosError::AccessDenied);
  ASSERT_TRUE(fs.Close(h));
  EXPECT_FALSE(fs.Close(h));
  EXPECT_EQ(fs.IoErrorCode(), DosError::InvalidHandle);
}

TEST_F(HostFiles, TextReadEndsAtByte26) {
  // The literal is split because a hex escape takes in every hex digit that follows, and c and d
  // are such digits.
  drive.WriteFile("T.TXT", std::string("ab\x1a"
                                       "cd",
                                       5));
  drive.WriteFile("U.TXT", "xy");
  for (const auto& [name, want] :
       {std::pair<const char*, const char*>{"C:\\T.TXT", "ab"}, {"C:\\U.TXT", "xy"}}) {
    FileHandle h = fs.Open(name, OpenMode::Read, 1);
    ASSERT_NE(h, kNoFile);
    std::string got;
    std::uint8_t b;
    while (fs.ReadTextByte(h, b)) got.push_back(static_cast<char>(b));
    EXPECT_EQ(got, want);
    // Asking again at the end gives the same answer, even with cd still lying behind byte 26, and
    // the end of the text is not an error.
    EXPECT_FALSE(fs.ReadTextByte(h, b));
    EXPECT_EQ(fs.IoErrorCode(), DosError::None);
    EXPECT_TRUE(fs.Close(h));
  }
}

TEST_F(HostFiles, DirectoriesAndRenames) {
  ASSERT_TRUE(fs.MakeDir("C:\\WORK"));
  EXPECT_FALSE(fs.MakeDir("C:\\work"));
  EXPECT_EQ(fs.IoErrorCode(), DosError::AccessDenied);
  drive.WriteFile("WORK/NOTES.TXT", "n");
  ASSERT_TRUE(fs.Rename("C:\\WORK\\NOTES.TXT", "C:\\WORK\\MEMO.TXT"));
  EXPECT_TRUE(drive.Exists("WORK/MEMO.TXT"));
  drive.WriteFile("WORK/OTHER.TXT", "o");
  // A rename does not replace an existing file, whatever the case of the name asked for, while a
  // host rename would do so silently.
  EXPECT_FALSE(fs.Rename("C:\\WORK\\OTHER.TXT", "C:\\WORK\\memo.txt"));
  EXPECT_EQ(fs.IoErrorCode(), DosError::AccessDenied);
  ASSERT_TRUE(fs.Rename("C:\\WORK\\OTHER.TXT", "C:\\OTHER.TXT"));  // to another directory
  EXPECT_TRUE(drive.Exists("OTHER.TXT"));

  EXPECT_FALSE(fs.RemoveDir("C:\\WORK"));  // not empty
  EXPECT_EQ(fs.IoErrorCode(), DosError::AccessDenied);
  ASSERT_TRUE(fs.Delete("C:\\WORK\\MEMO.TXT"));
  // WORK is empty by now, so being the current directory is the one reason left for refusing to
  // remove it. Once the current directory is the root again, the same call succeeds.
  ASSERT_TRUE(fs.ChangeDir("C:\\WORK"));
  EXPECT_FALSE(fs.RemoveDir("C:\\WORK"));
  EXPECT_EQ(fs.IoErrorCode(), DosError::CurrentDirectory);
  ASSERT_TRUE(fs.ChangeDir("\\"));
  EXPECT_FALSE(fs.RemoveDir("C:\\"));
  EXPECT_NE(fs.IoErrorCode(), DosError::None);
  ASSERT_TRUE(fs.RemoveDir("C:\\WORK"));
  EXPECT_FALSE(drive.Exists("WORK"));
  EXPECT_FALSE(fs.Delete("C:\\NOTHERE.TXT"));
  EXPECT_EQ(fs.IoErrorCode(), DosError::FileNotFound);
}

TEST_F(HostFiles, FirstPendingFailureStaysUntilAsked) {
  EXPECT_FALSE(fs.Delete("C:\\MISSING.TXT"));
  // The second failure must not take the place of the first: the error asked for below is still
  // that of the missing file.
  EXPECT_FALSE(fs.ChangeDir("Q:\\"));
  drive.WriteFile("OK.TXT", "");
  EXPECT_EQ(Attr("C:\\OK.TXT"), attr::Archive);  // later calls still work
  EXPECT_EQ(fs.IoErrorCode(), DosError::FileNotFound);
  // Asking has cleared the pending error, but the text of the reason can still be had afterwards.
  EXPECT_EQ(fs.IoErrorCode(), DosError::None);
  EXPECT_FALSE(fs.FailureReason().empty());
}

TEST(HostDrives, InvalidAndMissingDrives) {
  TempDrive c('C');
  DriveTable table = c.Table();
  // The drive is known but its root does not exist. Its free space can still be told, while
  // entering it is NotReady, unlike Q, which is not in the table and gives InvalidDrive.
  table.SetDrive('E', c.HostPath("not/there"), "/");
  HostFileService fs(table);
  DiskInfo info;
  EXPECT_FALSE(fs.DiskFree('Q', info));
  EXPECT_EQ(fs.IoErrorCode(), DosError::InvalidDrive);
  EXPECT_FALSE(fs.ChangeDir("Q:\\"));
  EXPECT_EQ(fs.IoErrorCode(), DosError::InvalidDrive);
  ASSERT_TRUE(fs.DiskFree('E', info));  // where it would be
  EXPECT_GT(info.totalBytes, 0u);
  EXPECT_FALSE(fs.ChangeDir("E:\\"));
  EXPECT_EQ(fs.IoErrorCode(), DosError::NotReady);
  EXPECT_EQ(fs.DefaultDrive(), 'C');
  ASSERT_TRUE(fs.DiskFree('c', info));
  EXPECT_GE(info.totalBytes, info.freeBytes);
  EXPECT_GT(info.bytesPerCluster, 0u);
}

TEST(HostDrives, StartsInTheStartDirectory) {
  TempDrive c('C');
  c.MakeDir("Src/Game");
  // The start directory is given by its host name and reported by its DOS name.
  HostFileService fs(c.Table("Src/Game"));
  std::string cwd;
  ASSERT_TRUE(fs.GetCurrentDir('\0', cwd));
  EXPECT_EQ(cwd, "C:\\SRC\\GAME");
}

TEST(DriveTables, FromTheEnvironment) {
  TempDrive c('C'), a('A');
  c.MakeDir("work/deep");
  std::string cwd = c.HostPath("work/deep");

  // With no variables set, C is the working directory itself, so there is no start directory below
  // it.
  DriveTable plain = MakeDriveTable({}, cwd);
  EXPECT_EQ(plain.Root('C'), cwd);
  EXPECT_EQ(plain.StartDrive, 'C');
  EXPECT_TRUE(plain.StartDir.empty());
  EXPECT_EQ(plain.FloppyCount, 1);
  EXPECT_FALSE(plain.HasDrive('A'));

  // The working directory lies under both C and D. D's root is the deeper one, which leaves "deep"
  // as the start directory. The relative path for B is resolved against the working directory:
  // work/deep/../floppy is work/floppy.
  DriveTable t = MakeDriveTable({{"GP_DRIVE_C", c.Root()},
                                 {"GP_DRIVE_D", c.HostPath("work")},
                                 {"GP_DRIVE_A", a.Root()},
                                 {"GP_DRIVE_B", "../floppy"}},
                                cwd);
  EXPECT_EQ(t.StartDrive, 'D');  // the deepest root holding the working directory
  EXPECT_EQ(t.StartDir, (std::vector<std::string>{"deep"}));
  EXPECT_EQ(t.Root('b'), c.HostPath("work/floppy"));
  EXPECT_EQ(t.FloppyCount, 2);

  // No drive holds the working directory here, so the start is the root of C.
  DriveTable elsewhere = MakeDriveTable({{"GP_DRIVE_C", a.Root()}, {"GP_FLOPPIES", "4"}}, cwd);
  EXPECT_EQ(elsewhere.StartDrive, 'C');
  EXPECT_TRUE(elsewhere.StartDir.empty());
  EXPECT_EQ(elsewhere.FloppyCount, 4);
  // A count of 9 is not accepted and the default of 1 stands.
  EXPECT_EQ(MakeDriveTable({{"GP_FLOPPIES", "9"}}, cwd).FloppyCount, 1);
}

// Listings of remembered directories are kept; a change to the directory
// must still be seen at once. A directory on a local file system is kept
// under an inotify watch; one holding a symbolic link never is, and is
// kept once its times have settled, hence the wait.
TEST(HostNameCache, SeesChangesToARememberedDirectory) {
  if (!test::TempDrive().SupportsXattrs()) GTEST_SKIP();
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a directory holding a link" : "a plain directory");
    test::TempDrive c('C');
    c.WriteFile("SUB/first long name.txt", "1");
    c.WriteFile("OTHER.TXT", "2");
    if (link) {
      ASSERT_EQ(symlink("../OTHER.TXT", c.HostPath("SUB/OTHER.TXT").c_str()), 0);
    }
    // Must come before the service's first look: a directory changed too recently would not be
    // kept, and the test would pass without trying what is kept.
    ASSERT_TRUE(c.WaitUntilSettled("SUB", kQuickSettling.listings));
    HostFileService fs(c.Table(), 1, kQuickSettling);
    std::string first = "C:\\SUB\\" + PreferredAlias("first long name.txt");
    std::uint8_t a = 0;
    // This call makes the service read and remember the names in SUB.
    ASSERT_TRUE(fs.GetAttributes(first, a));
    ASSERT_EQ(rename(c.HostPath("SUB/first long name.txt").c_str(),
                     c.HostPath("SUB/second long name.txt").c_str()),
              0);
    // The old alias must be gone and the new one found, although the service read the directory
    // before the rename.
    EXPECT_FALSE(fs.GetAttributes(first, a));
    EXPECT_EQ(fs.IoErrorCode(), DosError::FileNotFound);
    EXPECT_TRUE(fs.GetAttributes("C:\\SUB\\" + PreferredAlias("second long name.txt"), a));
  }
}

}  // namespace
}  // namespace gp
