/*
 * Checks the error messages and the ends of the program on a simulated console with scripted keys.
 * A message waits for a key, so a test queues one before the call and afterwards reads back the
 * cells, attributes, bells and unread keys. Fatal and orderly ends run inside RunToEnd, which
 * gives back the exit code, and the tests then look at the console's state and at what the display
 * last showed. Failures told on standard error are captured as text, and there the terminal must
 * have been released.
 */
#include "frame/errors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/program.h"
#include "app/shutdown.h"
#include "frame/program_exit.h"
#include "frame/settings_file.h"
#include "support/test_program.h"
#include "ui/primitives.h"

namespace gp {
namespace {

// Row 15 from column 15 and row 16 from column 30, cut to the box.
std::string Row15(const test::TestProgram& h) { return h.Text(15, 69, 15); }
std::string Row16(const test::TestProgram& h) { return h.Text(30, 69, 16); }
// Strips trailing blanks only: the leading ones centre a message and are part of what is compared.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A message already shown and answered by the time the constructor returns. The box is drawn
// first, as ShowError only has to fill its rows, and the key is queued before the call that reads
// it.
struct Shown {
  test::TestProgram h;
  explicit Shown(ErrorCode code, char lastDrive = 'A', char current = 'C') {
    h.con.TextMode(video::Color80);
    h.p->frame.LastDriveLetter = lastDrive;
    h.p->frame.CurrentDrive = current;
    DrawMessageBox(h.pen());
    h.keys.Add({"x"});
    ShowError(h.p->m, h.p->frame, code);
  }
};

TEST(ErrorMessages, EveryCodeOnRows15And16) {
  struct Case {
    ErrorCode code;
    std::string text;
  } cases[] = {
      {ErrorCode::IllegalFile, "             Attempt to copy an illegal file"},
      {ErrorCode::OverwriteReadOnly, "       Attempt to overwrite a read only file"},
      {ErrorCode::EraseReadOnly, "         Attempt to erase a read only file"},
      {ErrorCode::NotEnoughSpace, "             Not enough space in drive B"},
      {ErrorCode::CannotCreateDirectory, "               Cannot create directory"},
      {ErrorCode::CannotRemoveDirectory, "               Cannot remove directory"},
      {ErrorCode::InvalidDriveLetter, "                Invalid drive letter"},
      {ErrorCode::DriveNotReady, "                   Drive not ready"},
      {ErrorCode::NoFileMatched, "                   No file matched"},
      {ErrorCode::NotEnoughMemory, "                 Not enough memory"},
      {ErrorCode::CannotOpenFile, "                 Cannot open file"},
      {ErrorCode::TreeSizeReached, "   Maximum tree size has been reached in driveC"},
      {ErrorCode::NotFound, " Not found - Make sure you are exactly one level up!"},
      {ErrorCode::HoldsSubdirectory, "  This subdirectory contains another subdirectory"},
      {ErrorCode::TreeWidthReached, "       Maximum tree width has been reached"},
      {ErrorCode::CannotRenameFile, "               Cannot rename file"},
      {ErrorCode::DirectoryFull, "  Max Num of files per directory has been reached"},
      {ErrorCode::TreeTooBig, " Tree Too Big - Remove subdirectory you don't need"},
      {ErrorCode::TreeTooWide, "Tree Too Wide - Do not make subdirectory below level 7"},
      {ErrorCode::CannotChangeAttributes, "              Cannot change attributes"},
      {ErrorCode::CannotReadDirectory, "        Access denied - cannot read directory"},
  };
  for (const Case& c : cases) {
    // The two letters differ so that each message proves its source: "drive B" comes from
    // LastDriveLetter, "driveC" from CurrentDrive.
    Shown s(c.code, 'B', 'C');
    const test::TestProgram& h = s.h;
    EXPECT_EQ(Trim(Row15(h)), c.text) << ErrorNumber(c.code);
    EXPECT_EQ(Trim(Row16(h)), "- Press any key to continue") << ErrorNumber(c.code);
    EXPECT_EQ(h.Char(70, 15), 0xBA) << ErrorNumber(c.code);  // the box edge is intact
    // The text starts in column 15, so its last character is in column 14 + size. The longest, 54
    // characters, ends in column 68 and leaves column 69 free before the edge in column 70.
    int end = 14 + static_cast<int>(c.text.size());
    // This message alone swaps the emphasis: the 13 characters of " Not found - " (columns 15 to
    // 27) are plain, the advice from column 28 on has the blink bit (0xEF), and the 27-character
    // prompt in columns 30 to 56 goes without it.
    if (c.code == ErrorCode::NotFound) {
      EXPECT_TRUE(h.AllAttr(15, 27, 15, 0x6E));
      EXPECT_TRUE(h.AllAttr(28, end, 15, 0xEF));
      EXPECT_TRUE(h.AllAttr(30, 56, 16, 0x6E));
    } else {
      EXPECT_TRUE(h.AllAttr(15, end, 15, 0x6E)) << ErrorNumber(c.code);
      EXPECT_TRUE(h.AllAttr(30, 56, 16, 0xEF)) << ErrorNumber(c.code);
    }
    // The cell after the text keeps the box's own attribute, so the message colours no more than
    // its length.
    EXPECT_EQ(h.Attr(end + 1, 15), 0x6F) << ErrorNumber(c.code);
    EXPECT_EQ(h.display.Bells(), (std::vector<BellRecord>{{440, 250}})) << ErrorNumber(c.code);
    EXPECT_EQ(h.keys.Remaining(), 0u) << ErrorNumber(c.code);
    EXPECT_FALSE(h.con.CursorVisible()) << ErrorNumber(c.code);
    EXPECT_EQ(h.con.TextAttr(), 0x17) << ErrorNumber(c.code);
    // Five characters are enough to match the text to its code and stop short of the drive letter
    // that two messages end with.
    EXPECT_EQ(ErrorText(c.code).substr(0, 5), c.text.substr(0, 5));
  }
}

TEST(ErrorMessages, MonochromeAndCodesOutsideTheTable) {
  {
    test::TestProgram h;
    h.p->frame.settings.CrtColor = false;
    h.keys.Add({Ext(72)});
    ShowError(h.p->m, h.p->frame, ErrorCode::InvalidDriveLetter);
    // 16 blanks and 20 letters fill columns 15 to 50. Without colour the text is in reverse video,
    // and the prompt adds the blink bit: 0x70 becomes 0xF0.
    EXPECT_TRUE(h.AllAttr(15, 50, 15, 0x70));
    EXPECT_TRUE(h.AllAttr(30, 56, 16, 0xF0));
  }
  // Numbers below, above and between the known codes leave row 15 blank over all 55 columns, yet
  // the prompt still appears and the key is still taken.
  for (int number : {0, 40, -1}) {
    const auto code = static_cast<ErrorCode>(number);
    Shown s(code);
    EXPECT_EQ(Row15(s.h), std::string(55, ' ')) << number;
    EXPECT_EQ(Trim(Row16(s.h)), "- Press any key to continue") << number;
    EXPECT_EQ(s.h.keys.Remaining(), 0u) << number;
    EXPECT_EQ(ErrorText(code), "");
  }
}

TEST(ErrorMessages, FatalEndsWaitForAKeyThenShutDown) {
  struct Case {
    std::optional<FatalCause> cause;  // none: heap exhausted
    int code;
  } cases[] = {{FatalCause::TreeTooBig, 18}, {FatalCause::TreeTooWide, 19}, {std::nullopt, 10}};
  for (const Case& c : cases) {
    test::TestProgram h;
    h.con.TextMode(video::Color80);
    // Hidden beforehand, so that the visible cursor found at the end must come from the shutdown.
    SetCursor(h.p->m.con, false);
    h.keys.Add({"k"});
    const int code = RunToEnd(h.p->m, h.p->frame, [&] {
      if (c.cause)
        FatalError(h.p->m, h.p->frame, *c.cause);
      else
        HeapExhausted(h.p->m, h.p->frame);
      // Reached only if the fatal call comes back; it has to leave the body by itself.
      ADD_FAILURE() << "returned";
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(h.keys.Remaining(), 0u);
    // Shown once before the key was read, once at the end.
    EXPECT_GE(h.display.ShowCount(), 2);
    EXPECT_EQ(h.display.Bells().size(), 1u);
    // And what it was left with: a cleared screen in black and white.
    EXPECT_EQ(h.con.Mode(), video::Bw80);
    EXPECT_TRUE(h.con.CursorVisible());
    // Column 15 of row 15 is where the message began. " Tree Too Big" starts with a blank too, so
    // there it is the attribute 0x07 that shows the screen was cleared.
    EXPECT_EQ(h.display.Shown(15, 15), (Cell{' ', 0x07}));
    EXPECT_TRUE(h.display.ShownCursorVisible());
  }
}

TEST(ErrorMessages, ShutDownEndsWithCodeZero) {
  test::TestProgram h;
  h.con.Write("left over");
  EXPECT_EQ(RunToEnd(h.p->m, h.p->frame, [] {}), 0);
  EXPECT_EQ(h.con.Mode(), video::Bw80);
  EXPECT_EQ(h.display.Shown(1, 1), (Cell{' ', 0x07}));
  // With nothing to tell on standard error, the end leaves the terminal unreleased.
  EXPECT_FALSE(h.display.Released());
}

TEST(ErrorMessages, UnrecoverableIoErrorNamesTheFailureAndGivesTheTerminalBack) {
  test::TestProgram h;
  std::uint8_t attributes = 0;
  EXPECT_FALSE(h.fs->GetAttributes("C:\\NOSUCH.DAT", attributes));
  ::testing::internal::CaptureStderr();
  // Stays 0 if nothing is thrown, which the check for 3 then catches.
  int code = 0;
  try {
    // The ESC byte would start a terminal sequence that clears the screen; it must come out as
    // "?", with the rest of the name unchanged.
    UnrecoverableIoError(h.p->m, "cannot read the settings file C:\\GP\x1b[2JPRMS.DAT");
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 3) << "the usage error's 2 is not shared";
  EXPECT_TRUE(h.display.Released());
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  EXPECT_NE(err.find("cannot read the settings file C:\\GP?[2JPRMS.DAT"), std::string::npos) << err;
  // One newline, and it is the last character: the failure takes exactly one line.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.back(), '\n');
}

// Settings the end could not save are told once the terminal is given
// back, after the rest of the end, whether the run ended in order or after
// a fatal message, and the exit code says so.
TEST(ErrorMessages, SettingsTheEndCannotSaveAreToldWithCodeThree) {
  for (bool fatal : {false, true}) {
    SCOPED_TRACE(fatal ? "a fatal end" : "an orderly end");
    test::TestProgram h;
    LoadSettings(h.p->m, h.p->frame);
    // A link that took the file's place is never written through.
    const std::string host = h.drive.HostPath("gpprms.dat");
    ASSERT_EQ(unlink(host.c_str()), 0);
    // The link's target does not exist, so a save that followed the link would create
    // elsewhere.dat, which the last check looks for.
    ASSERT_EQ(symlink("elsewhere.dat", host.c_str()), 0);
    if (fatal) h.keys.Add({"k"});
    ::testing::internal::CaptureStderr();
    const int code = RunToEnd(h.p->m, h.p->frame, [&] {
      // When not fatal, the body simply returns and the run ends in order.
      if (fatal) FatalError(h.p->m, h.p->frame, FatalCause::TreeTooBig);
    });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, kIoErrorExitCode);
    EXPECT_TRUE(h.display.Released());
    EXPECT_EQ(h.con.Mode(), video::Bw80);
    EXPECT_EQ(h.display.Shown(1, 1), (Cell{' ', 0x07}));  // the cleared screen went out first
    // rfind from position 0 finds the text only at the very start, so nothing may precede it.
    EXPECT_EQ(err.rfind("gp: the settings were not saved in C:\\gpprms.dat: ", 0), 0u) << err;
    EXPECT_NE(err.find("a link"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(h.drive.Exists("elsewhere.dat"));
  }
}

}  // namespace
}  // namespace gp
