#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ops/engine_fixture.h"

namespace gp::test {
namespace {

using CopyOneFileTest = EngineTest;

// The block loop writes whole units and cuts afterwards: sizes around the
// unit and the block show stale bytes left behind or data cut off.
TEST_F(CopyOneFileTest, CopiesExactlyWithTimeAndArchiveBits) {
  const std::vector<std::size_t> sizes = {0, 1, 512, 1000, 38400, 38401, 3 * 38400 + 7};
  unsigned seed = 0;
  for (std::size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    std::string name = std::to_string(size);
    name.insert(0, 1, 'F').append(".DAT");
    const std::string content = Pattern(size, ++seed);
    Source(name, content);
    const int docsBefore = docs.ArchiveCount;
    const int destBefore = destRoot.ArchiveCount;

    EXPECT_TRUE(Copy(name));
    EXPECT_FALSE(stop.Raised);
    EXPECT_EQ(Messages(), 0u);
    EXPECT_TRUE(a.ReadFile(name) == content) << "copy differs";
    const timespec t = Mtime(a, name);
    EXPECT_EQ(t.tv_sec, kSourceSec);
    EXPECT_EQ(t.tv_nsec, kSourceNsec);
    EXPECT_EQ(Attr("C:\\DOCS\\" + name), 0);
    EXPECT_EQ(Attr("A:\\" + name), attr::Archive);
    EXPECT_EQ(docs.ArchiveCount, docsBefore - 1);
    EXPECT_EQ(destRoot.ArchiveCount, destBefore + 1);

    // The program sees the same packed date and time on both.
    FindState s1, s2;
    DirEntry e1, e2;
    ASSERT_TRUE(fs->FindFirst("C:\\DOCS\\" + name, 0x27, s1, e1));
    ASSERT_TRUE(fs->FindFirst("A:\\" + name, 0x27, s2, e2));
    EXPECT_EQ(e1.time, e2.time);
    EXPECT_EQ(e2.size, size);
  }
  // The copy's archive bit is stored where Samba and the DOS emulators look.
  const auto stored = a.GetXattr("F512.DAT", "user.DOSATTRIB");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->substr(0, 4), "0x20");
}

// Read-only, hidden and system travel to the copy; the source keeps them and
// loses only its archive bit, and a read-only bit lifted for the copy is back.
TEST_F(CopyOneFileTest, CarriesAttributesToTheCopy) {
  struct Case {
    const char* name;
    std::uint8_t attributes;
  };
  const Case cases[] = {
      {"RO.TXT", attr::ReadOnly | attr::Archive},
      {"HID.TXT", attr::Hidden | attr::Archive},
      {"SYS.TXT", attr::System | attr::Archive},
      {"ALL.TXT", attr::ReadOnly | attr::Hidden | attr::System | attr::Archive},
      {"DONE.TXT", attr::ReadOnly},  // already backed up once: not counted at the source
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Source(k.name, Pattern(700), k.attributes);
    const int docsBefore = docs.ArchiveCount;
    const int destBefore = destRoot.ArchiveCount;

    EXPECT_TRUE(Copy(k.name));
    EXPECT_EQ(Messages(), 0u);
    EXPECT_EQ(Attr(std::string("C:\\DOCS\\") + k.name), k.attributes & ~attr::Archive);
    EXPECT_EQ(Attr(std::string("A:\\") + k.name), k.attributes | attr::Archive);
    EXPECT_EQ(docs.ArchiveCount, docsBefore - ((k.attributes & attr::Archive) ? 1 : 0));
    EXPECT_EQ(destRoot.ArchiveCount, destBefore + 1);
    EXPECT_TRUE(a.ReadFile(k.name) == c.ReadFile(std::string("DOCS/") + k.name));
  }
}

// A read-only destination is left alone, and so is the source, read-only
// bit included; the batch goes on.
TEST_F(CopyOneFileTest, RefusesToOverwriteReadOnlyDestination) {
  Source("REPORT.TXT", "new contents", attr::ReadOnly | attr::Archive);
  a.WriteFile("REPORT.TXT", "old contents");
  SetAttr("A:\\REPORT.TXT", attr::ReadOnly);
  destRoot.ArchiveCount = 0;

  EXPECT_FALSE(Copy("REPORT.TXT"));
  EXPECT_FALSE(stop.Raised);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "Attempt to overwrite a read only file"));
  EXPECT_EQ(a.ReadFile("REPORT.TXT"), "old contents");
  EXPECT_EQ(Attr("A:\\REPORT.TXT"), attr::ReadOnly);
  EXPECT_EQ(Attr("C:\\DOCS\\REPORT.TXT"), attr::ReadOnly | attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(destRoot.ArchiveCount, 0);
}

