// Copy batches to a FAT drive, a FAT16 image through fusefat (root only;
// skipped otherwise), run headless through the real batch as the directory
// screen starts it. fusefat stamps a file with the present as it renames it
// and answers a write that finds no room with EPERM; neither may let a copy
// count that is not what it claims, and the image stays sound for fsck.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "ops/batch.h"
#include "ops/batch_fixture.h"
#include "support/mounted_fs.h"

namespace gp::test {
namespace {

// File i's bytes, told apart from its neighbours'.
std::string Content(std::size_t size, int i) {
  std::string s(size, static_cast<char>('a' + i % 26));
  for (std::size_t at = 0; at < size; at += 97) s[at] = static_cast<char>('0' + i % 10);
  return s;
}

class FatBatchTest : public BatchTest {
 protected:
  // The image is mounted on A's directory before the program starts, so
  // that the file service finds the drive as FAT from the first.
  void SetUp() override {}
  void MountThenStart(int kib) {
    if (std::string why = fat.Mount(FsKind::Fat, a.Root(), kib); !why.empty()) GTEST_SKIP() << why;
    BatchTest::SetUp();
  }
  void TearDown() override {
    // The service holds directories of the mount open.
    p.reset();
    fs.reset();
    fat.Unmount();
  }

  // The copy batch over every file of C:\DATA to `dir` of A (its DOS path),
  // the keys given waited for one by one after the RETURN that starts it.
  void CopyAllTo(const std::string& dir, DirNode& node, int messages) {
    Load();
    TagAll();
    p->frame.LastDriveLetter = 'A';  // as the copy's drive prompt leaves it
    keys.Wait({Plain(key::Return)});
    for (int i = 0; i < messages; ++i) keys.Wait({" "});
    t.ForgetSeen();
    try {
      RunBatch(p->m, p->frame, p->tree, list, BatchKind::Copy, CopyDestination{'A', dir, &node});
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "one message more than " << messages << ": " << Row(15);
    }
  }

  std::uint64_t FreeOnA() const {
    struct statvfs vfs {};
    EXPECT_EQ(statvfs(a.Root().c_str(), &vfs), 0);
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  }

  // Names of A's directory `rel` that are copies in progress.
  std::vector<std::string> TempsIn(const std::string& rel) const {
    std::vector<std::string> temps;
    for (const auto& e : std::filesystem::directory_iterator(a.HostPath(rel))) {
      const std::string name = e.path().filename().string();
      if (name.rfind(".gpcopy-", 0) == 0) temps.push_back(name);
    }
    return temps;
  }

  MountedFs fat;
};

// Every name a file was made under in the directory watched by `watch`
// (an inotify instance watching for IN_CREATE), since it was last asked.
std::vector<std::string> NamesMade(int watch) {
  std::vector<std::string> names;
  alignas(inotify_event) char events[65536];
  for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
    for (char* at = events; at < events + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(at);
      if (e->len > 0) names.emplace_back(e->name);
      at += sizeof(inotify_event) + e->len;
    }
  }
  return names;
}

// 300 files written moments before the batch, into one directory: each
// copy carries its source's time to FAT's 2 seconds, on the medium and not
// only in what the driver tells at the moment, and the image is clean.
// The sources are dated a second apart back from now, newest first as the
// list shows them, so that the first copy's rename stamps a time close to
// its source's and later ones' a time seconds past theirs.
//
// fusefat damages a directory in which files made under long names are
// renamed to short ones, after some dozens of them (the fewer, the longer
// the names and the smaller the clusters): fsck then finds fragments of
// the long names outside their entries, entries that share clusters, and
// a copy put in place is not found under its name. So every name a file is
// made under there is an 8.3 name.
TEST_F(FatBatchTest, ThreeHundredFilesWrittenJustBeforeKeepTheirTimes) {
  MountThenStart(65536);
  if (IsSkipped()) return;
  constexpr int kFiles = 300;
  const std::time_t now = std::time(nullptr);
  for (int i = 1; i <= kFiles; ++i) {
    const std::string rel = "DATA/" + Numbered(i);
    c.WriteFile(rel, Content(1000 + static_cast<std::size_t>(i) * 7, i));
    c.SetMtime(rel, now - i, 250'000'000);
  }
  Data().ArchiveCount = kFiles;
  a.MakeDir("MANY");
  DirNode many{"MANY", nullptr, nullptr, 0, "A:\\MANY\\"};
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) GTEST_SKIP() << "no inotify instance left on this machine";
  ASSERT_GE(inotify_add_watch(watch, a.HostPath("MANY").c_str(), IN_CREATE), 0);

  // One key to spare, for a message that should not come.
  CopyAllTo("A:\\MANY\\", many, 1);
  const bool messageShown = keys.Remaining() == 0;
  const std::string message = Cp437ToUtf8(t.SeenRows(t.Reads() - 1).at(15));
  const std::vector<std::string> made = NamesMade(watch);
  close(watch);
  std::vector<std::string> longNames;
  for (const std::string& name : made) {
    if (!IsExactDosName(name)) longNames.push_back(name);
  }
  int backedUp = 0;
  for (int i = 1; i <= kFiles; ++i) backedUp += Attr("C:\\DATA\\" + Numbered(i)) == 0 ? 1 : 0;
  const int tagged = list.TaggedCount;
  const int sourceCount = Data().ArchiveCount;
  const std::vector<std::string> temps = TempsIn("MANY");

