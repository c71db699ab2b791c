// F5's change of attributes on a real drive: what reaches user.DOSATTRIB and
// the mode bits, what the reload then lists, the archive count against a
// fresh scan after every apply, and the files whose change did not take.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "files/dialog_fixture.h"
#include "host/host_attributes.h"
#include "support/mounted_fs.h"
#include "support/ordinary_user.h"
#include "support/temp_drive.h"

namespace gp::test {
namespace {

const PcKey kF1 = Ext(key::F1), kF5 = Ext(key::F5), kF8 = Ext(key::F8), kLeft = Ext(key::Left);
const PcKey kEsc = Plain(key::Esc), kReturn = Plain(key::Return);

// A text value as GleamyPolish writes it: the hexadecimal and one NUL.
std::string Stored(const char* hex) { return std::string(hex) + '\0'; }

mode_t Mode(const DialogRig& r, std::string_view rel) {
  struct stat st {};
  stat(r.t.drive.HostPath(rel).c_str(), &st);
  return st.st_mode & 07777;
}

class AttributeBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!r.Usable()) GTEST_SKIP() << "no user extended attributes here";
  }
  void ExpectCountAsScanned() { EXPECT_EQ(r.Listed().ArchiveCount, r.ScannedCount("C:\\DATA\\")); }

  DialogRig r;
};

// Stage 2 starts with the filter's ARC YES and R/O NO; R/O toggled, RETURN
// twice: both tagged files become archive and read-only, their system and
// hidden bits cleared, and the untagged one is left alone.
TEST_F(AttributeBatchTest, TwoTaggedFilesBecomeArchiveAndReadOnly) {
  r.File("DATA/A.TXT", "0x26");
  r.File("DATA/B.TXT");
  r.File("DATA/C.TXT");
  r.Open();
  std::string values, column;
  r.t.BeforeRead(4, [&] { values = r.t.Text(9, 23, 19); });
  r.t.BeforeRead(7, [&] {
    column = r.t.Text(1, 33, 1) + "|" + r.t.Text(28, 40, 6) + "|" + r.t.Text(28, 40, 7) + "|" +
             r.t.Text(28, 40, 8);
  });
  r.Run({" ", " ", kF5, "c", kLeft, kF1, kReturn, kReturn, kEsc, kEsc});
  EXPECT_EQ(values, "YES  NO  NO  NO");
  EXPECT_EQ(column, " Change Attribute From : C:\\DATA\\|A.TXT        |B.TXT        |             ");
  for (const char* f : {"DATA/A.TXT", "DATA/B.TXT"}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(r.t.drive.GetXattr(f, kDosAttribXattr), Stored("0x21"));
    EXPECT_EQ(Mode(r, f) & 0222, 0u);
  }
  EXPECT_EQ(r.t.drive.GetXattr("DATA/C.TXT", kDosAttribXattr), std::nullopt);
  EXPECT_EQ(Mode(r, "DATA/C.TXT") & 0200, 0200u);
  EXPECT_EQ(r.t.Reads(), 10u) << "no message";
  // The reload lists what ARC and R/O select, untagged.
  EXPECT_EQ(r.Name(5) + r.Name(6) + r.Name(7), "A       .TXTB       .TXTC       .TXT");
  EXPECT_EQ(r.t.Text(2, 5, 9), "   0");
  ExpectCountAsScanned();
}

// Nothing tagged: the highlighted file alone. The reload still runs by the
// AttributeFlags (all off), so with Archive Only on it lists nothing, while
// the filter itself goes back to ARC.
TEST_F(AttributeBatchTest, NothingTaggedChangesTheHighlightedFileOnly) {
  r.File("DATA/A.TXT");
  r.File("DATA/B.TXT");
  Program& p = r.Open();
  std::string column;
  r.t.BeforeRead(5, [&] { column = r.t.Text(28, 40, 6) + "|" + r.t.Text(28, 40, 7); });
  r.Run({Ext(key::Down), kF5, "c", kF1, kReturn, kReturn, kEsc, kEsc});
  EXPECT_EQ(column, "B.TXT        |             ");
  EXPECT_EQ(r.Attr("C:\\DATA\\B.TXT"), 0);
  EXPECT_EQ(r.Attr("C:\\DATA\\A.TXT"), attr::Archive);
  EXPECT_EQ(r.Name(5), "            ");
  EXPECT_TRUE(p.dir.DisplayFilter.Arc);
  ExpectCountAsScanned();

  // Back to archive: the count rises again with the bit.
  r.Run({Ext(key::F4), Ext(key::Down), kF5, "c", kReturn, kReturn, kEsc, kEsc});
  EXPECT_EQ(r.Attr("C:\\DATA\\B.TXT"), attr::Archive);
  ExpectCountAsScanned();
}

