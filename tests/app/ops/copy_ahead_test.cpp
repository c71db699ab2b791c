// Copy batches whose next files are copied ahead on other threads. Whatever
// happens on the way (a refused file, a disk that fills, ESC), what the user
// sees and what is left on the disks is what a batch of one copy at a time
// gives, and the copies made ahead of a stop are gone.

#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/host_attributes.h"
#include "ops/batch.h"
#include "ops/batch_fixture.h"
#include "ops/copy_ahead.h"
#include "support/inotify_held.h"

namespace gp::test {
namespace {

constexpr int kFiles = 100;
constexpr int kRefused = 40;  // its older back-up is read-only
constexpr int kFull = 60;     // the copy that meets the full disk
constexpr int kEscaped = 70;  // ESC is typed while it is copied
constexpr std::size_t kPage = 4096;

bool IsCopyTemp(const std::string& name) { return name.rfind(".gpcopy-", 0) == 0; }

// Whether this process has a back-up copy in `dir` open: one under its
// temporary name, or one without a name, which /proc shows as "#inode
// (deleted)".
bool CopyOpenIn(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    if (ec || target.rfind(dir + "/", 0) != 0) continue;
    const std::string name = target.substr(dir.size() + 1);
    if (IsCopyTemp(name) || (name.rfind('#', 0) == 0 && name.find(" (deleted)") != std::string::npos))
      return true;
  }
  return false;
}

// Everything a batch run leaves that the user can see or find.
struct Outcome {
  std::vector<std::string> marks;  // per entry: name, tagged, done
  int taggedCount = 0;
  std::int64_t taggedSize = 0;
  int sourceCount = 0;
  int destCount = 0;
  std::size_t keysRead = 0;
  std::vector<std::vector<std::string>> screens;  // rows at each key read
  std::vector<int> sources;                       // attributes, file by file
  std::map<std::string, std::string> copies;      // host name: attributes and bytes
  bool operator==(const Outcome&) const = default;
};

class CopyAheadTest : public BatchTest {
 protected:
  // Files of one page each, F01.TXT (newest) ... F100.TXT, with their
  // archive bits; the older back-up of F40.TXT is read-only.
  void Fixture(const std::string& destRel) {
    for (int i = 1; i <= kFiles; ++i) {
      const std::string rel = "DATA/" + Numbered(i);
      c.WriteFile(rel,
                  std::string(1000 + static_cast<std::size_t>(i), static_cast<char>('a' + i % 26)));
      c.SetMtime(rel, Utc(1999, 1, 2, 3, 0) - 60 * i);
      removexattr(c.HostPath(rel).c_str(), kDosAttribXattr);
      removexattr(c.HostPath(rel).c_str(), kChangeRecordXattr);
    }
    Data().ArchiveCount = kFiles;
    destNode.ArchiveCount = 0;
    const std::string dir = a.HostPath(destRel);
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
    a.WriteFile(destRel + Numbered(kRefused), "the older back-up");
    SetAttr(DestDir() + Numbered(kRefused), attr::ReadOnly);
  }

  std::string DestDir() const { return destRel_.empty() ? "A:\\" : "A:\\SUB\\"; }

  // The copy batch over every file, with the keys its messages wait for;
  // escape: ESC is typed during the copy of file 70 (seen between it and
  // the next).
  Outcome Run(unsigned threads, int messages, bool escape) {
    Fixture(destRel_);
    fs->SetCopyThreads(threads);
    Load();
    TagAll();
    t.ForgetSeen();
    const std::size_t keysBefore = keys.Read();
    keys.Wait({Plain(key::Return)});
    for (int i = 0; i < messages; ++i) keys.Wait({" "});
    bool typed = false;
    keys.onPoll = [&] {
      if (escape && !typed && a.Exists(destRel_ + Numbered(kEscaped))) {
        keys.Add({Plain(key::Esc)});
        typed = true;
      }
    };
    RunBatch(p->m, p->frame, p->tree, list, BatchKind::Copy,
             CopyDestination{'A', DestDir(), &destNode});
    keys.onPoll = nullptr;
    EXPECT_EQ(keys.Remaining(), 0u);
    EXPECT_EQ(typed, escape);

    Outcome o;
    for (const FileEntry* e = list.Head; e != nullptr; e = e->Next) {
      o.marks.push_back(e->Name.Str() + (e->Tagged ? " tagged" : "") + (e->Done ? " done" : ""));
    }
    o.taggedCount = list.TaggedCount;
    o.taggedSize = list.TaggedSize;
    o.sourceCount = Data().ArchiveCount;
    o.destCount = destNode.ArchiveCount;
    o.keysRead = keys.Read() - keysBefore;
    for (std::size_t n = 0; n < t.Reads(); ++n) o.screens.push_back(t.SeenRows(n));
    for (int i = 1; i <= kFiles; ++i) o.sources.push_back(Attr("C:\\DATA\\" + Numbered(i)));
    for (const auto& e : std::filesystem::directory_iterator(a.HostPath(destRel_))) {
      const std::string name = e.path().filename().string();
      o.copies[name] = std::to_string(IsCopyTemp(name) ? -1 : Attr(DestDir() + name)) + " " +
                       a.ReadFile(destRel_ + name);
    }
    return o;
  }

