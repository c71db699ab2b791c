// The unattended back-up through its command line, on real directories
// with real extended attributes.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "app/backup_fixture.h"
#include "ops/backup_log.h"
#include "support/ordinary_user.h"

namespace gp::test {
namespace {

namespace fs = std::filesystem;

// Runs the back-up command line from a source tree on C to a destination on D and checks what it
// prints, what it leaves on both sides and what it records. A test writes files, calls RunBackup
// with the arguments that follow --backup, then compares the trees through DestFile, StatOf and
// ChangedFiles. State passes from one run to the next in the trees themselves: a copied file stops
// reading as changed and a rewritten one reads as changed again, so the order of writes and runs
// within a test matters. The escaping of names is checked apart, without the fixture.
class BackupCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!src.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes in " << src.Root();
  }
  // The directory "backup" is not made here, so a first run has to create it, and a test can tell
  // from its absence that a run wrote nothing.
  std::string Dest(std::string_view rel = {}) const {
    return rel.empty() ? dst.Root() + "/backup" : dst.Root() + "/backup/" + std::string(rel);
  }
  // A file that cannot be opened reads as an empty string, so comparing with non-empty content
  // also proves that the copy exists.
  std::string DestFile(std::string_view rel) const {
    std::ifstream in(Dest(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A file that reads as backed up: its stored bit clear, no change record.
  void BackedUp(std::string_view rel, std::string_view content) {
    src.WriteFile(rel, content);
    // The length 4 keeps the closing NUL in the stored value; built from the literal alone, the
    // string would end after "0x0".
    src.SetXattr(rel, "user.DOSATTRIB", std::string("0x0\0", 4));
  }
  // Three levels, long and case-twin names, modes, times and a hole.
  void MakeTree() {
    src.WriteFile("README.TXT", "top");
    src.WriteFile("src/main.c", "int main;");
    src.WriteFile("src/lib/Util.C", "upper");
    src.WriteFile("src/lib/util.c", "lower");
    src.WriteFile("My Documents/Letter to the bank.txt", "dear bank");
    src.WriteFile("src/run.sh", "#!/bin/sh\n");
    chmod(src.HostPath("src/run.sh").c_str(), 0750);
    src.WriteFile("src/lib/deep/frozen.txt", "read only");
    // The mode is set after the write, because an ordinary user could not open a 0444 file for
    // writing. The file must still be marked in the source once it is copied.
    chmod(src.HostPath("src/lib/deep/frozen.txt").c_str(), 0444);
    // Set after the write, which would reset the time. The odd nanoseconds show up a copy that
    // keeps whole seconds only.
    src.SetMtime("src/main.c", 1'600'000'000, 123'456'789);
    {
      // The inner block closes the stream, so the data is on disk before a run. Seeking 8 MiB
      // ahead and writing 3 bytes gives a size of 8388611 with almost nothing allocated.
      std::ofstream sparse(src.HostPath("src/hole.bin"), std::ios::binary);
      sparse.seekp(8 << 20);
      sparse << "end";
    }
    BackedUp("src/old.txt", "already backed up");
    // The only file in its directory, so "archive" must not appear in the destination at all.
    BackedUp("archive/done.txt", "also backed up");
    fs::create_symlink("main.c", src.HostPath("src/link.c"));
  }

  TempDrive src{'C'};
  TempDrive dst{'D'};
};

TEST_F(BackupCommand, CopiesEveryChangedFileUnderItsRelativePathAndMarksIt) {
  MakeTree();
  const BackupRun run = RunBackup({src.Root(), Dest()});
  ASSERT_EQ(run.code, 0) << run.err;
  // The seven small files hold 50 bytes and the sparse one 8388611, together 8388661. The five
  // directories are the root, "My Documents", "src", "src/lib" and "src/lib/deep"; "archive" has
  // nothing to copy and is not counted.
  EXPECT_EQ(run.out, "8 files copied (8388661 bytes) from 5 directories, 0 failed\n");
  EXPECT_EQ(run.err, "");  // not a terminal: no progress
  const std::vector<std::pair<std::string, std::string>> copies = {
      {"README.TXT", "top"},
      {"src/main.c", "int main;"},
      {"src/lib/Util.C", "upper"},
      {"src/lib/util.c", "lower"},
      {"src/run.sh", "#!/bin/sh\n"},
      {"src/lib/deep/frozen.txt", "read only"},
      {"My Documents/Letter to the bank.txt", "dear bank"}};
  for (const auto& [rel, content] : copies) {
    SCOPED_TRACE(rel);
    EXPECT_EQ(DestFile(rel), content);
    const struct stat s = StatOf(src.HostPath(rel));
    const struct stat d = StatOf(Dest(rel));
    EXPECT_EQ(d.st_mode, s.st_mode);
    EXPECT_EQ(d.st_mtim.tv_sec, s.st_mtim.tv_sec);
    EXPECT_EQ(d.st_mtim.tv_nsec, s.st_mtim.tv_nsec);
  }
  const struct stat hole = StatOf(Dest("src/hole.bin"));
  EXPECT_EQ(hole.st_size, (8 << 20) + 3);
  // st_blocks counts units of 512 bytes whatever the file system's block size. Under 1 MiB
  // allocated for a file of over 8 MiB means that the hole was kept.
  EXPECT_LT(hole.st_blocks * 512, 1 << 20) << "the hole was filled";
  // What was backed up before, and the link, are not copied.
  EXPECT_FALSE(fs::exists(Dest("src/old.txt")));
  EXPECT_FALSE(fs::exists(Dest("archive")));
  // symlink_status looks at the link itself, so even a copied link that leads nowhere would be
  // found.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Dest("src/link.c"))));
  EXPECT_EQ(ChangedFiles(src.Root()), std::vector<std::string>{});
  // The copies carry the archive bit; the record is no changed file.
  const std::vector<std::string> changedThere = ChangedFiles(Dest());
  // The list above has seven files; the one added is src/hole.bin, which is checked by its size
  // and blocks instead of its content.
  EXPECT_EQ(changedThere.size(), copies.size() + 1);
  EXPECT_EQ(std::count(changedThere.begin(), changedThere.end(), std::string(kBackupLogName)), 0);
}

TEST_F(BackupCommand, ASecondRunCopiesNothingAndAChangeGoesOverItsOlderBackUp) {
  MakeTree();
  ASSERT_EQ(RunBackup({src.Root(), Dest()}).code, 0);
  BackupRun again = RunBackup({src.Root(), Dest()});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out, "0 files copied (0 bytes) from 0 directories, 0 failed\n");

  // Rewriting the file makes it read as changed again. Its new text is 14 bytes long, the count
  // expected in the summary.
  src.WriteFile("src/lib/util.c", "lower, changed");
  again = RunBackup({src.Root(), Dest()});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out, "1 files copied (14 bytes) from 1 directories, 0 failed\n");
  EXPECT_EQ(DestFile("src/lib/util.c"), "lower, changed");
  // The case twin in the same directory must not be overwritten by the newer copy.
  EXPECT_EQ(DestFile("src/lib/Util.C"), "upper");
  EXPECT_EQ(ChangedFiles(src.Root()), std::vector<std::string>{});
  // No temporary is left beside the copies.
  for (const auto& e : fs::recursive_directory_iterator(Dest()))
    EXPECT_EQ(e.path().filename().string().rfind(".gpcopy-", 0), std::string::npos) << e.path();
}

// Directories whose names differ only in case, one of them its own DOS
// name: each file lands in the directory of its own host name, in a
// destination that holds the twins already and in one that does not.
TEST_F(BackupCommand, DirectoriesThatDifferOnlyInCaseKeepTheirOwnCopies) {
  const std::vector<std::pair<std::string, std::string>> files = {{"DOCS/A.TXT", "upper a"},
                                                                  {"docs/A.TXT", "lower a"},
                                                                  {"Docs/B.TXT", "mixed b"},
                                                                  {"DOCS/SUB/C.TXT", "upper c"},
                                                                  {"docs/SUB/C.TXT", "lower c"}};
  for (bool twinsThere : {false, true}) {
    SCOPED_TRACE(twinsThere ? "twins in the destination" : "empty destination");
    // Clears the first pass's copies and record, so that the second pass starts with the bare twin
    // directories only.
    fs::remove_all(Dest());
    if (twinsThere)
      for (const char* d : {"docs/SUB", "Docs", "DOCS"}) fs::create_directories(Dest(d));
    // Written anew in each pass: the run before has marked these files as backed up, and without a
    // fresh write the second pass would copy none.
    for (const auto& [rel, content] : files) src.WriteFile(rel, content);
    const BackupRun run = RunBackup({src.Root(), Dest()});
    ASSERT_EQ(run.code, 0) << run.err;
    // rfind with position 0 matches at the start only, so this tests for a prefix and leaves the
    // byte count open.
    EXPECT_EQ(run.out.rfind("5 files copied", 0), 0u) << run.out;
    for (const auto& [rel, content] : files) EXPECT_EQ(DestFile(rel), content) << rel;
    // B.TXT belongs to "Docs" alone; finding it under either twin would mean that the directories
    // had been mixed up.
    EXPECT_FALSE(fs::exists(Dest("DOCS/B.TXT")));
    EXPECT_FALSE(fs::exists(Dest("docs/B.TXT")));
    EXPECT_EQ(ChangedFiles(src.Root()), std::vector<std::string>{});
  }
}

TEST_F(BackupCommand, ADryRunNamesTheFilesAndChangesNothing) {
  MakeTree();
  // Held as an optional, so that an attribute which was absent before must still be absent
  // afterwards.
  const std::optional<std::string> before = src.GetXattr("src/main.c", "user.DOSATTRIB");
  const BackupRun run = RunBackup({src.Root(), Dest(), "--dry-run"});
  EXPECT_EQ(run.code, 0) << run.err;
  // A directory's own files come before those of its subdirectories, and the summary is the one a
  // real run would print.
  EXPECT_EQ(run.out,
            "README.TXT\n"
            "My Documents/Letter to the bank.txt\n"
            "src/hole.bin\n"
            "src/main.c\n"
            "src/run.sh\n"
            "src/lib/Util.C\n"
            "src/lib/util.c\n"
            "src/lib/deep/frozen.txt\n"
            "8 files copied (8388661 bytes) from 5 directories, 0 failed\n");
  EXPECT_FALSE(fs::exists(Dest()));
  EXPECT_EQ(src.GetXattr("src/main.c", "user.DOSATTRIB"), before);
  EXPECT_EQ(ChangedFiles(src.Root()).size(), 8u);
}

TEST_F(BackupCommand, UsageErrorsTouchNothing) {
  src.WriteFile("a.txt", "a");
  // A path through this link lies in the source although its text begins with the destination's
  // root, so comparing path strings would not notice it.
  fs::create_directory_symlink(src.Root(), dst.HostPath("to-source"));
  const struct Case {
    // RunBackup puts --backup in front, so an empty list stands for the option given alone.
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "--backup needs a source and a destination"},
      {{src.Root()}, "--backup needs a source and a destination"},
      {{dst.HostPath("missing"), Dest()}, "is no directory"},
      {{src.Root(), src.HostPath("inside")}, "is inside the source"},
      {{src.Root(), src.Root()}, "is inside the source"},
      {{src.Root(), dst.HostPath("to-source/x")}, "is inside the source"},
      {{src.Root(), src.Root() + "/../" + fs::path(src.Root()).filename().string() + "/y"},
       "is inside the source"},
      {{src.Root(), Dest(), "--fast"}, "unknown option '--fast'"},
      {{src.Root(), Dest(), "-n"}, "unknown option '-n'"},
      {{src.Root(), Dest(), "--log"}, "--log needs a file"},
      {{src.Root(), Dest(), "--log", src.HostPath("gp.log")}, "is inside the source"},
      {{src.Root(), Dest(), dst.HostPath("third")}, "one source and one destination"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const BackupRun run = RunBackup(c.args);
    // Code 2 is for a command line that is refused; a run in which single files fail ends with 1.
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(fs::exists(Dest()));
  EXPECT_FALSE(fs::exists(src.HostPath("inside")));
  EXPECT_FALSE(fs::exists(src.HostPath("gp.log")));
  // The file still reads as changed, so no refused command line got as far as marking it.
  EXPECT_EQ(ChangedFiles(src.Root()), std::vector<std::string>{"a.txt"});
}

TEST_F(BackupCommand, TheRecordTellsEachRunWithItsFilesAndSummary) {
  src.WriteFile("a/first.txt", "1");
  src.WriteFile(std::string("a/new\nline.txt"), "22");
  // Valid UTF-8 beside a tab and a control character: the first must reach the record as it is,
  // the other two escaped.
  src.WriteFile(std::string("a/caf\xC3\xA9\t\x01.txt"), "333");
  ASSERT_EQ(RunBackup({src.Root(), Dest()}).code, 0);
  src.WriteFile("a/first.txt", "1 again");
  // Lies beside the back-up directory, since a log inside the source is refused.
  const std::string own = dst.HostPath("own.log");
  ASSERT_EQ(RunBackup({src.Root(), Dest(), "--log", own}).code, 0);
  ASSERT_EQ(RunBackup({src.Root(), Dest()}).code, 0);

  const std::vector<std::string> lines = Lines(DestFile(std::string(kBackupLogName)));
  // The first run gives a start line, three copies and a summary, the third a start line and a
  // summary: 5 + 2 = 7. The second run wrote to its own log and adds nothing here.
  ASSERT_EQ(lines.size(), 7u) << DestFile(std::string(kBackupLogName));
  const std::regex start(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4} back-up of (.*) to (.*))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, start)) << lines[0];
  // The record holds resolved paths, so both sides are compared in canonical form.
  EXPECT_EQ(m[1].str(), fs::canonical(src.Root()).string());
  EXPECT_EQ(m[2].str(), fs::canonical(Dest()).string());
  // Tabs separate the fields and a newline ends the entry, so either one inside a name has to be
  // escaped for the line to be split correctly.
  EXPECT_EQ(lines[1], "copied\ta/caf\xC3\xA9\\x09\\x01.txt\t3");
  EXPECT_EQ(lines[2], "copied\ta/first.txt\t1");
  EXPECT_EQ(lines[3], "copied\ta/new\\x0Aline.txt\t2");
  EXPECT_EQ(lines[4], "3 files copied (6 bytes) from 1 directories, 0 failed");
  EXPECT_TRUE(std::regex_match(lines[5], start)) << lines[5];
  EXPECT_EQ(lines[6], "0 files copied (0 bytes) from 0 directories, 0 failed");
  const std::vector<std::string> mine = Lines(DestFile("../own.log"));
  ASSERT_EQ(mine.size(), 3u);
  // Only the rewritten file was left for this run; "1 again" is 7 bytes.
  EXPECT_EQ(mine[1], "copied\ta/first.txt\t7");
}

TEST(BackupLogNames, ControlCharactersAndBrokenUtf8AreEscaped) {
  // Well-formed multi-byte characters pass unchanged, while each byte of a malformed sequence is
  // escaped by itself. The backslash is doubled, so a name that really contains "\x0A" as text
  // cannot be taken for an escaped newline.
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xE2\x82\xAC and \xF0\x9F\x98\x80", "\xE2\x82\xAC and \xF0\x9F\x98\x80"},
      {"new\nline", "new\\x0Aline"},
      {"\x1B[31mred", "\\x1B[31mred"},
      {"del\x7F", "del\\x7F"},
      {"back\\slash", "back\\\\slash"},
      {"latin1 \xE9t\xE9", "latin1 \\xE9t\\xE9"},
      {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
      {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
      {"cut \xE2\x82", "cut \\xE2\\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapedName(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace gp::test
