// The promises of a back-up copy that keep a user's data: an older back-up
// stays whole until the new one is, names that differ only in case are
// different files, a source counts as backed up only once its copy is on the
// medium and only if it is still what was copied, a link's target is not
// marked by a copy of the link, the copy keeps mode bits and holes, and no
// copy under way, of this run or another, is taken for a left one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/copy_temp_names.h"
#include "ops/engine_fixture.h"
#include "support/file_queries.h"

namespace gp::test {
namespace {

using CopySafetyTest = EngineTest;

// The DOS names of C:\DOCS as the directory screen lists them.
std::vector<std::string> ListedNames(HostFileService& fs) {
  return test::ListNames(fs, "C:\\DOCS\\*.*", 0x27);
}

// Host names that one DOS name would match case-insensitively: each copied
// file must land under its own host name with its own bytes.
TEST_F(CopySafetyTest, NamesThatDifferOnlyInCaseAreCopiedApart) {
  const std::vector<std::vector<std::string>> groups = {
      {"Readme.TXT", "README.txt"},
      {"Notes.TXT", "NOTES.txt", "notes.txt"},
  };
  for (const auto& group : groups) {
    SCOPED_TRACE(group.front());
    for (const std::string& host : group) Source(host, "contents of " + host);
    const std::vector<std::string> before = ListedNames(*fs);
    for (const std::string& dos : before) {
      if (Attr("C:\\DOCS\\" + dos) & attr::Archive) {
        EXPECT_TRUE(Copy(dos)) << dos;
      }
    }
    EXPECT_EQ(Messages(), 0u);
    for (const std::string& host : group) {
      EXPECT_EQ(a.ReadFile(host), "contents of " + host) << host;
    }
    // Copied again, each replaces only its own back-up.
    for (const std::string& host : group) Source(host, "second contents of " + host);
    for (const std::string& dos : ListedNames(*fs)) {
      if (Attr("C:\\DOCS\\" + dos) & attr::Archive) {
        EXPECT_TRUE(Copy(dos)) << dos;
      }
    }
    for (const std::string& host : group) {
      EXPECT_EQ(a.ReadFile(host), "second contents of " + host) << host;
    }
  }
}

// Writes 8 bytes into the middle of a file and puts its times back, as a
// program that hides its writes would: only the change time tells.
void OverwriteKeepingTime(const std::string& path) {
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "CHANGED!", 8, 1000), 8);
  close(fd);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A copy that fails part way (here: the source grows, or is overwritten in
// the middle with its time put back, while it is read, by blocks and by the
// kernel) leaves the older back-up exactly as it was, and no temporary
// behind; the source stays changed and the batch goes on. The source
// changes from the copy's own progress, after the first bytes moved.
TEST_F(CopySafetyTest, ASourceThatChangesWhileCopiedKeepsTheOldBackUp) {
  struct Case {
    const char* how;
    std::size_t size;
    bool overwrite;
  };
  for (const Case& k :
       {Case{"grows, by blocks", 200u << 10, false}, Case{"grows, by the kernel", 8u << 20, false},
        Case{"overwritten, by blocks", 200u << 10, true},
        Case{"overwritten, by the kernel", 20u << 20, true}}) {
    SCOPED_TRACE(k.how);
    Source("GROW.DAT", Pattern(k.size));
    a.WriteFile("GROW.DAT", "the older back-up");
    SetAttr("A:\\GROW.DAT", 0);
    const int before = docs.ArchiveCount;
    const std::size_t messages = Messages();
    int told = 0;
    const CopyProgress grow = [&](std::uint64_t copied, std::uint64_t size) {
      EXPECT_LE(copied, size);
      if (told++ != 0) return;
      if (k.overwrite) {
        OverwriteKeepingTime(c.HostPath("DOCS/GROW.DAT"));
      } else {
        c.AppendFile("DOCS/GROW.DAT", "+");
      }
    };
    const bool copied = CopyOneFile(p->m, p->frame, docs, "GROW.DAT", ToA(), stop, ledger, grow);
    SettleCopies(p->m, p->frame, ledger);

    EXPECT_FALSE(copied);
    EXPECT_GE(told, 1);
    EXPECT_FALSE(stop.Raised);
    EXPECT_EQ(Messages(), messages + 1);
    EXPECT_TRUE(Contains(MessageRow(), "The file changed while it was being copied")) << MessageRow();
    EXPECT_EQ(a.ReadFile("GROW.DAT"), "the older back-up");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(a.Root()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(Attr("C:\\DOCS\\GROW.DAT"), attr::Archive);
    EXPECT_EQ(docs.ArchiveCount, before);
    EXPECT_EQ(destRoot.ArchiveCount, 0);
  }
}

// Progress climbs to the file's size, by blocks and by the kernel, and the
// copy it followed is whole.
TEST_F(CopySafetyTest, ProgressClimbsToTheSize) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{100'000}, std::size_t{(20u << 20) + 7}}) {
    SCOPED_TRACE(size);
    const std::string bytes = Pattern(size, static_cast<unsigned>(size));
    Source("BIG.DAT", bytes);
    std::uint64_t last = 0;
    int told = 0;
    const CopyProgress follow = [&](std::uint64_t copied, std::uint64_t total) {
      EXPECT_EQ(total, size);
      EXPECT_GE(copied, last);
      last = copied;
      ++told;
    };
    ASSERT_TRUE(CopyOneFile(p->m, p->frame, docs, "BIG.DAT", ToA(), stop, ledger, follow));
    SettleCopies(p->m, p->frame, ledger);
    EXPECT_EQ(last, size);
    EXPECT_GE(told, size > FileService::kKernelPiece ? 3 : 1);
    EXPECT_EQ(a.ReadFile("BIG.DAT"), bytes);
  }
}

// The copy is in place at once, but its source is marked backed up only when
// the copies are settled, and only if it is still what was copied.
TEST_F(CopySafetyTest, SourcesAreMarkedOnlyWhenSettledAndUnchanged) {
  Source("KEPT.TXT", "kept as copied");
  Source("EDITED.TXT", "edited after its copy");
  ASSERT_TRUE(CopyOneFile(p->m, p->frame, docs, "KEPT.TXT", ToA(), stop, ledger));
  ASSERT_TRUE(CopyOneFile(p->m, p->frame, docs, "EDITED.TXT", ToA(), stop, ledger));
  EXPECT_EQ(a.ReadFile("KEPT.TXT"), "kept as copied");
  EXPECT_EQ(Attr("C:\\DOCS\\KEPT.TXT"), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 5);
  EXPECT_EQ(destRoot.ArchiveCount, 2);

  c.WriteFile("DOCS/EDITED.TXT", "edited after its copy, and longer");
  SettleCopies(p->m, p->frame, ledger);
  EXPECT_EQ(Attr("C:\\DOCS\\KEPT.TXT"), 0);
  EXPECT_EQ(Attr("C:\\DOCS\\EDITED.TXT"), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 4);

  // Written after its copy with its time put back: the same size, the same
  // time, but not what was copied.
  Source("HIDDEN.TXT", Pattern(4000));
  ASSERT_TRUE(CopyOneFile(p->m, p->frame, docs, "HIDDEN.TXT", ToA(), stop, ledger));
  OverwriteKeepingTime(c.HostPath("DOCS/HIDDEN.TXT"));
  SettleCopies(p->m, p->frame, ledger);
  EXPECT_EQ(Attr("C:\\DOCS\\HIDDEN.TXT"), attr::Archive);
  EXPECT_TRUE(ledger.Pending.empty());
  EXPECT_EQ(Messages(), 0u);
}

// A link inside the drive is copied as the file it leads to, under the
// link's name; the target was not backed up under its own name, so it stays
// changed until it is copied itself.
TEST_F(CopySafetyTest, ACopyThroughALinkLeavesTheTargetChanged) {
  c.WriteFile("REAL/TARGET.TXT", "the target");
  ASSERT_EQ(symlink("../REAL/TARGET.TXT", c.HostPath("DOCS/LINK.TXT").c_str()), 0);
  Restart();
  EXPECT_TRUE(Copy("LINK.TXT"));
  EXPECT_EQ(a.ReadFile("LINK.TXT"), "the target");
  EXPECT_EQ(Attr("C:\\REAL\\TARGET.TXT"), attr::Archive);
  EXPECT_EQ(Attr("C:\\DOCS\\LINK.TXT"), attr::Archive);
  EXPECT_EQ(docs.ArchiveCount, 5);

  DirNode real{"REAL", nullptr, nullptr, 1, "C:\\REAL\\"};
  EXPECT_TRUE(CopyOneFile(p->m, p->frame, real, "TARGET.TXT", ToA(), stop, ledger));
  SettleCopies(p->m, p->frame, ledger);
  EXPECT_EQ(Attr("C:\\REAL\\TARGET.TXT"), 0);
  EXPECT_EQ(real.ArchiveCount, 0);
}

// The copy keeps the source's permission bits (an executable stays
// executable; read-only as the attributes say) and its holes.
TEST_F(CopySafetyTest, KeepsModeBitsAndHoles) {
  struct Case {
    const char* name;
    mode_t mode;
    mode_t copied;
  };
  for (const Case& k : {Case{"RUN.SH", 0755, 0755}, Case{"SHARED.TXT", 0664, 0664},
                        Case{"OWN.TXT", 0600, 0600}, Case{"LOCKED.TXT", 0444, 0444}}) {
    SCOPED_TRACE(k.name);
    Source(k.name, "#!/bin/sh\necho backed up\n");
    ASSERT_EQ(chmod(c.HostPath(std::string("DOCS/") + k.name).c_str(), k.mode), 0);
    EXPECT_TRUE(Copy(k.name));
    struct stat st {};
    ASSERT_EQ(stat(a.HostPath(k.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, k.copied);
  }
  EXPECT_EQ(Attr("A:\\LOCKED.TXT"), attr::ReadOnly | attr::Archive);

  // 64 MiB with 4 KiB of data in the middle.
  constexpr off_t kSize = off_t{64} << 20;
  c.WriteFile("DOCS/SPARSE.IMG", "");
  {
    const int fd = open(c.HostPath("DOCS/SPARSE.IMG").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string data = Pattern(4096, 7);
    ASSERT_EQ(pwrite(fd, data.data(), data.size(), kSize / 2), static_cast<ssize_t>(data.size()));
    ASSERT_EQ(ftruncate(fd, kSize), 0);
    close(fd);
  }
  struct stat src {};
  ASSERT_EQ(stat(c.HostPath("DOCS/SPARSE.IMG").c_str(), &src), 0);
  if (src.st_blocks * 512 >= kSize) GTEST_SKIP() << "the temporary file system keeps no holes";
  EXPECT_TRUE(Copy("SPARSE.IMG"));
  struct stat dst {};
  ASSERT_EQ(stat(a.HostPath("SPARSE.IMG").c_str(), &dst), 0);
  EXPECT_EQ(dst.st_size, kSize);
  EXPECT_LT(dst.st_blocks * 512, off_t{1} << 20);
  EXPECT_TRUE(a.ReadFile("SPARSE.IMG") == c.ReadFile("DOCS/SPARSE.IMG"));
}

// A temporary copy is never a file of the drive, in either form, and no file
// is made or renamed to one. One whose writer is gone is removed by the next
// copy into its directory. One whose writer is there is left alone, locked
// or not (it is made a moment before it is locked, and some file systems
// keep no locks); so is one still locked, whatever its number says (a writer
// in another pid namespace), and a name no copy of the program's has.
TEST_F(CopySafetyTest, OnlyTemporariesOfGoneWritersAreRemoved) {
  const pid_t gone = GoneProcess();
  const pid_t there = getppid();
  struct Case {
    std::string name;
    bool locked;
    bool removed;
  } cases[] = {
      {CopyTempName(gone, 1, false), false, true},
      {CopyTempName(gone, 2, true), false, true},
      {CopyTempName(there, 3, false), false, false},
      {CopyTempName(there, 4, true), false, false},
      {CopyTempName(getpid(), 5, true), false, false},
      {CopyTempName(gone, 6, false), true, false},
      {".gpcopy-unknown", false, false},
      {".gpprms.dat.tmp-" + std::to_string(gone), false, false},
  };
  std::vector<int> locks;
  for (const Case& c : cases) {
    a.WriteFile(c.name, "a copy under way");
    if (!c.locked) continue;
    locks.push_back(open(a.HostPath(c.name).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(locks.back(), LOCK_EX), 0);
  }
  Restart();
  EXPECT_EQ(ListNames(*fs, "A:\\*.*", attr::AllEntries), std::vector<std::string>{});
  const std::string shortName = "A:\\" + cases[3].name;
  EXPECT_EQ(Attr(shortName), -1);
  FileHandle made = fs->Create("A:\\~GP00001.~01", 1);
  EXPECT_EQ(made, kNoFile);
  if (made != kNoFile) static_cast<void>(fs->Close(made));
  (void)fs->IoErrorCode();
  a.WriteFile("PLAIN.TXT", "a file of the user's");
  EXPECT_FALSE(fs->Rename("A:\\PLAIN.TXT", "A:\\~GP00001.~01"));
  EXPECT_FALSE(fs->MakeDir("A:\\~GP00002.~01"));
  (void)fs->IoErrorCode();

  Source("NEW.TXT", "new");
  EXPECT_TRUE(Copy("NEW.TXT")) << MessageRow();
  for (const Case& c : cases) EXPECT_EQ(!a.Exists(c.name), c.removed) << c.name;
  for (const int fd : locks) close(fd);
  EXPECT_EQ(ListNames(*fs, "A:\\*.*", attr::AllEntries),
            (std::vector<std::string>{"NEW.TXT", "PLAIN.TXT"}));
}

}  // namespace
}  // namespace gp::test
