// A file backed up here reads as backed up only while it is that same file:
// its change record names it by inode number and birth time. Copies that
// other tools make with the attributes (cp -a, rsync -X), and a file put in
// the place of another with the same time and size, read as changed; a
// rename, a chmod and a re-read do not. A record of an earlier version,
// which names no file, reads as changed once.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "dos/dos_types.h"
#include "host/host_attributes.h"
#include "host/host_file_service.h"
#include "support/file_queries.h"
#include "support/mounted_fs.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::TempDrive;

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The archive bit of every file of C:\DOCS, as a fresh program reads it by
// name and as the tree's count of changed files does.
struct Seen {
  std::map<std::string, bool> byName;
  std::map<std::string, bool> byMarks;
};

Seen Look(const TempDrive& c) {
  HostFileService fs(c.Table());
  Seen seen;
  ForEachEntry(fs, "C:\\DOCS\\*.*", attr::AllEntries & ~attr::Directory, [&](const DirEntry& e) {
    seen.byName[e.name] = (test::AttributesOf(fs, "C:\\DOCS\\" + e.name) & attr::Archive) != 0;
  });
  (void)fs.IoErrorCode();
  FindState search;
  DirEntry e;
  for (bool found = fs.FindFirstMarks("C:\\DOCS\\*.*", attr::AllEntries, search, e); found;
       found = fs.FindNext(search, e)) {
    if ((e.attr & attr::Directory) == 0) seen.byMarks[e.name] = (e.attr & attr::Archive) != 0;
  }
  (void)fs.IoErrorCode();
  return seen;
}

// Backs up C:\DOCS\A.TXT as a back-up does: its attributes stored without
// the archive bit.
void BackUp(const TempDrive& c, const std::string& name = "A.TXT") {
  HostFileService fs(c.Table());
  ASSERT_TRUE(fs.SetAttributes("C:\\DOCS\\" + name, 0)) << fs.FailureReason();
}

