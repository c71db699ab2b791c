// A batch's copies count only where the user chose to put them: a stick
// unmounted under a batch (even lazily, its copies still written out through
// the descriptors the batch holds) makes nothing since the last settling
// count, and no copy lands in the directory its mount point leaves behind.
// An ext4 image on a loop device as drive A: (root only).

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ops/engine_fixture.h"

namespace gp::test {
namespace {

// An ext4 image mounted through a loop device.
class LoopImage {
 public:
  LoopImage() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gp-loop-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~LoopImage() {
    Unmount(dir_ + "/look");
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  LoopImage(const LoopImage&) = delete;
  LoopImage& operator=(const LoopImage&) = delete;

  // Empty when made and mounted on `where`; else why not.
  std::string Mount(const std::string& where) {
    if (geteuid() != 0) return "needs root to mount";
    if (dir_.empty()) return "mkdtemp failed";
    const std::string image = dir_ + "/ext4.img";
    if (std::system(
            ("truncate -s 32M '" + image + "' && mkfs.ext4 -q -F '" + image + "' >/dev/null 2>&1")
                .c_str()) != 0)
      return "mkfs.ext4 failed";
    if (std::system(("mount -o loop '" + image + "' '" + where + "' >/dev/null 2>&1").c_str()) != 0)
      return "no loop device to mount an image on";
    return {};
  }
  // The image mounted again, apart, to see what it holds.
  std::string Look() {
    std::string look = dir_ + "/look";
    std::filesystem::create_directories(look);
    if (std::system(
            ("mount -o loop,ro '" + dir_ + "/ext4.img' '" + look + "' >/dev/null 2>&1").c_str()) != 0)
      return {};
    return look;
  }
  static void Unmount(const std::string& where) { umount2(where.c_str(), MNT_DETACH); }

 private:
  std::string dir_;
};

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> EntriesOf(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name != "lost+found") names.push_back(name);
  }
  return names;
}

class CopyDestinationTest : public EngineTest {};

TEST_F(CopyDestinationTest, AStickUnmountedUnderABatchCountsNothingSinceTheLastSettling) {
  struct Case {
    const char* what;
    int settledBefore;  // files copied and settled before the unmount
    int unmountBefore;  // the file before which the stick goes
  };
  constexpr int kFiles = 6;
  const Case cases[] = {
      {"before the first copy", 0, 0},
      {"after three copies", 0, 3},
      {"after every copy, before the settling", 0, kFiles},
      {"after two settled copies and two more", 2, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LoopImage image;
    if (std::string why = image.Mount(a.Root()); !why.empty()) GTEST_SKIP() << why;
    Restart();
    ledger = CopyLedger{};
    stop = BatchStop{};
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%d.DAT", i);
      names.emplace_back(name);
      Source(names.back(), Pattern(3000 + static_cast<std::size_t>(i), static_cast<unsigned>(i)));
    }
    ASSERT_TRUE(fs->HoldCopyDestination("A:\\")) << fs->FailureReason();
    const std::size_t messages = Messages();
    for (int i = 0; i < kFiles && !stop.Raised; ++i) {
      if (i == k.settledBefore && k.settledBefore > 0) SettleCopies(p->m, p->frame, ledger);
      if (i == k.unmountBefore) LoopImage::Unmount(a.Root());
      static_cast<void>(
          CopyOneFile(p->m, p->frame, docs, names[static_cast<std::size_t>(i)], ToA(), stop, ledger));
    }
    if (k.unmountBefore == kFiles) LoopImage::Unmount(a.Root());
    SettleCopies(p->m, p->frame, ledger);
    ASSERT_TRUE(fs->FinishCommand()) << fs->FailureReason();

    EXPECT_GT(Messages(), messages);
    EXPECT_TRUE(Contains(MessageRow(), "The destination went away")) << MessageRow();
    // Nothing in the directory the mount point left behind.
    EXPECT_EQ(EntriesOf(a.Root()), std::vector<std::string>{});
    // What counts is on the image, and only what was settled before counts.
    std::vector<bool> counted;
    counted.reserve(names.size());
    for (const std::string& name : names)
      counted.push_back((Attr("C:\\DOCS\\" + name) & attr::Archive) == 0);
    // The service lets go of the unmounted stick, so that it can be looked at.
    p.reset();
    fs.reset();
    const std::string look = image.Look();
    ASSERT_FALSE(look.empty());
    for (int i = 0; i < kFiles; ++i) {
      const std::string& name = names[static_cast<std::size_t>(i)];
      EXPECT_EQ(counted[static_cast<std::size_t>(i)], i < k.settledBefore) << name;
      if (counted[static_cast<std::size_t>(i)]) {
        EXPECT_EQ(ReadHostFile(look + "/" + name), c.ReadFile("DOCS/" + name)) << name;
      }
    }
    LoopImage::Unmount(look);
  }
}

}  // namespace
}  // namespace gp::test
