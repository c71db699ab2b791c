/*
 * Runs the prompts and the line editor on a simulated 80-column colour screen and reads back
 * characters, attributes and cursor. Test cases get a new TestProgram, so no text, cursor or key
 * state passes between them. Keys are queued before EditLine runs, because it takes them from the
 * script and ScriptExhausted is thrown once the script is empty. Columns and rows count from 1.
 */
#include "ui/prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/test_program.h"
#include "ui/colors.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

// The expected columns come from the text itself, so a case needs only its start. The "Create"
// prompt has 49 characters from column 17: it ends at 17 + 49 - 1 = 65 and leaves the cursor at
// 66. "ESC" is at offset 35, so columns 52 to 54 are yellow (0x6E) and the rest is white (0x6F),
// both on brown.
TEST(Prompts, EveryKindWithItsColours) {
  struct Case {
    PromptKind kind;
    int col, row;
    std::string text;
  } cases[] = {
      {prompt::CreateDir, 17, 13, "Enter Name of Directory to Create (ESC to abort):"},
      {prompt::RemoveDir, 17, 13, "Enter Name of Directory to Remove (ESC to abort):"},
      {prompt::ChangeDrive, 17, 13, "Enter Letter of Drive to Change to (ESC to abort):"},
      {prompt::CopyDrive, 17, 13, "Enter Letter of Drive to Copy to (ESC to abort):"},
      {prompt::CheckDrive, 17, 10, "Enter Letter of Drive to Check (ESC to abort):"},
  };
  for (const Case& c : cases) {
    test::TestProgram h;
    h.con.TextMode(video::Color80);
    ShowPrompt(h.pen(), c.kind);
    int end = c.col + static_cast<int>(c.text.size()) - 1;
    EXPECT_EQ(h.Text(c.col, end, c.row), c.text) << int(c.kind);
    EXPECT_EQ(h.con.WhereX(), end + 1);
    EXPECT_EQ(h.con.WhereY(), c.row);
    int esc = c.col + static_cast<int>(c.text.find("ESC"));
    EXPECT_TRUE(h.AllAttr(c.col, esc - 1, c.row, 0x6F)) << int(c.kind);
    EXPECT_TRUE(h.AllAttr(esc, esc + 2, c.row, 0x6E)) << int(c.kind);
    EXPECT_TRUE(h.AllAttr(esc + 3, end, c.row, 0x6F)) << int(c.kind);
    // The drive check draws no box of its own.
    EXPECT_EQ(h.Char(11, 12), c.kind == prompt::CheckDrive ? ' ' : 0xC9) << int(c.kind);
    // 0x07 is light grey on black, the look of a cell no prompt has drawn on.
    EXPECT_EQ(h.Attr(11, 17), c.kind == prompt::CheckDrive ? 0x07 : 0x6F) << int(c.kind);
  }
}

struct EditCase {
  const char* name;
  std::string field;
  std::vector<PcKey> keys;  // the ending key is added
  std::string result;
  // Cursor place within the field, from 1 to 15; the screen column is 20 + position - 1.
  int position;
  bool rename = false;
  // Handed to EditLine only when rename is set; otherwise the edit gets nullopt and Ctrl-R has
  // nothing to restore.
  const char* restore = "";
};