// A dot file keeps reading hidden whatever is stored, and another user's
// file lets its extended attributes be written but not its mode changed:
// neither is done. One message for the walk; both stay tagged after the
// reload; the other user's file is left exactly as it was; the count
// follows what the files read back. Run as nobody (root only, for the
// other user's file).
TEST_F(AttributeBatchTest, ChangesThatDoNotTakeAreToldOnceAndStayTagged) {
  r.File("DATA/.dot");
  r.File("DATA/OTHER.TXT");
  r.File("DATA/PLAIN.TXT");
  TempDrive lockbox('L');
  lockbox.WriteFile("KEY", "root only");
  ASSERT_EQ(chmod(lockbox.HostPath("KEY").c_str(), 0600), 0);
  const std::string other = r.t.drive.HostPath("DATA/OTHER.TXT");

  std::optional<std::string> report = AsOrdinaryUser(
      r.t.drive.Root(), lockbox.HostPath("KEY"),
      [&] {
        Findings f;
        r.Open();
        // ARC stays YES, R/O on: the reload lists all three again.
        r.Run({"t", kF5, "c", kLeft, kF1, kReturn, kReturn, "x", kEsc, kEsc});
        f.Check(r.t.keys.Remaining() == 0, "every key read");
        int messages = 0;
        for (std::size_t n = 0; n < r.t.Reads(); ++n)
          if (r.t.Seen(n, 15).find("Cannot change attributes") != std::string::npos) ++messages;
        f.Check(messages == 1, "one message, not " + std::to_string(messages));
        f.Check(r.t.Seen(7, 11, 70, 15)
                    .starts_with("║" + std::string(17, ' ') + "Cannot change attributes"),
                "message 20 as written");
        f.Check(r.t.Seen(7, 22, 59, 4) == "Standby while Changing Archive Bit ...",
                "the standby line under it");
        std::string tagged;
        for (int row = 5; row <= 7; ++row)
          if (r.Tagged(row)) tagged += r.Name(row) + "|";
        f.Check(tagged.find("OTHER   .TXT|") != std::string::npos, "OTHER.TXT tagged again: " + tagged);
        f.Check(tagged.find("PLAIN") == std::string::npos, "PLAIN.TXT untagged: " + tagged);
        f.Check(r.t.Text(2, 5, 9) == "   2", "two tagged: " + r.t.Text(2, 5, 9));
        f.Check(r.Attr("C:\\DATA\\PLAIN.TXT") == (attr::Archive | attr::ReadOnly), "PLAIN.TXT changed");
        f.Check(r.Listed().ArchiveCount == r.ScannedCount("C:\\DATA\\"),
                "count " + std::to_string(r.Listed().ArchiveCount) + " against a scan's " +
                    std::to_string(r.ScannedCount("C:\\DATA\\")));
        return f.Text();
      },
      [&] {
        ASSERT_EQ(chown(other.c_str(), 0, 0), 0);
        ASSERT_EQ(chmod(other.c_str(), 0666), 0);
      });
  if (!report) GTEST_SKIP() << "needs root to make a file of another user";
  EXPECT_EQ(*report, "");
  EXPECT_EQ(r.t.drive.GetXattr("DATA/OTHER.TXT", kDosAttribXattr), std::nullopt);
  EXPECT_EQ(r.t.drive.GetXattr("DATA/OTHER.TXT", kChangeRecordXattr), std::nullopt);
  EXPECT_EQ(Mode(r, "DATA/OTHER.TXT"), 0666u);
  EXPECT_EQ(r.t.drive.GetXattr("DATA/.dot", kDosAttribXattr), Stored("0x21"));
}

// All four off gives a plain file with no attributes and lowers the count;
// a file gone before the walk is told, and the rest still done. (The file
// took its archive bit with it behind the program's back: the count drops
// for the two files changed only.)
TEST_F(AttributeBatchTest, AllOffAndAFileGoneMidWay) {
  r.File("DATA/A.TXT", "0x27");
  r.File("DATA/GONE.TXT");
  r.File("DATA/C.TXT");
  r.Open();
  const int before = r.Listed().ArchiveCount;
  r.t.BeforeRead(5, [&] { unlink(r.t.drive.HostPath("DATA/GONE.TXT").c_str()); });
  // Tag all; ARC off (the others start NO).
  r.Run({"t", kF5, "c", kF1, kReturn, kReturn, "x", kEsc, kEsc});
  EXPECT_TRUE(r.t.Seen(6, 15).find("Cannot change attributes") != std::string::npos);
  EXPECT_EQ(r.Attr("C:\\DATA\\A.TXT"), 0);
  EXPECT_EQ(r.Attr("C:\\DATA\\C.TXT"), 0);
  EXPECT_EQ(Mode(r, "DATA/A.TXT") & 0200, 0200u);
  EXPECT_EQ(r.Listed().ArchiveCount, before - 2);
}

// On a drive that keeps no extended attributes (a ramfs) the attributes go
// to its .gpattrib, written back at the end of each command: after F5's
// change, and after F8, whose new name the entry follows.
TEST(DialogsOnAStoreDrive, F5AndF8WriteTheStoreAtTheEndOfTheCommand) {
  DialogRig r;
  MountedFs mount;  // after the drive: unmounted before its directory goes
  if (std::string why = mount.Mount(FsKind::Ramfs, r.t.drive.Root()); !why.empty()) GTEST_SKIP() << why;
  r.t.drive.MakeDir("DATA");
  r.File("DATA/A.TXT");
  r.File("DATA/B.TXT");
  r.Open();
  std::string afterF5, afterF8;
  r.t.BeforeRead(7, [&] { afterF5 = r.t.drive.ReadFile(".gpattrib"); });
  r.t.BeforeRead(14, [&] { afterF8 = r.t.drive.ReadFile(".gpattrib"); });
  // A read-only (ARC stays on); then F8 on it: C.TXT.
  r.Run({kF5, "c", kLeft, kF1, kReturn, kReturn, kEsc, kF8, "C.TXT", kReturn, kEsc});
  EXPECT_NE(afterF5.find("21 "), std::string::npos) << afterF5;
  EXPECT_NE(afterF5.find("A.TXT"), std::string::npos) << afterF5;
  EXPECT_EQ(afterF8.find("A.TXT"), std::string::npos) << afterF8;
  EXPECT_NE(afterF8.find("C.TXT"), std::string::npos) << afterF8;
  EXPECT_EQ(r.Attr("C:\\DATA\\C.TXT"), attr::Archive | attr::ReadOnly);
}

}  // namespace
}  // namespace gp::test