  p.reset();
  fs.reset();
  const std::string fsck = fat.CheckImage();
  ASSERT_EQ(fat.MountAgain(), "");
  int copies = 0;
  std::vector<std::string> differ;  // copies whose bytes are not their sources'
  for (int i = 1; i <= kFiles; ++i) {
    const std::string name = Numbered(i);
    struct stat src {
    }, dst{};
    ASSERT_EQ(stat(c.HostPath("DATA/" + name).c_str(), &src), 0);
    if (stat(a.HostPath("MANY/" + name).c_str(), &dst) != 0) continue;
    ++copies;
    const double off = static_cast<double>(dst.st_mtim.tv_sec - src.st_mtim.tv_sec) +
                       static_cast<double>(dst.st_mtim.tv_nsec - src.st_mtim.tv_nsec) / 1e9;
    EXPECT_TRUE(off > -2 && off < 2) << name << " is dated " << off << " s from its source";
    if (a.ReadFile("MANY/" + name) != c.ReadFile("DATA/" + name)) differ.push_back(name);
  }
  EXPECT_TRUE(longNames.empty()) << longNames.front() << " and " << longNames.size() - 1
                                 << " more long names made";
  EXPECT_FALSE(messageShown) << message;
  EXPECT_EQ(fsck, "");
  EXPECT_EQ(copies, kFiles);
  EXPECT_TRUE(differ.empty()) << differ.front() << " and " << differ.size() - 1 << " more";
  EXPECT_EQ(backedUp, kFiles);
  EXPECT_EQ(tagged, 0);
  EXPECT_EQ(sourceCount, 0);
  EXPECT_EQ(many.ArchiveCount, kFiles);
  EXPECT_TRUE(temps.empty());
}

// A FAT drive that fills part way through a batch: the driver's refusal
// (EPERM) reads as "Not enough space" once, the batch stops there, and
// every source not copied stays changed and tagged. fusefat counts its
// space in blocks of 1 KiB while each file takes clusters of 2 KiB, so the
// room the batch counts down from its one look is more than there is.
struct FullCase {
  const char* what;
  std::vector<std::size_t> sizes;  // of F01, F02 ..., copied in that order
};

const FullCase kFullCases[] = {
    {"small files, each in a cluster of its own", std::vector<std::size_t>(30, 1000)},
    {"a larger file that fills the disk part way",
     {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 30000, 1000, 1000}},
};

TEST_F(FatBatchTest, AFullDriveStopsTheBatchWithNotEnoughSpace) {
  for (const FullCase& full : kFullCases) {
    SCOPED_TRACE(full.what);
    TearDown();
    MountThenStart(16384);
    if (IsSkipped()) return;
    // Room for about 20 clusters left.
    {
      const std::uint64_t fill = FreeOnA() - 40 * 1024;
      std::ofstream filler(a.HostPath("FILL.BIN"), std::ios::binary);
      const std::string block(1 << 20, 'f');
      for (std::uint64_t done = 0; done < fill; done += block.size()) {
        filler.write(block.data(),
                     static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), fill - done)));
      }
      ASSERT_TRUE(filler.flush()) << "cannot fill the image";
    }
    std::filesystem::remove_all(c.HostPath("DATA"));
    c.MakeDir("DATA");
    const int files = static_cast<int>(full.sizes.size());
    for (int i = 1; i <= files; ++i) {
      const std::string rel = "DATA/" + Numbered(i);
      c.WriteFile(rel, Content(full.sizes[static_cast<std::size_t>(i - 1)], i));
      c.SetMtime(rel, Utc(2020, 1, 2, 3, 0) - 60 * i);
    }
    Data().ArchiveCount = files;
    DirNode root{"A:(ROOT)", nullptr, nullptr, 0, "A:\\"};

    CopyAllTo("A:\\", root, 1);
    EXPECT_EQ(keys.Remaining(), 0u);
    EXPECT_EQ(t.Reads(), 2u);
    if (t.Reads() >= 2) {
      const std::string message = Cp437ToUtf8(t.SeenRows(1).at(15));
      EXPECT_NE(message.find("Not enough space in drive A"), std::string::npos) << message;
    }
    // The files before the one that met the full disk are copied and
    // backed up; that one and those after it are not, and stay tagged.
    int copied = 0;
    while (copied < files && a.Exists(Numbered(copied + 1))) ++copied;
    EXPECT_GT(copied, 0);
    EXPECT_LT(copied, files);
    for (int i = 1; i <= files; ++i) {
      SCOPED_TRACE(Numbered(i));
      const bool done = i <= copied;
      EXPECT_EQ(a.Exists(Numbered(i)), done);
      EXPECT_EQ(Attr("C:\\DATA\\" + Numbered(i)), done ? 0 : attr::Archive);
      EXPECT_EQ(Entry(Numbered(i))->Tagged, !done);
      if (done) {
        EXPECT_TRUE(a.ReadFile(Numbered(i)) == c.ReadFile("DATA/" + Numbered(i)));
      }
    }
    EXPECT_EQ(list.TaggedCount, files - copied);
    EXPECT_EQ(Data().ArchiveCount, files - copied);
    EXPECT_EQ(root.ArchiveCount, copied);
    EXPECT_TRUE(TempsIn("").empty());

    p.reset();
    fs.reset();
    EXPECT_EQ(fat.CheckImage(), "");
  }
}

}  // namespace
}  // namespace gp::test
