// Drives the host cannot serve as asked: a drive root that is no readable
// directory, and wildcard searches over names with and without extensions on
// a real directory. (File systems without user extended attributes:
// attrib_store_test.cpp.)

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/host_file_service.h"
#include "support/file_queries.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::TempDrive;

// A drive whose root is a regular file, or a directory the process may not
// read: every call fails with a code the caller can test, and nothing is made
// anywhere.
TEST(DriveFailures, ARootThatIsNoReadableDirectory) {
  TempDrive c('C');
  c.WriteFile("plain-file", "not a directory");
  c.MakeDir("locked");
  DriveTable table = c.Table();
  table.SetDrive('E', c.HostPath("plain-file"), "/");
  table.SetDrive('F', c.HostPath("locked"), "/");
  chmod(c.HostPath("locked").c_str(), 0);
  std::vector<char> letters = {'E'};
  if (geteuid() != 0) letters.push_back('F');  // root reads it all the same
  HostFileService fs(table);

  for (char letter : letters) {
    SCOPED_TRACE(letter);
    const std::string root = std::string(1, letter) + ":\\";
    FindState s;
    DirEntry e;
    EXPECT_FALSE(fs.FindFirst(root + "*.*", 0x3F, s, e));
    EXPECT_NE(fs.IoErrorCode(), DosError::None);
    EXPECT_FALSE(fs.ChangeDir(root));
    EXPECT_NE(fs.IoErrorCode(), DosError::None);
    EXPECT_EQ(fs.Create(root + "NEW.TXT", 1), kNoFile);
    EXPECT_NE(fs.IoErrorCode(), DosError::None);
    EXPECT_FALSE(fs.MakeDir(root + "SUB"));
    EXPECT_NE(fs.IoErrorCode(), DosError::None);
    std::uint8_t a = 0;
    EXPECT_FALSE(fs.GetAttributes(root + "NEW.TXT", a));
    EXPECT_NE(fs.IoErrorCode(), DosError::None);
  }
  chmod(c.HostPath("locked").c_str(), 0700);
  EXPECT_EQ(c.ReadFile("plain-file"), "not a directory");
  EXPECT_FALSE(c.Exists("NEW.TXT"));
  EXPECT_FALSE(c.Exists("locked/NEW.TXT"));
  EXPECT_FALSE(c.Exists("locked/SUB"));
  std::string cwd;
  ASSERT_TRUE(fs.GetCurrentDir('\0', cwd));
  EXPECT_EQ(cwd, "C:\\");  // the failed changes left the default drive alone
}

// The patterns of a directory listing against names with and without an
// extension, through a real search.
TEST(DriveFailures, WildcardsOverNamesWithAndWithoutExtensions) {
  TempDrive c('C');
  for (const char* name :
       {"A", "AB", "ABC", "A.TXT", "AB.TXT", "ABC.TXT", "OLD", "OLD.BAK", "OLDER.C", "X.BAK"}) {
    c.WriteFile(std::string("D/") + name, "");
  }
  HostFileService fs(c.Table());
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*.*",
       {".", "..", "A", "A.TXT", "AB", "AB.TXT", "ABC", "ABC.TXT", "OLD", "OLD.BAK", "OLDER.C",
        "X.BAK"}},
      {"*", {".", "..", "A", "AB", "ABC", "OLD"}},
      {"*.BAK", {"OLD.BAK", "X.BAK"}},
      {"OLD*.*", {"OLD", "OLD.BAK", "OLDER.C"}},
      {"A?.TXT", {"A.TXT", "AB.TXT"}},
      {"A?", {"A", "AB"}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(test::ListNames(fs, std::string("C:\\D\\") + k.pattern), k.names) << k.pattern;
}

}  // namespace
}  // namespace gp