// A destination that already has the archive bit is in its directory's
// count; replacing it must not count it twice.
TEST_F(CopyOneFileTest, ReplacesDestinationAndCountsItOnce) {
  struct Case {
    std::uint8_t destAttributes;
    int destCountRise;
  };
  for (const Case k : {Case{attr::Archive, 0}, Case{0, 1}, Case{attr::Hidden, 1}}) {
    SCOPED_TRACE("destination attributes " + std::to_string(k.destAttributes));
    Source("MAIN.C", "int main() { return 0; }\n");
    a.WriteFile("MAIN.C", "an older and longer version of the file\n");
    SetAttr("A:\\MAIN.C", k.destAttributes);
    const int destBefore = destRoot.ArchiveCount;

    EXPECT_TRUE(Copy("MAIN.C"));
    EXPECT_EQ(a.ReadFile("MAIN.C"), "int main() { return 0; }\n");
    EXPECT_EQ(Attr("A:\\MAIN.C"), attr::Archive);
    EXPECT_EQ(destRoot.ArchiveCount, destBefore + k.destCountRise);
  }
  EXPECT_EQ(Messages(), 0u);
}

// A copy to a drive whose tree is not loaded, and one into a subdirectory of
// a loaded tree: only the nodes that exist move.
TEST_F(CopyOneFileTest, CountsOnlyLoadedTrees) {
  Source("A.TXT", "alpha");
  EXPECT_TRUE(Copy("A.TXT", CopyDestination{'A', "A:\\", nullptr}));
  EXPECT_EQ(docs.ArchiveCount, 4);
  EXPECT_EQ(destRoot.ArchiveCount, 0);
  EXPECT_EQ(a.ReadFile("A.TXT"), "alpha");

  a.MakeDir("BACKUP");
  DirNode backup{"BACKUP", nullptr, nullptr, 2, "A:\\BACKUP\\"};
  Source("B.TXT", "beta");
  EXPECT_TRUE(Copy("B.TXT", CopyDestination{'A', "A:\\BACKUP\\", &backup}));
  EXPECT_EQ(docs.ArchiveCount, 3);
  EXPECT_EQ(backup.ArchiveCount, 3);
  EXPECT_EQ(destRoot.ArchiveCount, 0);
  EXPECT_EQ(a.ReadFile("BACKUP/B.TXT"), "beta");
}

// A long host name is the file's real name; its DOS alias must not replace it.
TEST_F(CopyOneFileTest, KeepsTheHostName) {
  c.WriteFile("DOCS/My quarterly report.txt", "figures");
  FindState state;
  DirEntry entry;
  ASSERT_TRUE(fs->FindFirst("C:\\DOCS\\*.*", 0x27, state, entry));
  const std::string alias = entry.name;
  ASSERT_NE(alias, "My quarterly report.txt");

  EXPECT_TRUE(Copy(alias));
  EXPECT_EQ(a.ReadFile("My quarterly report.txt"), "figures");
  EXPECT_FALSE(a.Exists(alias));
  EXPECT_EQ(Attr("A:\\" + alias), attr::Archive);
  EXPECT_EQ(Attr("C:\\DOCS\\" + alias), 0);
}

// "Illegal" sources and paths the engine will not act on: nothing changes
// anywhere, and the batch goes on.
TEST_F(CopyOneFileTest, RefusesIllegalFiles) {
  // Gone since the list was made.
  EXPECT_FALSE(Copy("GONE.TXT"));
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "Attempt to copy an illegal file"));

  // A destination directory that lost its backslash to a cut.
  EXPECT_FALSE(Copy("REPORT12.345", CopyDestination{'A', "A:\\BACKUP", nullptr}));
  EXPECT_EQ(Messages(), 2u);

  EXPECT_FALSE(stop.Raised);
  EXPECT_EQ(docs.ArchiveCount, 5);
}

