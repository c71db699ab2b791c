#include "frame/settings_file.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "app/program.h"
#include "dos/file_service.h"
#include "frame/program_exit.h"
#include "support/mounted_fs.h"
#include "support/test_program.h"
#include "term/screen.h"

namespace gp {
namespace {

using test::TempDrive;
using test::TestProgram;

std::string RecordBytes(const Settings& s) {
  auto r = EncodeSettings(s);
  return std::string(r.begin(), r.end());
}

bool ArchiveSet(Program& p, const char* path) {
  std::uint8_t attributes = 0;
  EXPECT_TRUE(p.m.fs.GetAttributes(path, attributes));
  return (attributes & attr::Archive) != 0;
}

// The host names in the drive's root.
std::set<std::string> HostNames(const TempDrive& drive) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(drive.Root())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Runs a load that must end the program; what it said on stderr.
std::string LoadMustEnd(Program& p) {
  ::testing::internal::CaptureStderr();
  int code = 0;
  try {
    LoadSettings(p.m, p.frame);
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 3) << "the load went on, or ended with another code";
  return err;
}

// A save that must succeed.
void Save(Program& p) {
  std::string why;
  EXPECT_TRUE(SaveSettings(p.m.fs, p.frame, why)) << why;
}

// A save that must fail; what it said.
std::string SaveMustFail(Program& p) {
  std::string why;
  EXPECT_FALSE(SaveSettings(p.m.fs, p.frame, why));
  EXPECT_EQ(p.m.fs.IoErrorCode(), DosError::None);  // told in `why`, not left pending
  return why;
}

Settings Custom() {
  Settings s;
  s.GlobalDeleteSpec[0] = "*.BAK          ";
  s.GlobalDeleteSpec[3] = "*.TMP          ";
  s.CrtColor = false;
  s.CopyImmediate = true;
  s.StartInTree = false;
  return s;
}

TEST(SettingsFile, FirstRunTakesTheDefaultsAndLeavesAnEmptyFile) {
  struct Case {
    int startMode;
    bool colour;
    int mode;
  } cases[] = {{video::Color80, true, video::Color80}, {video::Mono, false, video::Bw80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startMode);
    TestProgram t(c.startMode);
    Program& p = t.Start();
    p.frame.StartMode = StartDisplayOf(c.startMode);
    LoadSettings(p.m, p.frame);
    EXPECT_EQ(p.frame.SettingsPath, "C:\\gpprms.dat");
    EXPECT_EQ(p.frame.settings.CrtColor, c.colour);
    EXPECT_FALSE(p.frame.settings.CopyImmediate);
    EXPECT_TRUE(p.frame.settings.StartInTree);
    EXPECT_EQ(p.frame.settings.GlobalDeleteSpec[6], std::string(15, ' '));
    EXPECT_EQ(t.con.Mode(), c.mode);
    EXPECT_FALSE(t.con.CursorVisible());
    ASSERT_TRUE(t.drive.Exists("gpprms.dat"));
    EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), "");
    EXPECT_FALSE(ArchiveSet(p, "C:\\gpprms.dat"));

    Save(p);
    EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), RecordBytes(p.frame.settings));
    EXPECT_FALSE(ArchiveSet(p, "C:\\gpprms.dat"));
  }
}

TEST(SettingsFile, AWholeRecordIsReadAndWrittenBack) {
  TestProgram t;
  t.drive.WriteFile("gpprms.dat", RecordBytes(Custom()));
  Program& p = t.Start();
  LoadSettings(p.m, p.frame);
  EXPECT_EQ(p.frame.settings.GlobalDeleteSpec[0], "*.BAK          ");
  EXPECT_EQ(p.frame.settings.GlobalDeleteSpec[3], "*.TMP          ");
  EXPECT_FALSE(p.frame.settings.CrtColor);
  EXPECT_TRUE(p.frame.settings.CopyImmediate);
  EXPECT_FALSE(p.frame.settings.StartInTree);
  EXPECT_EQ(t.con.Mode(), video::Bw80);
  EXPECT_FALSE(ArchiveSet(p, "C:\\gpprms.dat"));
  p.frame.settings.CopyImmediate = false;
  Save(p);
  Settings expected = Custom();
  expected.CopyImmediate = false;
  EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), RecordBytes(expected));
}

// An interrupted run leaves 0 bytes; any file shorter than a record reads as
// a first run, and the save makes it whole.
TEST(SettingsFile, AShortFileReadsAsAbsent) {
  for (std::size_t length : {0u, 1u, 107u}) {
    SCOPED_TRACE(length);
    TestProgram t;
    t.drive.WriteFile("gpprms.dat", RecordBytes(Custom()).substr(0, length));
    Program& p = t.Start();
    LoadSettings(p.m, p.frame);
    EXPECT_TRUE(p.frame.settings.StartInTree);
    EXPECT_FALSE(p.frame.settings.CopyImmediate);
    Save(p);
    EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), RecordBytes(p.frame.settings));
  }
}

