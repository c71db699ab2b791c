/*
 * Runs loading and saving of the settings against a temporary drive, from a first run to a file
 * that cannot be made. LoadSettings comes first in each test: it sets the path, fills the settings
 * from a whole record or from defaults, sets the screen mode, and creates an empty file when there
 * is none. SaveSettings then works on a file that must already be there, and the tests compare the
 * bytes on the drive with an encoded record.
 */
#include "frame/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/program.h"
#include "platform/file_service.h"
#include "platform/screen.h"
#include "support/test_program.h"
#include "frame/program_exit.h"

namespace gp {
namespace {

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

// Each switch is the opposite of its first-run default on a colour screen, so a test can tell a
// record that was read from defaults put in its place.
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
  // A Mono start turns CrtColor off and puts the screen in Bw80, whereas Color80 is kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startMode);
    TestProgram t(c.startMode);
    Program& p = t.Start();
    p.frame.StartMode = c.startMode;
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

    // The load left 0 bytes; the save fills that file with a full record and leaves the archive
    // attribute clear.
    SaveSettings(p.m.fs, p.frame);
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
  SaveSettings(p.m.fs, p.frame);
  Settings expected = Custom();
  expected.CopyImmediate = false;
  EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), RecordBytes(expected));
}

// An interrupted run leaves 0 bytes; any file shorter than a record reads as
// a first run, and the save makes it whole.
TEST(SettingsFile, AShortFileReadsAsAbsent) {
  // 107 is one byte short of a record. The CopyImmediate byte at offset 106 is then present and
  // on, yet the default is expected, so no part of a short file is used.
  for (std::size_t length : {0u, 1u, 107u}) {
    SCOPED_TRACE(length);
    TestProgram t;
    t.drive.WriteFile("gpprms.dat", RecordBytes(Custom()).substr(0, length));
    Program& p = t.Start();
    LoadSettings(p.m, p.frame);
    EXPECT_TRUE(p.frame.settings.StartInTree);
    EXPECT_FALSE(p.frame.settings.CopyImmediate);
    SaveSettings(p.m.fs, p.frame);
    EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), RecordBytes(p.frame.settings));
  }
}

TEST(SettingsFile, AReadOnlyFileIsReadAndNotWritten) {
  TestProgram t;
  std::string original = RecordBytes(Custom());
  t.drive.WriteFile("gpprms.dat", original);
  ASSERT_EQ(chmod(t.drive.HostPath("gpprms.dat").c_str(), 0444), 0);
  Program& p = t.Start();
  LoadSettings(p.m, p.frame);
  EXPECT_TRUE(p.frame.settings.CopyImmediate);
  EXPECT_FALSE(p.frame.settings.StartInTree);
  // Changing a setting makes the settings in memory differ from the file, so a save that wrote
  // anyway would show in the bytes.
  p.frame.settings.StartInTree = true;
  SaveSettings(p.m.fs, p.frame);
  EXPECT_EQ(t.drive.ReadFile("gpprms.dat"), original);
  std::uint8_t attributes = 0;
  ASSERT_TRUE(p.m.fs.GetAttributes("C:\\gpprms.dat", attributes));
  EXPECT_TRUE(attributes & attr::ReadOnly);
  EXPECT_FALSE(attributes & attr::Archive);
}

TEST(SettingsFile, AFileThatCannotBeCreatedEndsTheProgram) {
  TestProgram t;
  t.drive.MakeDir("gpprms.dat");  // a directory of that name
  Program& p = t.Start();
  try {
    LoadSettings(p.m, p.frame);
    FAIL() << "the load went on without a settings file";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.code, 0);
  }
}

TEST(SettingsFile, SaveWithoutAFileWritesNothing) {
  TestProgram t;
  Program& p = t.Start();
  LoadSettings(p.m, p.frame);
  // The file is removed on the host after the load, so the save finds nothing to open; it must
  // neither recreate the file nor leave an I/O error for the next caller to collect.
  std::remove(t.drive.HostPath("gpprms.dat").c_str());
  SaveSettings(p.m.fs, p.frame);
  EXPECT_FALSE(t.drive.Exists("gpprms.dat"));
  EXPECT_EQ(p.m.fs.IoErrorCode(), 0);  // nothing left pending either
}

}  // namespace
}  // namespace gp