// Each sequence runs once ended by Return and once by Esc, with the same expected field: Esc
// changes the returned value but does not undo the edit.
TEST(EditLine, KeySequences) {
  const PcKey ins = Ext(key::Ins), del = Ext(key::Del), bs = Plain(8), home = Ext(key::Home),
              end = Ext(key::End), left = Ext(key::Left), right = Ext(key::Right);
  const std::string blank(15, ' ');
  // A field is 15 characters wide, filled with trailing blanks, and EditLine must keep that width.
  auto pad = [](std::string s) {
    s.resize(15, ' ');
    return s;
  };
  // Typing reaches only position 14, so "o" and "p" of the 16 letters are lost, while insert may
  // push a character into 15. There the second insert, "y", drops the N. End looks for the last
  // non-blank among the first 14, so a lone Z in 15 sends it to 1. Ctrl-R takes at most 12
  // characters and puts the cursor after them, at 13. F1 has scan code 0x3B, which is also ";", so
  // extended keys must be told apart from plain ones.
  std::vector<EditCase> cases = {
      {"typing upper-cases", blank, KeyScript({"abc"}), pad("ABC"), 4},
      {"typing stops at 14", blank, KeyScript({"abcdefghijklmnop"}), pad("ABCDEFGHIJKLMN"), 15},
      {"insert pushes into 15", pad("ABCDEFGHIJKLMN"), KeyScript({ins, "x"}), "XABCDEFGHIJKLMN", 2},
      {"insert drops the 15th", pad("ABCDEFGHIJKLMN"), KeyScript({ins, "xy"}), "XYABCDEFGHIJKLM", 3},
      {"Ctrl-V toggles insert back off", pad("ABC"), KeyScript({Plain(22), Plain(22), "x"}), pad("XBC"),
       2},
      {"Del at 1", pad("ABC"), {del}, pad("BC"), 1},
      {"Ctrl-G deletes too", pad("ABC"), {right, Plain(7)}, pad("AC"), 2},
      {"Del at 15", "ABCDEFGHIJKLMNO", KeyScript({end, right, del}), "ABCDEFGHIJKLMN ", 15},
      {"Backspace at 1", pad("ABC"), {bs}, pad("ABC"), 1},
      {"Backspace at 4", pad("ABCD"), {right, right, right, bs}, pad("ABD"), 3},
      {"End on blanks", blank, {end}, blank, 1},
      {"End after AB", pad("AB"), {end}, pad("AB"), 3},
      {"End ignores 15", std::string(14, ' ') + "Z", {end}, std::string(14, ' ') + "Z", 1},
      {"Home", pad("ABC"), {right, right, home}, pad("ABC"), 1},
      {"Left stops at 1", pad("A"), {left, Plain(19)}, pad("A"), 1},
      {"Right stops at 15", blank, std::vector<PcKey>(20, Plain(4)), blank, 15},
      {"Ctrl-R without rename", pad("AB"), {Plain(18)}, pad("AB"), 1, false, "REPORT.TXT"},
      {"Ctrl-R restores", pad("XY"), {Plain(18)}, pad("REPORT.TXT"), 11, true, "REPORT.TXT"},
      {"Ctrl-R cuts to 12", blank, {Plain(18)}, pad("ABCDEFGHIJKL"), 13, true, "ABCDEFGHIJKLMNOP"},
      {"F1 ignored, ; stored", blank, KeyScript({Ext(key::F1), ";"}), pad(";"), 2},
      {"controls are stored", blank, {Plain(1), Plain(10)}, pad("\x01\x0a"), 3},
      {"PgUp is extended: ignored", blank, {Ext(key::PgUp)}, blank, 1},
  };
  const std::pair<std::uint8_t, EditEnd> endings[] = {{key::Return, EditEnd::Return},
                                                      {key::Esc, EditEnd::Esc}};
  for (const auto& [ending, said] : endings) {
    for (const EditCase& c : cases) {
      test::TestProgram h;
      h.con.TextMode(video::Color80);
      std::vector<PcKey> keys = c.keys;
      keys.push_back(Plain(ending));
      // The ending key must be last in the script: without it EditLine would ask for another key
      // and throw.
      h.keys = ScriptedKeys(keys);
      std::string field = c.field;
      // The field is edited in place, so a copy is passed and the table stays unchanged for the
      // second ending.
      EditEnd got = EditLine(h.p->m, h.p->frame.settings.CrtColor, field, 20, 16, ColorRole::BarText,
                             InsertIndicator::None,
                             c.rename ? std::optional<std::string_view>(c.restore) : std::nullopt);
      EXPECT_EQ(got, said) << c.name;
      EXPECT_EQ(field, c.result) << c.name;
      EXPECT_EQ(h.con.WhereX(), 20 + c.position - 1) << c.name;
      EXPECT_EQ(h.con.WhereY(), 16) << c.name;
      // Offset 19 in the row string is column 20, where the field starts.
      EXPECT_EQ(h.RowBytes(16).substr(19, 15), c.result) << c.name;
      // Columns 20 to 34 are the 15 cells of the field, blanks included: the bar must cover its
      // full width.
      EXPECT_TRUE(h.AllAttr(20, 34, 16, 0x70)) << c.name;
      EXPECT_EQ(h.Char(35, 16), ' ') << c.name;  // never past the field
      EXPECT_EQ(h.Char(20, 17), ' ') << c.name;
    }
  }
}

