// F8 on the directory screen: the panel as drawn, the names typed and what
// they do to the disk, the list row and the message box.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "files/dialog_fixture.h"

namespace gp::test {
namespace {

using enum ColorRole;

const PcKey kF8 = Ext(key::F8), kEsc = Plain(key::Esc), kReturn = Plain(key::Return);
const PcKey kCtrlR = Plain(key::CtrlR);
const char* const kLetter = "Letter to the bank.txt";

// The host names in a host directory, sorted.
std::vector<std::string> HostNames(const DialogRig& r, std::string_view rel) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(r.t.drive.HostPath(rel)))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A name as the list's name cell shows it: the base padded to 8, the
// extension with its dot right-aligned in 4.
std::string Cell(const std::string& name) {
  const std::size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  base.resize(8, ' ');
  return base + std::string(4 - ext.size(), ' ') + ext;
}

bool MessageShown(const DialogRig& r) {
  for (std::size_t n = 0; n < r.t.Reads(); ++n)
    if (r.t.Seen(n, 15).find("Cannot rename file") != std::string::npos) return true;
  return false;
}

// DATA holds readme.txt (highlighted, the newest), EXIST.TXT, the long name
// (third) and the directory SUB.
void Fill(DialogRig& r) {
  r.File("DATA/readme.txt");
  r.File("DATA/EXIST.TXT");
  r.File(std::string("DATA/") + kLetter);
  r.t.drive.MakeDir("DATA/SUB");
}

// Over DATA as Fill leaves it.
class RenamePanelTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (!IsSkipped()) Fill(r);
  }
};

TEST_F(RenamePanelTest, PanelAsDrawnAndCtrlRBringsTheOldName) {
  r.Open();
  DialogRig::PanelSeen drawn;
  std::string restored;
  r.SeePanelAt(1,
               InInputBox(15,
                          {
                              {1, 14, "          RENAME FILE          ", BarText},
                              {1, 16, "║     ", Normal},
                              {7, 16, "Rename: ", Heading},
                              {15, 16, "README.TXT", BrightText},
                              {25, 16, "      ║", Normal},
                              {1, 17, "║         ", Normal},
                              {11, 17, "To: ", Heading},
                              {15, 17, std::string(15, ' '), BarText},
                              {30, 17, " ║", Normal},
                          }),
               drawn);
  r.t.BeforeRead(2, [&] { restored = r.t.Text(15, 29, 17) + "|" + std::to_string(r.t.con.WhereX()); });
  r.Run({kF8, kCtrlR, kEsc, kEsc});
  EXPECT_EQ(drawn.mismatches, "");
  EXPECT_TRUE(drawn.cursorShown);
  EXPECT_EQ(restored, "README.TXT     |25");
  EXPECT_TRUE(r.LeftPanelClear());
  EXPECT_EQ(HostNames(r, "DATA"),
            (std::vector<std::string>{"EXIST.TXT", kLetter, "SUB", "readme.txt"}));
  EXPECT_FALSE(MessageShown(r));
}