// Either kind of read-only: the mode bits or the stored bit.
TEST(SettingsFile, AReadOnlyFileIsReadAndNotWritten) {
  struct Case {
    const char* what;
    mode_t mode;
    unsigned stored;  // DOS attributes stored; 0 for none
  } cases[] = {{"mode 0444", 0444, 0}, {"stored read-only bit", 0644, attr::ReadOnly | attr::Archive}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    std::string original = RecordBytes(Custom());
    t.drive.WriteFile("gpprms.dat", original);
    if (c.stored != 0) t.SetDosAttributes("gpprms.dat", c.stored);
    ASSERT_EQ(chmod(t.drive.HostPath("gpprms.dat").c_str(), c.mode), 0);
    struct stat before;
    ASSERT_EQ(stat(t.drive.HostPath("gpprms.dat").c_str(), &before), 0);
    Program& p = t.Start();
    LoadSettings(p.m, p.frame);
    EXPECT_TRUE(p.frame.settings.CopyImmediate);
    EXPECT_FALSE(p.frame.settings.StartInTree);
    p.frame.settings.StartInTree = true;
    Save(p);
    EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), original);
    EXPECT_EQ(HostNames(t.drive), std::set<std::string>{"gpprms.dat"});
    struct stat after;
    ASSERT_EQ(stat(t.drive.HostPath("gpprms.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, not a replacement
    std::uint8_t attributes = 0;
    ASSERT_TRUE(p.m.fs.GetAttributes("C:\\gpprms.dat", attributes));
    EXPECT_TRUE(attributes & attr::ReadOnly);
    EXPECT_FALSE(attributes & attr::Archive);
  }
}

// The record is written whole: nothing of a longer file's tail is left, and
// the file keeps what the host and the DOS attributes said of it.
TEST(SettingsFile, ALongerFileBecomesExactlyOneRecord) {
  TestProgram t;
  t.drive.WriteFile("gpprms.dat", RecordBytes(Custom()) + std::string(92, 'x'));
  t.SetDosAttributes("gpprms.dat", attr::Hidden | attr::System | attr::Archive);
  const std::string host = t.drive.HostPath("gpprms.dat");
  ASSERT_EQ(chmod(host.c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(host.c_str(), 65534, 65534), 0);
  }
  Program& p = t.Start();
  LoadSettings(p.m, p.frame);
  EXPECT_TRUE(p.frame.settings.CopyImmediate);
  p.frame.settings.CopyImmediate = false;
  Save(p);

  Settings expected = Custom();
  expected.CopyImmediate = false;
  EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), RecordBytes(expected));
  EXPECT_EQ(HostNames(t.drive), std::set<std::string>{"gpprms.dat"});  // no temporary left
  struct stat st;
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
  std::uint8_t attributes = 0;
  ASSERT_TRUE(p.m.fs.GetAttributes("C:\\gpprms.dat", attributes));
  EXPECT_EQ(attributes & (attr::Hidden | attr::System | attr::Archive | attr::ReadOnly),
            attr::Hidden | attr::System);

  // The next run reads what was saved.
  t.Start();
  LoadSettings(t.P().m, t.P().frame);
  EXPECT_FALSE(t.P().frame.settings.CopyImmediate);
  EXPECT_EQ(t.P().frame.settings.GlobalDeleteSpec[3], "*.TMP          ");
}