// Checks where the word "Insert" appears, that it goes away when insert is turned off, and that
// None draws nothing.
TEST(EditLine, InsertIndicators) {
  struct Case {
    InsertIndicator indicator;
    int col, row;
    std::uint8_t attr;
  } cases[] = {{InsertIndicator::MessageBox, 63, 16, 0x6F}, {InsertIndicator::Legend, 25, 19, 0x70}};
  for (const Case& c : cases) {
    test::TestProgram h;
    h.con.TextMode(video::Color80);
    // With no ending key queued, the exception leaves the screen as it was just after the toggle,
    // before any clean-up at the end of an edit could touch the word.
    h.keys.Add({Ext(key::Ins)});
    std::string field(15, ' ');
    // The script ends inside the edit, right after the toggle.
    EXPECT_THROW(EditLine(h.p->m, h.p->frame.settings.CrtColor, field, 34, 16, ColorRole::BrightText,
                          c.indicator, std::nullopt),
                 ScriptExhausted);
    EXPECT_EQ(h.Text(c.col, c.col + 5, c.row), "Insert");
    EXPECT_TRUE(h.AllAttr(c.col, c.col + 5, c.row, c.attr));
    // Same program, second edit: if insert mode had lasted from the first, this Ctrl-V (22) would
    // turn it off and the word would be missing.
    h.keys.Add({Plain(22), Plain(13)});
    EXPECT_EQ(EditLine(h.p->m, h.p->frame.settings.CrtColor, field, 34, 16, ColorRole::BrightText,
                       c.indicator, std::nullopt),
              EditEnd::Return);
    // A new edit starts in overwrite mode: Ctrl-V turns insert on again.
    EXPECT_EQ(h.Text(c.col, c.col + 5, c.row), "Insert");
  }
  // Two toggles end in overwrite mode, so the six cells of the word must be blank again.
  test::TestProgram h;
  h.con.TextMode(video::Color80);
  h.keys.Add({Ext(key::Ins), Ext(key::Ins), Plain(13)});
  std::string field(15, ' ');
  EditLine(h.p->m, h.p->frame.settings.CrtColor, field, 34, 16, ColorRole::BrightText,
           InsertIndicator::MessageBox, std::nullopt);
  EXPECT_EQ(h.Text(63, 68, 16), "      ");
  test::TestProgram none;
  none.con.TextMode(video::Color80);
  none.keys.Add({Ext(key::Ins), Plain(13)});
  EditLine(none.p->m, none.p->frame.settings.CrtColor, field, 34, 16, ColorRole::BrightText,
           InsertIndicator::None, std::nullopt);
  // The field starts at column 34, after 33 blanks, and 33 + 15 + 32 fills the 80 columns. Row 19
  // is checked too, as the legend would show its word there.
  EXPECT_EQ(none.Text(1, 80, 16), std::string(33, ' ') + field + std::string(32, ' '));
  EXPECT_EQ(none.Row(19), std::string(80, ' '));
}

}  // namespace
}  // namespace gp