// Each case: the entry highlighted (Downs from the top), what is typed in
// the field, the host names DATA then holds, the list row's name.
TEST(RenamePanel, NamesAndWhatTheyDo) {
  const std::string alias = PreferredAlias(kLetter);
  struct Case {
    const char* what;
    int downs;
    std::vector<ScriptItem> typed;
    std::vector<std::string> after;  // host names of DATA, sorted
    std::string row;                 // the name on the entry's row
    bool message;
  };
  const std::vector<std::string> unchanged = {"EXIST.TXT", kLetter, "SUB", "readme.txt"};
  const Case cases[] = {
      {"a new name", 0, {"new.txt"}, {"EXIST.TXT", kLetter, "NEW.TXT", "SUB"}, "NEW     .TXT", false},
      {"a name taken", 0, {"EXIST.TXT"}, unchanged, "README  .TXT", true},
      {"README.TXT beside readme.txt", 1, {"README.TXT"}, unchanged, "EXIST   .TXT", true},
      {"another's alias", 0, {ScriptItem(alias)}, unchanged, "README  .TXT", true},
      {"a directory's name", 0, {"SUB"}, unchanged, "README  .TXT", true},
      {"into the parent", 0, {"..\\X.TXT"}, unchanged, "README  .TXT", true},
      {"into a subdirectory", 0, {"SUB\\X.TXT"}, unchanged, "README  .TXT", true},
      {"with a drive", 0, {"C:X.TXT"}, unchanged, "README  .TXT", true},
      {"a wildcard", 0, {"A*.TXT"}, unchanged, "README  .TXT", true},
      {"13 characters", 0, {"ABCDEFGHI.TXT"}, unchanged, "README  .TXT", true},
      {"a blank inside", 0, {"A B.TXT"}, unchanged, "README  .TXT", true},
      {"a control character", 0, {"A\x01.TXT"}, unchanged, "README  .TXT", true},
      {"empty", 0, {}, unchanged, "README  .TXT", true},
      {"its own name", 0, {kCtrlR}, unchanged, "README  .TXT", false},
      {"its own alias", 2, {kCtrlR}, unchanged, Cell(alias), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogRig r;
    if (!r.Usable()) GTEST_SKIP() << "no user extended attributes here";
    Fill(r);
    r.Open();
    for (int i = 0; i < c.downs; ++i) r.t.keys.Add({Ext(key::Down)});
    r.t.keys.Add({kF8});
    for (const ScriptItem& k : c.typed) r.t.keys.Add({k});
    r.t.keys.Add({kReturn});
    if (c.message) r.t.keys.Add({"x"});
    r.Run({kEsc});
    EXPECT_EQ(HostNames(r, "DATA"), c.after);
    EXPECT_EQ(HostNames(r, "DATA/SUB"), std::vector<std::string>{});
    EXPECT_FALSE(r.t.drive.Exists("X.TXT"));
    EXPECT_EQ(r.Name(5 + c.downs), c.row);
    EXPECT_TRUE(r.Bar(5 + c.downs));
    EXPECT_EQ(MessageShown(r), c.message);
    EXPECT_TRUE(r.LeftPanelClear());
  }
}

// A path over 80 characters is renamed whole: cut to 80, the old path would
// name LONGN next to it, which must stay as it is.
TEST_F(RenamePanelTest, APathOverEightyRenamesTheFileMeant) {
  const std::string rel = "AAAAAAAA.AAA/BBBBBBBB.BBB/CCCCCCCC.CCC/DDDDDDDD.DDD/EEEEEEEE.EEE/ABCDEF";
  r.File(rel + "/LONGNAME.TXT");
  r.File(rel + "/LONGN");
  std::string dos = "C:\\" + rel + "\\";
  std::replace(dos.begin(), dos.end(), '/', '\\');
  ASSERT_EQ(dos.size() + std::string_view("LONGNAME.TXT").size(), 87u);
  r.OpenAt(dos);
  r.Run({kF8, "N.TXT", kReturn, kEsc});
  EXPECT_FALSE(MessageShown(r));
  EXPECT_EQ(HostNames(r, rel), (std::vector<std::string>{"LONGN", "N.TXT"}));
}

// ESC changes nothing; on an empty list F8 opens nothing; an entry that
// has become a directory meanwhile is not renamed.
TEST_F(RenamePanelTest, EscapeEmptyListAndAnEntryNowADirectory) {
  Program& p = r.Open();
  r.Run({kF8, "NEW.TXT", kEsc, kEsc});
  EXPECT_EQ(HostNames(r, "DATA"),
            (std::vector<std::string>{"EXIST.TXT", kLetter, "SUB", "readme.txt"}));
  EXPECT_EQ(r.Name(5), "README  .TXT");

  r.t.ForgetSeen();
  r.t.BeforeRead(2, [&] {
    const std::string host = r.t.drive.HostPath("DATA/readme.txt");
    unlink(host.c_str());
    mkdir(host.c_str(), 0755);
  });
  r.Run({kF8, "NEW.TXT", kReturn, "x", kEsc});
  EXPECT_TRUE(MessageShown(r));
  EXPECT_TRUE(std::filesystem::is_directory(r.t.drive.HostPath("DATA/readme.txt")));
  EXPECT_FALSE(r.t.drive.Exists("DATA/NEW.TXT"));

  p.dir.SearchSpec = "NONE.*         ";
  r.t.ForgetSeen();
  r.Run({kF8, kEsc});
  EXPECT_EQ(r.t.Reads(), 2u);
  EXPECT_TRUE(r.LeftPanelClear());
}

}  // namespace
}  // namespace gp::test