// Whatever is named gpprms.dat and is no plain file stops the start with a
// message that says what it is, and is left exactly as it was: a link is not
// followed, whether it leads into the drive, out of it or nowhere.
TEST(SettingsFile, AnEntryThatIsNoFileStopsTheStartNamingIt) {
  TempDrive outside('D');
  const std::string record = RecordBytes(Custom());
  outside.WriteFile("gpprms.dat", record);
  struct Case {
    const char* what;
    void (*make)(const TempDrive& drive, const TempDrive& outside);
    const char* says;
  } cases[] = {
      {"a directory", [](const TempDrive& d, const TempDrive&) { d.MakeDir("gpprms.dat"); },
       " is a directory"},
      {"a FIFO",
       [](const TempDrive& d, const TempDrive&) {
         ASSERT_EQ(mkfifo(d.HostPath("gpprms.dat").c_str(), 0644), 0);
       },
       " is not a regular file"},
      {"a link out of the drive",
       [](const TempDrive& d, const TempDrive& o) {
         ASSERT_EQ(symlink(o.HostPath("gpprms.dat").c_str(), d.HostPath("gpprms.dat").c_str()), 0);
       },
       " is a link; links are not followed"},
      {"a dangling link",
       [](const TempDrive& d, const TempDrive&) {
         ASSERT_EQ(symlink("nowhere.dat", d.HostPath("gpprms.dat").c_str()), 0);
       },
       " is a link; links are not followed"},
      {"a link to a file of the drive",
       [](const TempDrive& d, const TempDrive& o) {
         d.WriteFile("other.dat", o.ReadFile("gpprms.dat"));
         ASSERT_EQ(symlink("other.dat", d.HostPath("gpprms.dat").c_str()), 0);
       },
       " is a link; links are not followed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    c.make(t.drive, outside);
    const std::set<std::string> names = HostNames(t.drive);
    struct stat before;
    ASSERT_EQ(lstat(t.drive.HostPath("gpprms.dat").c_str(), &before), 0);
    Program& p = t.Start();
    std::string err = LoadMustEnd(p);
    EXPECT_NE(err.find(std::string("C:\\gpprms.dat") + c.says), std::string::npos) << err;
    EXPECT_EQ(err.find("creating"), std::string::npos) << err;

    EXPECT_EQ(HostNames(t.drive), names);
    struct stat after;
    ASSERT_EQ(lstat(t.drive.HostPath("gpprms.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(outside.ReadFile("gpprms.dat"), record);
    if (t.drive.Exists("other.dat")) {
      EXPECT_EQ(t.drive.ReadFile("other.dat"), record);
    }
  }
}

// What took the file's place during the run is not written through, and
// the save says that it could not save the settings.
TEST(SettingsFile, ALinkThatTookTheFilesPlaceIsLeftAndTheSaveSaysSo) {
  TempDrive outside('D');
  outside.WriteFile("target.dat", "outside");
  for (bool out : {false, true}) {
    SCOPED_TRACE(out ? "out of the drive" : "into the drive");
    TestProgram t;
    t.drive.WriteFile("target.dat", "inside");
    Program& p = t.Start();
    LoadSettings(p.m, p.frame);
    const std::string host = t.drive.HostPath("gpprms.dat");
    ASSERT_EQ(std::remove(host.c_str()), 0);
    const std::string target = out ? outside.HostPath("target.dat") : std::string("target.dat");
    ASSERT_EQ(symlink(target.c_str(), host.c_str()), 0);
    const std::string why = SaveMustFail(p);
    EXPECT_EQ(why.rfind("the settings were not saved in C:\\gpprms.dat: ", 0), 0u) << why;
    EXPECT_NE(why.find("a link"), std::string::npos) << why;
    char link[512] = {};
    ASSERT_GT(readlink(host.c_str(), link, sizeof link - 1), 0);
    EXPECT_EQ(std::string(link), target);
    EXPECT_EQ(t.drive.ReadFile("target.dat"), "inside");
    EXPECT_EQ(outside.ReadFile("target.dat"), "outside");
  }
}

// A purge of the root erases gpprms.dat as any other file, and another
// program may remove it: the end makes it anew, as the first start made it,
// with the settings of the run.
TEST(SettingsFile, AFileErasedDuringTheRunIsWrittenAnew) {
  struct Case {
    const char* what;
    void (*erase)(TestProgram& t);
  } cases[] = {
      {"erased through the drive",
       [](TestProgram& t) {
         ASSERT_TRUE(t.P().m.fs.Delete("C:\\gpprms.dat")) << t.P().m.fs.FailureReason();
       }},
      {"removed by another program",
       [](TestProgram& t) { ASSERT_EQ(unlink(t.drive.HostPath("gpprms.dat").c_str()), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    Program& p = t.Start();
    LoadSettings(p.m, p.frame);
    const std::string host = t.drive.HostPath("gpprms.dat");
    struct stat made;
    ASSERT_EQ(stat(host.c_str(), &made), 0);
    // Looked up once, as the tree's scan of the root does.
    EXPECT_FALSE(ArchiveSet(p, "C:\\gpprms.dat"));
    c.erase(t);
    p.frame.settings = Custom();
    Save(p);
    ASSERT_TRUE(t.drive.Exists("gpprms.dat"));
    EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), RecordBytes(Custom()));
    EXPECT_EQ(HostNames(t.drive), std::set<std::string>{"gpprms.dat"});  // no temporary left
    struct stat after;
    ASSERT_EQ(stat(host.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, made.st_mode);
    EXPECT_FALSE(ArchiveSet(p, "C:\\gpprms.dat"));

    t.Start();
    LoadSettings(t.P().m, t.P().frame);
    EXPECT_EQ(t.P().frame.settings.GlobalDeleteSpec[3], "*.TMP          ");
    EXPECT_TRUE(t.P().frame.settings.CopyImmediate);
  }
}

// Drives that keep no extended attributes, the start drive among them: FAT
// through fusefat keeps no modes either (fchmod says ENOSYS), which is no
// failure of the save. The first end fills the empty file the start made,
// and a file erased later is made anew there too.
class SettingsOnDrivesWithoutXattrs : public ::testing::TestWithParam<test::FsKind> {
 protected:
  // The settings file by the name the root lists: FAT keeps "GPPRMS.DAT"
  // for the file the start made, and the kernel's look-up of another case of
  // that name on a FUSE drive may still find the file it replaced.
  std::string ReadSettingsFile() {
    for (const auto& entry : std::filesystem::directory_iterator(t.drive.Root())) {
      const std::string name = entry.path().filename().string();
      if (strcasecmp(name.c_str(), "gpprms.dat") == 0) return t.drive.ReadFile(name);
    }
    ADD_FAILURE() << "no gpprms.dat";
    return {};
  }
  // The entries of the root that are the settings file or one of its
  // temporaries (the drive's .gpattrib and the temporary it keeps ready
  // are not).
  int SettingsFiles() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(t.drive.Root())) {
      const std::string name = entry.path().filename().string();
      n += strncasecmp(name.c_str(), ".gpattrib", 9) != 0 ? 1 : 0;
    }
    return n;
  }
  void TearDown() override {
    // The service holds directories of the mount open.
    t.p.reset();
    t.fs.reset();
    mount.Unmount();
  }
  TestProgram t;
  test::MountedFs mount;  // after the drive: unmounted before its directory goes
};

TEST_P(SettingsOnDrivesWithoutXattrs, TheSaveWritesTheWholeRecord) {
  if (std::string why = mount.Mount(GetParam(), t.drive.Root()); !why.empty()) GTEST_SKIP() << why;
  Program& p = t.Start();
  LoadSettings(p.m, p.frame);
  ASSERT_EQ(ReadSettingsFile(), "");
  p.frame.settings = Custom();
  Save(p);
  EXPECT_EQ(ReadSettingsFile(), RecordBytes(Custom()));
  EXPECT_FALSE(ArchiveSet(p, "C:\\gpprms.dat"));
  ASSERT_TRUE(p.m.fs.FinishCommand()) << p.m.fs.FailureReason();

  Program& again = t.Start();
  LoadSettings(again.m, again.frame);
  EXPECT_TRUE(again.frame.settings.CopyImmediate);
  EXPECT_FALSE(again.frame.SettingsReadOnly);
  ASSERT_TRUE(again.m.fs.Delete("C:\\gpprms.dat")) << again.m.fs.FailureReason();
  again.frame.settings.StartInTree = true;
  Save(again);
  Settings expected = Custom();
  expected.StartInTree = true;
  EXPECT_EQ(ReadSettingsFile(), RecordBytes(expected));
  EXPECT_EQ(SettingsFiles(), 1);  // and no temporary of its own left
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsOnDrivesWithoutXattrs,
                         ::testing::Values(test::FsKind::Ramfs, test::FsKind::Fat),
                         [](const auto& info) { return std::string(test::FsName(info.param)); });

// A disk that refuses the write (a read-only mount, as a write-protected
// stick is) leaves the file as it was and says why.
TEST(SettingsFile, ASaveTheDiskRefusesSaysWhy) {
  TestProgram t;
  test::MountedFs mount;
  if (std::string why = mount.Mount(test::FsKind::Ramfs, t.drive.Root()); !why.empty())
    GTEST_SKIP() << why;
  Program& p = t.Start();
  LoadSettings(p.m, p.frame);
  ASSERT_FALSE(p.frame.SettingsReadOnly);
  // The end of a command closes the temporary the drive's .gpattrib keeps
  // ready, which would hold the mount writable.
  ASSERT_TRUE(p.m.fs.FinishCommand()) << p.m.fs.FailureReason();
  ASSERT_TRUE(mount.RemountReadOnly());
  p.frame.settings = Custom();
  const std::string why = SaveMustFail(p);
  EXPECT_EQ(why.rfind("the settings were not saved in C:\\gpprms.dat: ", 0), 0u) << why;
  EXPECT_NE(why.find("Read-only file system"), std::string::npos) << why;
  EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), "");
  EXPECT_EQ(HostNames(t.drive), (std::set<std::string>{".gpattrib", "gpprms.dat"}));  // no temporary
}

}  // namespace
}  // namespace gp
