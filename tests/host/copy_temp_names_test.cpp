// The names of copies in progress: the short form is a plain upper-case 8.3
// name a FAT driver keeps in one directory entry, both forms give back the
// writer's pid, and every one of them is private to the program while
// names of users' files that resemble them are not.

#include <gtest/gtest.h>

#include <string>

#include "dos/copy_temp_names.h"
#include "dos/dos_names.h"
#include "host/host_entries.h"

namespace gp {
namespace {

TEST(CopyTempNames, FormsAndTheWriterInThem) {
  struct Case {
    pid_t pid;
    unsigned serial;
    bool shortForm;
    const char* name;
  } cases[] = {
      {1, 1, true, "~GP00001.~01"},
      {12345, 7, true, "~GP009IX.~07"},
      {4194304, 35, true, "~GP2HWCG.~0Z"},  // the largest pid Linux gives
      {99, 1296, true, "~GP0002R.~00"},     // the serial goes round
      {99, 1297, true, "~GP0002R.~01"},
      {60466175, 1, true, "~GPZZZZZ.~01"},
      {60466176, 1, true, ".gpcopy-60466176-1"},  // too large for five digits
      {12345, 7, false, ".gpcopy-12345-7"},
      {2147483647, 4294967295u, false, ".gpcopy-2147483647-4294967295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = CopyTempName(c.pid, c.serial, c.shortForm);
    EXPECT_EQ(name, c.name);
    EXPECT_LT(name.size(), kCopyTempNameMax);
    EXPECT_EQ(IsExactDosName(name), name[0] == '~');
    pid_t writer = 0;
    EXPECT_TRUE(ParseCopyTempName(name, writer));
    EXPECT_EQ(writer, c.pid);
    EXPECT_TRUE(IsPrivateHostName(name));
  }
}

TEST(CopyTempNames, WhatIsPrivateAndWhatIsAUsersFile) {
  struct Case {
    const char* name;
    bool parsed;    // a temporary whose writer is known
    bool private_;  // hidden from every listing
  } cases[] = {
      {"~gp009ix.~07", true, true},  // as a driver may show a short name
      {".gpcopy-12345-7", true, true},
      {".gpcopy-", false, true},  // the prefix alone is the program's
      {".gpcopy-12x-7", false, true},
      {".gpcopy-0-7", false, true},
      {".gpcopy-12345-", false, true},
      {".gpprms.dat.tmp-12", false, true},
      {".GPPRMS.DAT.TMP-12", false, true},
      {"~GPSTUFF.DOC", false, false},
      {"~GP0001.~01", false, false},
      {"~GP000001.~1", false, false},
      {"~GP00001.~001", false, false},
      {"~GX00001.~01", false, false},
      {"GP00001.~01", false, false},
      {"~GP00001.01", false, false},
      {"~GP00001.~0!", false, false},
      {"~GP00-01.~01", false, false},
      {"~WRL0001.TMP", false, false},
      {"gpcopy-12345-7", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pid_t writer = 0;
    EXPECT_EQ(ParseCopyTempName(c.name, writer), c.parsed);
    EXPECT_EQ(IsPrivateHostName(c.name), c.private_);
  }
}

}  // namespace
}  // namespace gp