TEST(ChangeIdentity, CopiesAndReplacementsReadAsChangedRenamesAndChmodsDoNot) {
  struct Case {
    const char* what;
    const char* file;  // the DOS name looked at afterwards
    bool changed;
    std::function<void(const TempDrive&)> act;
  };
  const Case cases[] = {
      {"cp -a beside it", "B.TXT", true,
       [](const TempDrive& c) {
         ASSERT_EQ(Shell("cp -a " + Quoted(c.HostPath("DOCS/A.TXT")) + " " +
                         Quoted(c.HostPath("DOCS/B.TXT"))),
                   0);
       }},
      {"rsync -aX into another directory", "A.TXT", true,
       [](const TempDrive& c) {
         c.MakeDir("OTHER");
         ASSERT_EQ(Shell("rsync -aX " + Quoted(c.HostPath("DOCS/A.TXT")) + " " +
                         Quoted(c.HostPath("OTHER/"))),
                   0);
         // The copy is looked at in DOCS: A.TXT there goes, the copy comes.
         ASSERT_EQ(unlink(c.HostPath("DOCS/A.TXT").c_str()), 0);
         ASSERT_EQ(rename(c.HostPath("OTHER/A.TXT").c_str(), c.HostPath("DOCS/A.TXT").c_str()), 0);
       }},
      {"replaced by another file of the same time and size", "A.TXT", true,
       [](const TempDrive& c) {
         c.WriteFile("DOCS/NEW.TMP", "other bytes!");
         ASSERT_EQ(Shell("cp -a --attributes-only " + Quoted(c.HostPath("DOCS/A.TXT")) + " " +
                         Quoted(c.HostPath("DOCS/NEW.TMP"))),
                   0);
         ASSERT_EQ(rename(c.HostPath("DOCS/NEW.TMP").c_str(), c.HostPath("DOCS/A.TXT").c_str()), 0);
       }},
      {"renamed", "R.TXT", false,
       [](const TempDrive& c) {
         ASSERT_EQ(rename(c.HostPath("DOCS/A.TXT").c_str(), c.HostPath("DOCS/R.TXT").c_str()), 0);
       }},
      {"chmod", "A.TXT", false,
       [](const TempDrive& c) { ASSERT_EQ(chmod(c.HostPath("DOCS/A.TXT").c_str(), 0640), 0); }},
      {"read again", "A.TXT", false,
       [](const TempDrive& c) { EXPECT_EQ(c.ReadFile("DOCS/A.TXT"), "12 bytes ok!"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDrive c('C');
    if (!c.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
    c.WriteFile("DOCS/A.TXT", "12 bytes ok!");
    c.SetMtime("DOCS/A.TXT", 1700000000, 123456789);
    BackUp(c);
    ASSERT_FALSE(Look(c).byName.at("A.TXT"));
    k.act(c);
    const Seen seen = Look(c);
    ASSERT_EQ(seen.byName.count(k.file), 1u);
    EXPECT_EQ(seen.byName.at(k.file), k.changed);
    EXPECT_EQ(seen.byMarks.at(k.file), k.changed);
    // The file backed up itself stays backed up beside a copy of it.
    if (seen.byName.count("A.TXT") != 0 && std::string(k.file) != "A.TXT") {
      EXPECT_FALSE(seen.byName.at("A.TXT"));
    }
  }
}

// What an earlier version wrote: a record of 21 to 28 bytes, without the
// file's identity. It reads as changed, and the next back-up writes a record
// that holds.
TEST(ChangeIdentity, ARecordWithoutIdentityReadsAsChangedOnce) {
  TempDrive c('C');
  if (!c.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
  c.WriteFile("DOCS/A.TXT", "12 bytes ok!");
  c.SetMtime("DOCS/A.TXT", 1700000000, 5);
  BackUp(c);
  const std::string value = *c.GetXattr("DOCS/A.TXT", kDosAttribXattr);
  const std::optional<ChangeRecord> now =
      ParseChangeRecord(*c.GetXattr("DOCS/A.TXT", kChangeRecordXattr));
  ASSERT_TRUE(now && now->identified);
  ChangeRecord old{1700000000, 5, 12, ChangeRecordKey(value), false, 0, std::nullopt};
  const std::string oldBytes = FormatChangeRecord(old);
  ASSERT_EQ(oldBytes.size(), 20 + value.size());
  c.SetXattr("DOCS/A.TXT", kChangeRecordXattr, oldBytes);
  EXPECT_TRUE(Look(c).byName.at("A.TXT"));
  EXPECT_TRUE(Look(c).byMarks.at("A.TXT"));
  BackUp(c);
  EXPECT_FALSE(Look(c).byName.at("A.TXT"));
}

// On a drive without extended attributes the record in .gpattrib names the
// file by its inode number where those last (ramfs), and by its path alone
// where they do not (FAT through fusefat, whose numbers change with a
// rename): there a renamed file stays backed up as before.
TEST(ChangeIdentity, StoresNameTheFileWhereInodeNumbersLast) {
  for (const test::FsKind kind : {test::FsKind::Ramfs, test::FsKind::Fat}) {
    SCOPED_TRACE(test::FsName(kind));
    TempDrive c('C');
    test::MountedFs mount;
    if (std::string why = mount.Mount(kind, c.Root()); !why.empty()) {
      std::cout << "not tried on " << test::FsName(kind) << ": " << why << "\n";
      continue;
    }
    c.WriteFile("DOCS/A.TXT", "12 bytes ok!");
    c.WriteFile("DOCS/B.TXT", "12 bytes ok!");
    c.SetMtime("DOCS/A.TXT", 1700000000, 0);
    {
      HostFileService fs(c.Table());
      for (const char* name : {"C:\\DOCS\\A.TXT", "C:\\DOCS\\B.TXT"})
        ASSERT_TRUE(fs.SetAttributes(name, 0)) << fs.FailureReason();
      ASSERT_TRUE(fs.Rename("C:\\DOCS\\B.TXT", "C:\\DOCS\\R.TXT")) << fs.FailureReason();
      ASSERT_TRUE(fs.FinishCommand()) << fs.FailureReason();
    }
    EXPECT_FALSE(Look(c).byName.at("A.TXT"));
    EXPECT_FALSE(Look(c).byName.at("R.TXT"));
    if (kind != test::FsKind::Ramfs) continue;
    // Put in its place by another file with the same time, size and name.
    c.WriteFile("DOCS/NEW.TMP", "other bytes!");
    c.SetMtime("DOCS/NEW.TMP", 1700000000, 0);
    ASSERT_EQ(rename(c.HostPath("DOCS/NEW.TMP").c_str(), c.HostPath("DOCS/A.TXT").c_str()), 0);
    EXPECT_TRUE(Look(c).byName.at("A.TXT"));
  }
}

}  // namespace
}  // namespace gp
