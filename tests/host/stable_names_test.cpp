// A DOS name once given stays with its entry while the entries around it come
// and go, by the layer's own calls or behind its back: a name taken from a
// listing reaches the entry it was listed for, never a neighbour that took
// it over.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_names.h"
#include "host/host_file_service.h"
#include "support/file_bytes.h"
#include "support/mounted_fs.h"
#include "support/temp_drive.h"

namespace gp {
namespace {

using test::TempDrive;

// Three host names whose aliases collide, in byte order: the first two
// prefer one alias, the third the one the second probes on to.
const std::vector<std::string> kHoliday = {"Holiday photo.jpg", "Holiday photo477.jpg",
                                           "Holiday photo625.jpg"};

// The nth further host name of that alias ("Holiday photo <k>.jpg", which
// sorts before all of kHoliday).
std::string AnotherHoliday(int nth) {
  const std::string wanted = PreferredAlias(kHoliday[0]);
  for (int k = 0;; ++k) {
    std::string name = "Holiday photo " + std::to_string(k) + ".jpg";
    if (PreferredAlias(name) == wanted && nth-- == 0) return name;
  }
}

TEST(KeepDosNames, EntriesKeepTheirNamesAndNewOnesTakeFreeOnes) {
  const std::vector<std::string> first = AssignDosNames(kHoliday);
  ASSERT_EQ(PreferredAlias(kHoliday[1]), first[0]);
  ASSERT_EQ(PreferredAlias(kHoliday[2]), first[1]);
  const std::string newcomer = AnotherHoliday(0);
  struct Case {
    const char* what;
    std::map<std::string, std::string> before;  // host -> DOS name given
    std::vector<std::string> now;
    std::map<std::string, std::string> expected;  // for the entries it names
  };
  const std::vector<Case> cases = {
      {"the holder of the wanted alias goes",
       {{kHoliday[0], first[0]}, {kHoliday[1], first[1]}, {kHoliday[2], first[2]}},
       {kHoliday[1], kHoliday[2]},
       {{kHoliday[1], first[1]}, {kHoliday[2], first[2]}}},
      {"a newcomer before them in byte order takes the first free one",
       {{kHoliday[0], first[0]}, {kHoliday[1], first[1]}},
       {newcomer, kHoliday[0], kHoliday[1]},
       {{kHoliday[0], first[0]}, {kHoliday[1], first[1]}, {newcomer, first[2]}}},
      {"a freed name goes to the newcomer that wants it",
       {{kHoliday[1], first[1]}, {kHoliday[2], first[2]}},
       {newcomer, kHoliday[1], kHoliday[2]},
       {{newcomer, first[0]}, {kHoliday[1], first[1]}, {kHoliday[2], first[2]}}},
      {"a native name stays with a case variant",
       {{"readme.txt", "README.TXT"}},
       {"ReadMe.txt", "readme.txt"},
       {{"readme.txt", "README.TXT"}}},
      {"an exact name claims its own",
       {{"readme.txt", "README.TXT"}},
       {"README.TXT", "readme.txt"},
       {{"README.TXT", "README.TXT"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> dos = KeepDosNames(c.now, [&](std::size_t i) -> const std::string* {
      auto had = c.before.find(c.now[i]);
      return had != c.before.end() ? &had->second : nullptr;
    });
    std::set<std::string> seen;
    for (std::size_t i = 0; i < dos.size(); ++i) {
      EXPECT_TRUE(IsValidDosName(dos[i])) << c.now[i];
      EXPECT_TRUE(seen.insert(dos[i]).second) << "twice: " << dos[i];
      auto want = c.expected.find(c.now[i]);
      if (want != c.expected.end()) {
        EXPECT_EQ(dos[i], want->second) << c.now[i];
      }
    }
  }
  // With nothing given before, the names of a first look.
  std::vector<std::string> crowd = {"README.TXT", "readme.txt", "Makefile", newcomer};
  crowd.insert(crowd.end(), kHoliday.begin(), kHoliday.end());
  EXPECT_EQ(KeepDosNames(crowd, [](std::size_t) { return nullptr; }), AssignDosNames(crowd));
}

// What a test does to the directory SUB; `name` is a host name, reached by
// the DOS name the file list got for it where the step goes through the
// layer.
enum class Do {
  Erase,         // Delete by the listed name
  Rename,        // Rename from the listed name to the DOS name `to`
  CopyOut,       // copy the listed file into DST, keeping its host name
  CopyInto,      // a new file of DOS name `to` made inside the listed directory
  RemoveDir,     // the listed directory, emptied first
  MakeFile,      // a new file of DOS name `to`
  AddBehind,     // another program makes the file
  RemoveBehind,  // another program removes the entry
  RenameBehind,  // another program renames it to the host name `to` (and writes that in it)
  Crowd,         // other directories listed, more than the tables kept
};
struct Step {
  Do what;
  std::string name;
  std::string to = std::string();
};
struct Sequence {
  const char* what;
  std::vector<std::string> files;
  std::vector<std::string> dirs;
  std::vector<Step> steps;
};

// On the temporary directory's own file system, and on ones whose
// directories are watched differently or not at all (FAT through FUSE:
// every change there is found by reading the directory again).
enum class On { TempDir, Ramfs, Fat };

class StableNames : public ::testing::TestWithParam<On> {
 protected:
  void SetUp() override {
    if (!unmounted.empty()) GTEST_SKIP() << unmounted;
    if (GetParam() == On::TempDir && !drive.SupportsXattrs()) {
      GTEST_SKIP() << "no user extended attributes in the temp directory";
    }
  }
  std::string MountFor(On on) {
    if (on == On::TempDir) return std::string();
    return mount.Mount(on == On::Ramfs ? test::FsKind::Ramfs : test::FsKind::Fat, drive.Root());
  }

  std::string Content(const std::string& dosPath) { return test::FileBytes(fs, dosPath); }

  // Lists SUB as a file list would: every entry the list knows must be
  // listed under the name it had and reach its own bytes (a file holds its
  // host name, a directory a file ID holding its own); a new entry joins
  // the list under the name it is listed with.
  void List(const std::string& when) {
    SCOPED_TRACE(when);
    std::map<std::string, std::string> listed;  // DOS name -> host name its bytes tell
    FindState s;
    DirEntry e;
    for (bool ok = fs.FindFirst("C:\\SUB\\*.*", 0x37, s, e); ok; ok = fs.FindNext(s, e)) {
      if (e.name == "." || e.name == "..") continue;
      const bool dir = (e.attr & attr::Directory) != 0;
      const std::string host = Content("C:\\SUB\\" + e.name + (dir ? "\\ID" : ""));
      EXPECT_TRUE(listed.emplace(e.name, host).second) << "listed twice: " << e.name;
    }
    (void)fs.IoErrorCode();  // the end of the listing
    for (auto it = list.begin(); it != list.end();) {
      if (!drive.Exists("SUB/" + it->first)) {
        it = list.erase(it);
        continue;
      }
      auto l = listed.find(it->second);
      EXPECT_TRUE(l != listed.end()) << it->first << " is no longer listed as " << it->second;
      if (l != listed.end()) {
        EXPECT_EQ(l->second, it->first) << it->second << " reaches another entry";
      }
      ++it;
    }
    for (const auto& [dos, host] : listed) list.emplace(host, dos);
  }

  void Run(const Step& step) {
    const auto listed = list.find(step.name);
    const std::string dos = listed != list.end() ? "C:\\SUB\\" + listed->second : std::string();
    if (step.what <= Do::RemoveDir) {
      ASSERT_NE(listed, list.end()) << step.name << " was never listed";
    }
    switch (step.what) {
      case Do::Erase:
        ASSERT_TRUE(fs.Delete(dos)) << fs.FailureReason();
        EXPECT_FALSE(drive.Exists("SUB/" + step.name)) << "another file was erased";
        break;
      case Do::Rename:
        ASSERT_TRUE(fs.Rename(dos, "C:\\SUB\\" + step.to)) << fs.FailureReason();
        EXPECT_EQ(drive.ReadFile("SUB/" + step.to), step.name) << "another file was renamed";
        // The bytes keep telling the old name; the list follows the entry.
        list.erase(listed);
        break;
      case Do::CopyOut: {
        FileHandle from = fs.Open(dos, OpenMode::Read, 1);
        ASSERT_NE(from, kNoFile) << fs.FailureReason();
        FileService::CopyTarget target;
        FileHandle to = fs.CreateCopy("C:\\DST\\" + listed->second, from, 1, target);
        ASSERT_NE(to, kNoFile) << fs.FailureReason();
        std::uint64_t copied = 0;
        EXPECT_TRUE(fs.CopyRange(from, to, 0, step.name.size(), copied));
        EXPECT_TRUE(fs.CommitCopy(to, attr::Archive));
        EXPECT_TRUE(fs.Close(from));
        EXPECT_EQ(drive.ReadFile("DST/" + step.name), step.name) << "another file was copied";
        break;
      }
      case Do::CopyInto: {
        FileHandle h = fs.Create(dos + "\\" + step.to, 1);
        ASSERT_NE(h, kNoFile) << fs.FailureReason();
        EXPECT_TRUE(fs.Close(h));
        EXPECT_TRUE(drive.Exists("SUB/" + step.name + "/" + step.to)) << "made in another directory";
        break;
      }
      case Do::RemoveDir:
        ASSERT_TRUE(fs.Delete(dos + "\\ID")) << fs.FailureReason();
        ASSERT_TRUE(fs.RemoveDir(dos)) << fs.FailureReason();
        EXPECT_FALSE(drive.Exists("SUB/" + step.name)) << "another directory was removed";
        break;
      case Do::MakeFile: {
        FileHandle h = fs.Create("C:\\SUB\\" + step.to, 1);
        ASSERT_NE(h, kNoFile) << fs.FailureReason();
        std::uint32_t written = 0;
        EXPECT_TRUE(
            fs.BlockWrite(h, step.to.data(), static_cast<std::uint32_t>(step.to.size()), written));
        EXPECT_TRUE(fs.Close(h));
        break;
      }
      case Do::AddBehind:
        drive.WriteFile("SUB/" + step.name, step.name);
        break;
      case Do::RemoveBehind:
        ASSERT_EQ(unlink(drive.HostPath("SUB/" + step.name).c_str()), 0);
        break;
      case Do::RenameBehind:
        ASSERT_EQ(rename(drive.HostPath("SUB/" + step.name).c_str(),
                         drive.HostPath("SUB/" + step.to).c_str()),
                  0);
        drive.WriteFile("SUB/" + step.to, step.to);
        break;
      case Do::Crowd:
        for (int i = 0; i < 80; ++i) {
          FindState s;
          DirEntry e;
          EXPECT_TRUE(fs.FindFirst("C:\\CROWD\\D" + std::to_string(i) + "\\*.*", 0x37, s, e));
        }
        break;
    }
  }

  TempDrive drive{'C'};
  test::MountedFs mount;
  std::string unmounted = MountFor(GetParam());  // before the service looks at the drive
  HostFileService fs{drive.Table()};
  std::map<std::string, std::string> list;  // host name -> the DOS name it was listed with
};

TEST_P(StableNames, TheListedNamesReachTheListedEntriesWhateverComesAndGoes) {
  const std::string& h0 = kHoliday[0];
  const std::string& h1 = kHoliday[1];
  const std::string& h2 = kHoliday[2];
  const std::string early = AnotherHoliday(0), other = AnotherHoliday(1);
  const std::string freed = AssignDosNames(kHoliday)[0];
  const std::vector<Sequence> sequences = {
      {"two tagged of three erased, in list order", kHoliday, {}, {{Do::Erase, h0}, {Do::Erase, h1}}},
      {"the last, then the first erased", kHoliday, {}, {{Do::Erase, h2}, {Do::Erase, h0}}},
      {"the holder renamed away, then a neighbour erased",
       kHoliday,
       {},
       {{Do::Rename, h0, "KEPT.JPG"}, {Do::Erase, h1}, {Do::CopyOut, h2}}},
      {"a name freed by an erase and taken by a newcomer",
       kHoliday,
       {},
       {{Do::Erase, h0}, {Do::AddBehind, early}, {Do::Erase, h1}, {Do::CopyOut, early}}},
      {"a newcomer before them all in byte order",
       kHoliday,
       {},
       {{Do::AddBehind, early}, {Do::Erase, h1}, {Do::CopyOut, h2}, {Do::Erase, early}}},
      {"entries removed and renamed behind the layer's back",
       kHoliday,
       {},
       {{Do::RemoveBehind, h0},
        {Do::RenameBehind, h1, other},
        {Do::Erase, h2},
        {Do::AddBehind, h0},
        {Do::CopyOut, other}}},
      {"changes while the tables are dropped for room",
       kHoliday,
       {},
       {{Do::Crowd, ""}, {Do::RemoveBehind, h0}, {Do::Crowd, ""}, {Do::Erase, h1}, {Do::CopyOut, h2}}},
      {"own new files among them",
       kHoliday,
       {},
       {{Do::MakeFile, "", "NEW.JPG"}, {Do::Erase, h0}, {Do::MakeFile, "", freed}, {Do::Erase, h2}}},
      {"directories of one alias: one removed, the next copied into",
       {},
       kHoliday,
       {{Do::RemoveDir, h0},
        {Do::CopyInto, h1, "A.TXT"},
        {Do::CopyInto, h2, "A.TXT"},
        {Do::RemoveBehind, h1 + "/A.TXT"},
        {Do::RemoveDir, h1},
        {Do::CopyInto, h2, "B.TXT"}}},
  };
  for (int i = 0; i < 80; ++i) drive.MakeDir("CROWD/D" + std::to_string(i));
  for (const Sequence& seq : sequences) {
    SCOPED_TRACE(seq.what);
    // Each sequence is a command of its own: the last one's destination is
    // let go before its directory is made anew.
    ASSERT_TRUE(fs.FinishCommand()) << fs.FailureReason();
    std::error_code ec;
    std::filesystem::remove_all(drive.HostPath("SUB"), ec);
    std::filesystem::remove_all(drive.HostPath("DST"), ec);
    drive.MakeDir("SUB");
    drive.MakeDir("DST");
    list.clear();
    for (const std::string& f : seq.files) drive.WriteFile("SUB/" + f, f);
    for (const std::string& d : seq.dirs) drive.WriteFile("SUB/" + d + "/ID", d);
    List("at the start");
    for (std::size_t i = 0; i < seq.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      Run(seq.steps[i]);
      List("after the step");
    }
  }
}

// Both names tagged from one listing, erased one after the other with no
// listing between, as an erase batch does.
TEST_P(StableNames, AnEraseBatchErasesExactlyTheTaggedFiles) {
  drive.MakeDir("SUB");
  for (const std::string& f : kHoliday) drive.WriteFile("SUB/" + f, f);
  List("at the start");
  const std::string first = list.at(kHoliday[0]), second = list.at(kHoliday[1]);
  ASSERT_TRUE(fs.Delete("C:\\SUB\\" + first)) << fs.FailureReason();
  ASSERT_TRUE(fs.Delete("C:\\SUB\\" + second)) << fs.FailureReason();
  EXPECT_FALSE(drive.Exists("SUB/" + kHoliday[0]));
  EXPECT_FALSE(drive.Exists("SUB/" + kHoliday[1]));
  EXPECT_EQ(drive.ReadFile("SUB/" + kHoliday[2]), kHoliday[2]);
  EXPECT_EQ(Content("C:\\SUB\\" + list.at(kHoliday[2])), kHoliday[2]);
  EXPECT_EQ(Content("C:\\SUB\\" + second), "(none)");  // freed, not passed on
}

// Clearing whole directories goes by the names the listing gave: after the
// holder of an alias went, the file it leaves reading as changed is the one
// whose bit is cleared, never the neighbour its fresh name would be.
TEST_P(StableNames, ClearingADirectoryClearsTheFilesItListed) {
  drive.MakeDir("SUB");
  for (const std::string& f : kHoliday) drive.WriteFile("SUB/" + f, f);
  List("at the start");
  ASSERT_TRUE(fs.Delete("C:\\SUB\\" + list.at(kHoliday[0]))) << fs.FailureReason();
  ASSERT_TRUE(fs.SetAttributes("C:\\SUB\\" + list.at(kHoliday[1]), 0)) << fs.FailureReason();
  std::int64_t reported = 0;
  const std::vector<std::string> dirs = {"C:\\SUB\\"};
  fs.ClearArchiveBits(dirs, [&](const FileService::ArchiveClearReport& r) { reported += r.cleared; });
  EXPECT_EQ(reported, 1);
  for (const std::string& f : {kHoliday[1], kHoliday[2]}) {
    std::uint8_t a = 0;
    ASSERT_TRUE(fs.GetAttributes("C:\\SUB\\" + list.at(f), a)) << f;
    EXPECT_EQ(a & attr::Archive, 0) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Drives, StableNames, ::testing::Values(On::TempDir, On::Ramfs, On::Fat),
                         [](const auto& info) {
                           return info.param == On::TempDir
                                      ? std::string("tempdir")
                                      : std::string(test::FsName(info.param == On::Ramfs
                                                                     ? test::FsKind::Ramfs
                                                                     : test::FsKind::Fat));
                         });

}  // namespace
}  // namespace gp