// Paths longer than 80 are copied whole, from and to: cut to 80, the source
// would name LONGN beside the file meant, and the destination REPORT1234.
TEST_F(CopyOneFileTest, LongPathsAreNeverCut) {
  std::string hostDir, dosDir = "C:\\";
  for (int i = 0; i < 8; ++i) {
    hostDir += "ABCDEFGH/";
    dosDir += "ABCDEFGH\\";
  }
  ASSERT_EQ(dosDir.size(), 75u);
  c.WriteFile(hostDir + "LONGNAME.TXT", "the file meant");
  c.WriteFile(hostDir + "LONGN", "another file");
  DirNode deep{"ABCDEFGH", nullptr, nullptr, 2, dosDir};
  EXPECT_TRUE(CopyOneFile(p->m, p->frame, deep, "LONGNAME.TXT", ToA(), stop, ledger));
  SettleCopies(p->m, p->frame, ledger);
  EXPECT_EQ(a.ReadFile("LONGNAME.TXT"), "the file meant");
  EXPECT_EQ(Attr(dosDir + "LONGNAME.TXT"), 0);
  EXPECT_FALSE(a.Exists("LONGN"));
  EXPECT_EQ(deep.ArchiveCount, 1);
  EXPECT_EQ(Attr(dosDir + "LONGN"), attr::Archive);

  std::string hostDest, dosDest = "A:\\";
  for (int i = 0; i < 7; ++i) {
    hostDest += "ABCDEFGH/";
    dosDest += "ABCDEFGH\\";
  }
  hostDest += "ABC/";
  dosDest += "ABC\\";
  ASSERT_EQ(dosDest.size(), 70u);
  a.WriteFile(hostDest + "REPORT1234", "keep me");
  Source("REPORT12.345", "new");
  EXPECT_TRUE(Copy("REPORT12.345", CopyDestination{'A', dosDest, nullptr}));
  EXPECT_EQ(a.ReadFile(hostDest + "REPORT12.345"), "new");
  EXPECT_EQ(a.ReadFile(hostDest + "REPORT1234"), "keep me");
  EXPECT_EQ(Attr("C:\\DOCS\\REPORT12.345"), 0);
  EXPECT_EQ(Messages(), 0u);
  EXPECT_FALSE(stop.Raised);
}

// An invalid drive has no free space at all: even an empty file is refused
// and the batch stops.
TEST_F(CopyOneFileTest, InvalidDriveHasNoSpace) {
  Source("EMPTY.TXT", "");
  p->frame.LastDriveLetter = 'Q';
  EXPECT_FALSE(Copy("EMPTY.TXT", CopyDestination{'Q', "Q:\\", nullptr}));
  EXPECT_TRUE(stop.Raised);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "Not enough space in drive Q"));
  EXPECT_EQ(Attr("C:\\DOCS\\EMPTY.TXT"), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 5);
}

// A destination name taken by a directory cannot be replaced: the message
// names it, the batch goes on with its next file, and the source is as it
// was.
TEST_F(CopyOneFileTest, ADirectoryInTheWayIsNamedAndTheBatchGoesOn) {
  Source("NOTES", "text", attr::ReadOnly | attr::Archive);
  a.MakeDir("NOTES");
  EXPECT_FALSE(Copy("NOTES"));
  EXPECT_FALSE(stop.Raised);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "A directory has the name of the file")) << MessageRow();
  EXPECT_EQ(Attr("C:\\DOCS\\NOTES"), attr::ReadOnly | attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(destRoot.ArchiveCount, 0);
}

// Sources that changed under the list: one became a directory, one is held
// open for writing by another program. The first cannot be opened, which
// stops the batch with nothing made at the destination; the second is
// copied as it stands on disk.
TEST_F(CopyOneFileTest, SourcesThatChangedSinceTheListWasMade) {
  c.MakeDir("DOCS/NOWADIR");
  EXPECT_FALSE(Copy("NOWADIR"));
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "Cannot open file")) << MessageRow();
  EXPECT_TRUE(stop.Raised);
  EXPECT_FALSE(a.Exists("NOWADIR"));
  EXPECT_EQ(Attr("C:\\DOCS\\NOWADIR"), attr::Directory);
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(destRoot.ArchiveCount, 0);
  stop.Raised = false;

  Source("OPEN.TXT", "being written");
  const int held = open(c.HostPath("DOCS/OPEN.TXT").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(held, 0);
  EXPECT_TRUE(Copy("OPEN.TXT"));
  close(held);
  EXPECT_EQ(a.ReadFile("OPEN.TXT"), "being written");
  EXPECT_EQ(Attr("A:\\OPEN.TXT"), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 4);
  EXPECT_EQ(destRoot.ArchiveCount, 1);
}

// The destination directory was removed since it was chosen: the create
// fails, the batch stops, and neither tree counts anything.
TEST_F(CopyOneFileTest, ADestinationDirectoryThatIsGoneStopsTheBatch) {
  DirNode gone{"BACKUP", nullptr, nullptr, 0, "A:\\BACKUP\\"};
  Source("A.TXT", "alpha");
  EXPECT_FALSE(Copy("A.TXT", CopyDestination{'A', "A:\\BACKUP\\", &gone}));
  EXPECT_TRUE(stop.Raised);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(Contains(MessageRow(), "The destination directory is not there")) << MessageRow();
  EXPECT_FALSE(a.Exists("BACKUP"));
  EXPECT_EQ(Attr("C:\\DOCS\\A.TXT"), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(gone.ArchiveCount, 0);
}

}  // namespace
}  // namespace gp::test
