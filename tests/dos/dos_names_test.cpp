#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dos/dos_names.h"

namespace gp {
namespace {

TEST(DosNames, ValidEightThreeNames) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"README.TXT", true},
      {"readme.txt", true},
      {"A", true},
      {"ABCDEFGH.IJK", true},
      {"ABCDEFGHI", false},
      {"ABC.DEFG", false},
      {"", false},
      {".", false},
      {"..", false},
      {".PROFILE", false},
      {"A.", false},
      {"A.B.C", false},
      {"MY FILE", false},
      {"A\\B", false},
      {"A/B", false},
      {"A*", false},
      {"A?.TXT", false},
      {"K~1.BAK", true},
      {"$X{}!_.@#%&", false},
      {"$X{}!_.@#%", true},
      {"caf\xc3\xa9", false},
      {"A:B", false},
      {"A+B", false},
      {"TAB\t", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDosName(c.name), c.valid) << c.name;
  }
  EXPECT_FALSE(IsValidDosName(std::string("AB\0C", 4)));
}

TEST(DosNames, AliasFormFromTheHostName) {
  struct Case {
    const char* host;
    const char* prefix;  // alias without its two hex digits
    const char* ext;
  } cases[] = {
      {"My report.txt", "MYREP~", ".TXT"},
      {"letter to the bank.text", "LETTE~", ".TEX"},
      {".profile", "PROFI~", ""},
      {"archive.tar.gz", "ARCHI~", ".GZ"},
      {"\xe6\x97\xa5\xe6\x9c\xac.txt", "_~", ".TXT"},
      {"readme.txt", "READM~", ".TXT"},
  };
  for (const Case& c : cases) {
    std::string alias = PreferredAlias(c.host);
    std::string prefix = c.prefix;
    EXPECT_EQ(alias.substr(0, prefix.size()), prefix) << c.host;
    EXPECT_EQ(alias.substr(prefix.size() + 2), c.ext) << c.host;
    EXPECT_TRUE(IsValidDosName(alias)) << alias;
  }
}

TEST(DosNames, NativeNamesKeepTheirNameAndOthersGetAliases) {
  std::vector<std::string> host = {"readme.txt", "MAIN.C", "My report.txt", ".bashrc", "Makefile"};
  std::vector<std::string> dos = AssignDosNames(host);
  EXPECT_EQ(dos[0], "README.TXT");
  EXPECT_EQ(dos[1], "MAIN.C");
  EXPECT_EQ(dos[2], PreferredAlias("My report.txt"));
  EXPECT_EQ(dos[3], PreferredAlias(".bashrc"));
  EXPECT_EQ(dos[4], "MAKEFILE");
}

TEST(DosNames, AliasIsStableWhateverElseIsInTheDirectory) {
  const std::string name = "Quarterly figures 2024.xlsx";
  std::string alone = AssignDosNames({name})[0];
  std::vector<std::string> crowd = {name};
  for (int i = 0; i < 200; ++i) crowd.push_back("other file " + std::to_string(i) + ".dat");
  EXPECT_EQ(AssignDosNames(crowd)[0], alone);
  std::reverse(crowd.begin(), crowd.end());
  EXPECT_EQ(AssignDosNames(crowd).back(), alone);
}

TEST(DosNames, ADirectoryOfPlainDosNamesKeepsThemIndexForIndex) {
  // Unsorted, with a tilde that looks like an alias: still each its own.
  std::vector<std::string> host = {"ZED.TXT", "READM~00.TXT", "A", "MAIN.C", "B_1.X"};
  EXPECT_EQ(AssignDosNames(host), host);
  host.push_back("main.c");  // a case variant: the exact name still wins
  std::vector<std::string> dos = AssignDosNames(host);
  EXPECT_EQ(dos[3], "MAIN.C");
  EXPECT_NE(dos[5], "MAIN.C");
}

