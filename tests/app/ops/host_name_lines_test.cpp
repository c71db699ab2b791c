// The lines that name one file or directory with room beyond its 8.3 name:
// the viewer's path line, the batch screen's title rows and file column (the
// copy, erase and purge reviews), the destination browser's TO line. Each
// shows the host name after the DOS name where it differs, cut with the
// mark to fit, and nothing more for an 8.3 name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "files/dialog_fixture.h"

namespace gp::test {
namespace {

const PcKey kEsc = Plain(key::Esc), kReturn = Plain(key::Return), kUp = Ext(key::Up);
const std::string kMark = "»";
const std::string kLong = std::string(251, 'n') + ".txt";  // 255 bytes

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// `text` (UTF-8) cut to `columns` columns, the last one the mark.
std::string CutTo(const std::string& text, std::size_t columns) {
  return text.substr(0, columns - 1) + kMark;
}

class HostNameLinesTest : public DialogTest {};

TEST_F(HostNameLinesTest, TheViewersPathLineEndsInTheHostName) {
  const std::string letter = "Letter to the bank.txt";
  struct Case {
    std::string hostName;
    std::string pathLine;  // row 1, without its trailing blanks
  } cases[] = {
      {letter, "  PATH >> C:\\DATA\\" + PreferredAlias(letter) + "  " + letter},
      {"PLAIN.TXT", "  PATH >> C:\\DATA\\PLAIN.TXT"},
      {"lower.txt", "  PATH >> C:\\DATA\\LOWER.TXT"},
      {kLong, "  PATH >> C:\\DATA\\" + PreferredAlias(kLong) + "  " + CutTo(kLong, 80 - 33 + 1)},
      {"ctl\x1b[2J\xff.txt",
       "  PATH >> C:\\DATA\\" + PreferredAlias("ctl\x1b[2J\xff.txt") + "  ctl?[2J?.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostName);
    DialogRig rig;
    rig.File("DATA/" + c.hostName, {}, "text\r\n");
    rig.Open();
    rig.Run({"v", kEsc, kEsc});
    EXPECT_EQ(TrimRight(rig.t.Seen(1, 1)), c.pathLine);
    EXPECT_TRUE(rig.t.AllAttr(11, 80, 1, RoleByte(ColorRole::BarText)));
    EXPECT_EQ(TrimRight(rig.t.Seen(1, 3)), "text");
  }
}

// The erase review lists the tagged files by both names, and the title row
// names the directory of the list by both; the purge's review is the same
// screen (batch_test).
TEST_F(HostNameLinesTest, TheEraseReviewNamesEachFileAndTheDirectoryByItsHostName) {
  const std::string letter = "Letter to the bank.txt";
  for (const std::string& name :
       {letter, std::string("PLAIN.TXT"), kLong, std::string("bad\x01\x80.txt")})
    r.File("My letters/" + name);
  r.Open("My letters");
  r.Run({"t", "e", kEsc, kEsc});
  const std::string dir = PreferredAlias("My letters");
  EXPECT_EQ(TrimRight(r.t.Seen(2, 1)), " Erasing From : C:\\" + dir + "\\  My letters");
  EXPECT_EQ(TrimRight(r.t.Seen(2, 2)), "");
  EXPECT_EQ(r.t.Seen(2, 6), "  Erasing this file ===>   " + PreferredAlias(letter) + "  " + letter +
                                std::string(80 - 42 - letter.size() + 1, ' '));
  EXPECT_EQ(TrimRight(r.t.Seen(2, 7)), std::string(27, ' ') + "PLAIN.TXT");
  EXPECT_EQ(r.t.Seen(2, 8), std::string(27, ' ') + PreferredAlias(kLong) + "  " + CutTo(kLong, 39));
  EXPECT_EQ(TrimRight(r.t.Seen(2, 9)),
            std::string(27, ' ') + PreferredAlias("bad\x01\x80.txt") + "    bad??.txt");
  EXPECT_TRUE(r.t.drive.Exists("My letters/" + letter));  // ESC at the review
}

// A copy within the drive: the browser's TO line and then the review's To
// row name the destination directory by both names; an 8.3 directory by its
// DOS name alone.
TEST_F(HostNameLinesTest, TheDestinationIsNamedByItsHostNameInTheBrowserAndTheReview) {
  r.File("Backup place/OLD.TXT");
  r.File("DATA/Letter to the bank.txt");
  r.Open("DATA");
  const std::string backup = PreferredAlias("Backup place");
  // Reads: the list, the drive letter, the browser on DATA, on the backup
  // directory, the review.
  r.Run({"c", "c", kUp, kReturn, kEsc, kEsc});
  EXPECT_EQ(TrimRight(r.t.Seen(2, 2)), "    TO >> C:\\DATA\\");
  EXPECT_EQ(TrimRight(r.t.Seen(3, 2)), "    TO >> C:\\" + backup + "\\  Backup place");
  EXPECT_EQ(TrimRight(r.t.Seen(4, 1)), " Copying From : C:\\DATA\\");
  EXPECT_EQ(TrimRight(r.t.Seen(4, 2)), "           To : C:\\" + backup + "\\  Backup place");
  EXPECT_EQ(TrimRight(r.t.Seen(4, 6)), "  Copying this file ===>   " +
                                           PreferredAlias("Letter to the bank.txt") +
                                           "  Letter to the bank.txt");
}

}  // namespace
}  // namespace gp::test
