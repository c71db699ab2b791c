/*
 * Runs two matchers, one for DOS names and one for host names, over tables of pattern, name and
 * expected answer. Both tables turn on the same split: pattern and name each have a base and an
 * extension, the halves are matched apart, and a pattern without a dot asks for an empty
 * extension. A failed row prints its pattern and name, and the loop goes on.
 */
#include <gtest/gtest.h>

#include "dos/dos_wildcard.h"

namespace gp {
namespace {

// A question mark also accepts the end of a part: A?.TXT takes A.TXT. But ?B refuses B, because
// the question mark uses up the B and nothing is left for the pattern's own B. What follows a star
// in the same part is not compared, so A*B.* takes AXYZ.C.
TEST(DosWildcard, Matching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "MAKEFILE", true},
      {"*.*", "A.B", true},
      {"*", "MAKEFILE", true},
      {"*", "README.TXT", false},
      {"*.BAK", "OLD.BAK", true},
      {"*.BAK", "OLD.BA", false},
      {"*.BAK", "OLD", false},
      {"*.bak", "OLD.BAK", true},
      {"OLD*.*", "OLD.TXT", true},
      {"OLD*.*", "OLDER.C", true},
      {"OLD*.*", "OLD", true},
      {"OLD*.*", "BOLD.TXT", false},
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"A?.TXT", "AB.TX", false},
      {"?B", "AB", true},
      {"?B", "B", false},
      {"README.TXT", "readme.txt", true},
      {"README.TXT", "README.TX", false},
      {"*.?", "A.C", true},
      {"*.?", "A", true},
      {"*.?", "A.CC", false},
      {"A*B.*", "AXYZ.C", true},
      {"*.", "MAKEFILE", true},
      {"*.", "A.B", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

// A host name splits at its last dot, and each part is matched whole: no
// part is cut to 8 or 3 characters first.
TEST(DosWildcard, HostNames) {
  struct Case {
    const char* pattern;
    const char* hostName;
    bool match;
  } cases[] = {
      {"*.BAK", "Long name.bak", true},
      {"*.BAK", "notes.bakery", false},
      {"*.BAK", "archive.tar.bak", true},
      {"*.TAR", "archive.tar.bak", false},
      {"*.*", "notes.bakery", true},
      {"*.*", "Makefile of mine", true},
      {"*", "Makefile of mine", true},
      {"*", "notes.bakery", false},
      {"NOTES.*", "notes.bakery", true},
      {"NOTES*.BAK", "notes.bakery", false},
      {"????????.*", "Long name.bak", false},  // nine characters before the dot
      {"?????????.*", "Long name.bak", true},
      {"*.?", "notes.b", true},
      {"*.", "trailing.", true},
      {"README.TXT", "readme.txt", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostNameWildcardMatch(c.pattern, c.hostName), c.match)
        << c.pattern << " vs " << c.hostName;
  }
}

}  // namespace
}  // namespace gp