TEST(DosNames, EveryEntryGetsItsOwnName) {
  // Many long names sharing base and extension exhaust the 256 two-digit
  // aliases; case variants of one native name collide too.
  std::vector<std::string> host = {"README.TXT", "readme.txt", "ReadMe.txt", "READM~00.TXT"};
  for (int i = 0; i < 600; ++i) host.push_back("report number " + std::to_string(i) + ".txt");
  std::vector<std::string> dos = AssignDosNames(host);
  std::set<std::string> seen;
  for (std::size_t i = 0; i < dos.size(); ++i) {
    ASSERT_TRUE(IsValidDosName(dos[i])) << host[i] << " -> " << dos[i];
    EXPECT_TRUE(seen.insert(dos[i]).second) << "duplicate " << dos[i];
  }
  EXPECT_EQ(dos[0], "README.TXT");    // the exact upper-case name wins
  EXPECT_EQ(dos[3], "READM~00.TXT");  // a native name is never displaced by an alias
  EXPECT_NE(dos[1], "README.TXT");
}

// Long names alike in their first letters and extension, as a generated
// series is.
std::vector<std::string> LookAlikes(int count) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    names.push_back("File " + std::to_string(100000 + i) + " of the list.dat");
  return names;
}

TEST(DosNames, ACrowdOfLookAlikesGetsTheNamesAOneByOneSearchGives) {
  // 4,500 names of one shape fill its two- and three-digit aliases, so the
  // last ones are given past shapes already full.
  const std::vector<std::string> host = LookAlikes(4500);
  const std::vector<std::string> dos = AssignDosNames(host);
  std::vector<std::string> sorted = host;
  std::sort(sorted.begin(), sorted.end());
  std::set<std::string> taken;
  std::map<std::string, std::string> expected;
  for (const std::string& name : sorted)
    expected[name] = FreeAlias(name, [&](const std::string& a) { return taken.insert(a).second; });
  for (std::size_t i = 0; i < host.size(); ++i) ASSERT_EQ(dos[i], expected[host[i]]) << host[i];
}

TEST(DosNames, PastTheLastAliasOfAShapeNamesStayEmpty) {
  // 256 + 4,096 + 65,536 aliases share the base FIL; the rest get none.
  const std::vector<std::string> host = LookAlikes(70000);
  const std::vector<std::string> dos = AssignDosNames(host);
  std::set<std::string> seen;
  std::size_t empty = 0;
  for (const std::string& name : dos) {
    if (name.empty()) {
      ++empty;
      continue;
    }
    ASSERT_TRUE(IsValidDosName(name)) << name;
    ASSERT_TRUE(seen.insert(name).second) << "duplicate " << name;
  }
  EXPECT_EQ(seen.size(), 256u + 4096u + 65536u);
  EXPECT_EQ(empty, 70000u - seen.size());
}

TEST(DosNames, ResolutionFindsExactlyTheEntryOfThatName) {
  std::vector<std::string> host = {"readme.txt", "ReadMe.TXT", "My report.txt", "MAIN.C", "notes"};
  std::vector<std::string> dos = AssignDosNames(host);
  for (std::size_t i = 0; i < host.size(); ++i) {
    EXPECT_EQ(FindDosName(host, dos[i]), static_cast<int>(i)) << dos[i];
    std::string lower = dos[i];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(FindDosName(host, lower), static_cast<int>(i)) << lower;
  }
  EXPECT_EQ(FindDosName(host, "MISSING.TXT"), -1);
  EXPECT_EQ(FindDosName(host, "My report.txt"), -1);  // host names are not DOS names
  EXPECT_EQ(FindDosName(host, "MYREP~ZZ.TXT"), -1);
}

// Only a name that is more than its DOS name in another case is shown.
TEST(DosNames, TheHostNameBesideADosNameOnlyWhereItDiffers) {
  struct Case {
    const char* dos;
    const char* host;
    const char* beside;
  } cases[] = {
      {"README.TXT", "README.TXT", ""},
      {"README.TXT", "readme.txt", ""},
      {"README.TXT", "ReadMe.Txt", ""},
      {"LETTE~53.TXT", "Letter to the bank.txt", "Letter to the bank.txt"},
      {"READM~1C.TXT", "README.txt ", "README.txt "},
      {"RSUM~AA.TXT", "r\xc3\xa9sum\xc3\xa9.txt", "r\xc3\xa9sum\xc3\xa9.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(HostNameBeside(c.dos, c.host), c.beside) << c.host;
}

}  // namespace
}  // namespace gp
