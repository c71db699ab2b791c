// A drive's root that the layer has found ready is not looked at again while
// nothing on its path changed; whatever does change there, between two calls
// of the same service, must reach the very next call: the root removed or
// moved away, another directory put in its place, a directory above it
// moved, a file system mounted over it, a link on the way turned elsewhere.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "dos/dos_types.h"
#include "host/host_file_service.h"
#include "host/host_root_watch.h"

namespace gp {
namespace {

namespace fs = std::filesystem;

struct Tree {
  Tree() {
    std::string pattern = (fs::temp_directory_path() / "gp-root-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    base = pattern;
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  void File(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  fs::path base;
};

bool Exists(HostFileService& service, const std::string& path) {
  std::uint8_t a = 0;
  const bool found = service.GetAttributes(path, a);
  (void)service.IoErrorCode();  // not there is the answer, not a failure
  return found;
}

TEST(RootWatch, ChangesOnTheWayToTheRootReachTheNextCall) {
  const bool root = geteuid() == 0;
  struct Case {
    const char* what;
    bool link;       // the drive's path goes through a link
    bool needsRoot;  // mounting
    std::function<void(Tree&)> change;
    bool ready;  // the drive is still there afterwards
  };
  const Case cases[] = {
      {"root removed", false, false, [](Tree& t) { fs::remove_all(t.base / "outer" / "C"); }, false},
      {"root moved away", false, false,
       [](Tree& t) { fs::rename(t.base / "outer" / "C", t.base / "outer" / "GONE"); }, false},
      {"another directory moved in", false, false,
       [](Tree& t) {
         fs::rename(t.base / "outer" / "C", t.base / "outer" / "GONE");
         fs::rename(t.base / "other", t.base / "outer" / "C");
       },
       true},
      {"a directory above moved", false, false,
       [](Tree& t) { fs::rename(t.base / "outer", t.base / "moved"); }, false},
      {"a directory above replaced", false, false,
       [](Tree& t) {
         fs::rename(t.base / "outer", t.base / "moved");
         fs::create_directories(t.base / "outer");
         fs::rename(t.base / "other", t.base / "outer" / "C");
       },
       true},
      {"a file system mounted over the root", false, true,
       [](Tree& t) {
         ASSERT_EQ(mount("tmpfs", (t.base / "outer" / "C").c_str(), "tmpfs", 0, "size=1m"), 0);
         std::ofstream((t.base / "outer" / "C" / "OTHER.TXT").string()) << "x";
       },
       true},
      {"a link on the way turned elsewhere", true, false,
       [](Tree& t) {
         fs::remove(t.base / "via");
         fs::create_directory_symlink(t.base / "other", t.base / "via");
       },
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.needsRoot && !root) continue;
    Tree t;
    t.File(t.base / "outer" / "C" / "ONLY.TXT");
    t.File(t.base / "other" / "OTHER.TXT");
    fs::create_directory_symlink(t.base / "outer" / "C", t.base / "via");
    DriveTable table;
    table.SetDrive('C', (k.link ? t.base / "via" : t.base / "outer" / "C").string(), "/");
    table.StartDrive = 'C';
    HostFileService service(table);
    // Found ready twice: the second call is answered by the watch.
    ASSERT_TRUE(Exists(service, "C:\\ONLY.TXT"));
    ASSERT_TRUE(Exists(service, "C:\\ONLY.TXT"));

    k.change(t);
    if (k.ready) {
      EXPECT_FALSE(Exists(service, "C:\\ONLY.TXT"));
      EXPECT_TRUE(Exists(service, "C:\\OTHER.TXT"));
    } else {
      std::uint8_t a = 0;
      EXPECT_FALSE(service.GetAttributes("C:\\ONLY.TXT", a));
      EXPECT_EQ(service.IoErrorCode(), DosError::NotReady);
    }
    if (k.needsRoot) umount2((t.base / "outer" / "C").c_str(), MNT_DETACH);
  }
}

// Sticky directories (shared temporary ones, like /tmp) on the way, alone,
// one below the other and as the root itself: a change of the permissions
// of any directory from the top down to the root still reaches the next look.
TEST(RootWatch, APermissionChangeAnywhereOnTheWayIsSeen) {
  const char* const way[] = {"plain", "sticky", "sticky below sticky", "below", "C"};
  for (std::size_t changed = 0; changed < std::size(way); ++changed) {
    SCOPED_TRACE(way[changed]);
    Tree t;
    fs::path dirs[std::size(way)];
    fs::path at = t.base;
    for (std::size_t i = 0; i < std::size(way); ++i) {
      at /= std::to_string(i);
      fs::create_directory(at);
      dirs[i] = at;
    }
    for (std::size_t i : {1, 2, 4}) ASSERT_EQ(chmod(dirs[i].c_str(), 01777), 0);
    RootWatch watch;
    const int drive = 2;
    ASSERT_TRUE(watch.Arm(drive, dirs[4].string()));
    struct stat st;
    ASSERT_EQ(stat(dirs[4].c_str(), &st), 0);
    watch.Confirm(drive, st);
    bool other = false;
    ASSERT_TRUE(watch.Quiet(drive, st, other));

    struct stat before;
    ASSERT_EQ(stat(dirs[changed].c_str(), &before), 0);
    ASSERT_EQ(chmod(dirs[changed].c_str(), (before.st_mode & 07777) ^ 0050), 0);
    EXPECT_FALSE(watch.Quiet(drive, st, other));
  }
}

}  // namespace
}  // namespace gp