  // The same batch one copy at a time and with copies ahead.
  void ExpectTheSameWithThreads(int messages, bool escape) {
    const Outcome one = Run(1, messages, escape);
    const Outcome four = Run(4, messages, escape);
    EXPECT_EQ(one.marks, four.marks);
    EXPECT_EQ(one.taggedCount, four.taggedCount);
    EXPECT_EQ(one.taggedSize, four.taggedSize);
    EXPECT_EQ(one.sourceCount, four.sourceCount);
    EXPECT_EQ(one.destCount, four.destCount);
    EXPECT_EQ(one.keysRead, four.keysRead);
    EXPECT_EQ(one.screens, four.screens);
    EXPECT_EQ(one.sources, four.sources);
    EXPECT_EQ(one.copies, four.copies);
    for (const auto& [name, what] : four.copies) EXPECT_FALSE(IsCopyTemp(name)) << name;
    outcome = four;
  }

  // Whether file i was copied, its source marked backed up.
  bool Copied(int i) const {
    return outcome.copies.count(Numbered(i)) != 0 &&
           outcome.sources[static_cast<std::size_t>(i - 1)] == 0;
  }
  std::string MessageAt(std::size_t read) const { return outcome.screens.at(read).at(15); }

  DirNode destNode{"A:(ROOT)", nullptr, nullptr, 0, "A:\\"};
  std::string destRel_;  // the destination below A's root: "" or "SUB/"
  Outcome outcome;
};

TEST_F(CopyAheadTest, RefusedFileAndEscapeAsOneCopyAtATime) {
  ExpectTheSameWithThreads(1, true);
  // The refusal was told, the batch went on, and ended after file 70.
  EXPECT_NE(Cp437ToUtf8(MessageAt(1)).find("Attempt to overwrite a read only file"), std::string::npos);
  // The keys read: RETURN, the one after the message, ESC.
  EXPECT_EQ(outcome.screens.size(), 3u);
  for (int i = 1; i <= kFiles; ++i) {
    SCOPED_TRACE(Numbered(i));
    const bool copied = i != kRefused && i <= kEscaped;
    EXPECT_EQ(Copied(i), copied);
    if (!copied) {
      EXPECT_EQ(outcome.sources[static_cast<std::size_t>(i - 1)], attr::Archive);
    }
  }
  EXPECT_EQ(outcome.taggedCount, kFiles - kEscaped + 1);
  EXPECT_EQ(outcome.destCount, kEscaped - 1);
  EXPECT_EQ(outcome.copies.at(Numbered(kRefused)), "1 the older back-up");
}

// A:\SUB is a small file system of its own, so that the room the drive
// reports is plenty and the disk fills only as file 60 is copied: copies
// made ahead then hold room the batch needs, which must change nothing.
TEST_F(CopyAheadTest, DiskFillingAsOneCopyAtATime) {
  a.MakeDir("SUB");
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
  // Room for files 1 to 59 but the refused one, and its older back-up.
  const std::string size = "size=" + std::to_string((kFull - 1) * kPage);
  if (mount("tmpfs", a.HostPath("SUB").c_str(), "tmpfs", 0, size.c_str()) != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs";
  }
  struct Unmount {
    std::string dir;
    ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
  } unmount{a.HostPath("SUB")};
  if (setxattr(a.HostPath("SUB").c_str(), "user.probe", "1", 1, 0) != 0 && errno != EPERM) {
    GTEST_SKIP() << "tmpfs keeps no user extended attributes here";
  }
  destRel_ = "SUB/";
  destNode = DirNode{"SUB", nullptr, nullptr, 0, "A:\\SUB\\"};

  ExpectTheSameWithThreads(2, false);
  EXPECT_NE(Cp437ToUtf8(MessageAt(1)).find("Attempt to overwrite a read only file"), std::string::npos);
  EXPECT_NE(Cp437ToUtf8(MessageAt(2)).find("Not enough space in drive"), std::string::npos);
  for (int i = 1; i <= kFiles; ++i) {
    SCOPED_TRACE(Numbered(i));
    EXPECT_EQ(Copied(i), i != kRefused && i < kFull);
  }
  EXPECT_EQ(outcome.taggedCount, kFiles - kFull + 2);
}

// Copies made ahead that the batch never takes (a stop, ESC) are removed,
// never put in place, and their sources keep their archive bits.
TEST_F(CopyAheadTest, CopiesAheadOfAStopAreRemoved) {
  Fixture("");
  Load();
  if (test::InotifyInstancesHeld() < 2) {
    GTEST_SKIP() << "no inotify instance left for the program, which then copies one file at a time";
  }
  TagAll();
  BatchStop stop;
  CopyLedger ledger;
  const CopyDestination to{'A', "A:\\", &destNode};
  {
    CopyAhead ahead(p->m, p->frame, Data(), to, stop, ledger, 4);
    ASSERT_TRUE(ahead.Copy(*list.Head, kFiles, {}));
    // Waits for a copy of a later file to be under way: a file this
    // process holds open in A's root, under a temporary name or none.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!CopyOpenIn(a.Root())) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no copy made ahead";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  SettleCopies(p->m, p->frame, ledger);
  EXPECT_EQ(Attr("C:\\DATA\\" + Numbered(1)), 0);
  for (const auto& e : std::filesystem::directory_iterator(a.Root())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == Numbered(1) || name == Numbered(kRefused)) << name;
  }
  for (int i = 2; i <= kFiles; ++i) EXPECT_EQ(Attr("C:\\DATA\\" + Numbered(i)), attr::Archive) << i;
  EXPECT_EQ(Data().ArchiveCount, kFiles - 1);
  EXPECT_EQ(destNode.ArchiveCount, 1);
}

}  // namespace
}  // namespace gp::test
