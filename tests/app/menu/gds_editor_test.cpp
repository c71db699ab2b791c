/*
 * Runs the delete pattern editor to its end on a queue of scripted keys, then checks the stored
 * patterns, the cursor and the drawn rows. The keys must all be queued first, with a leaving key
 * last, because the editor call returns only when it reads one. Each key read keeps a picture of
 * the screen, numbered from 0, so Seen and SeenCursor look back at a moment during the run, while
 * Char, Attr and con give the state after it. The patterns live in the settings of the fixture's
 * frame, which the editor changes directly.
 */
#include "menu/gds_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_fixture.h"
#include "term/scripted_keys.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::kEscLegend;
using test::MenuFixture;
using test::MenuRule;

// Entries are compared at their full width of 15, so a stray character behind the text fails a
// test too. "*.BAK" becomes five characters and ten blanks; text longer than 15 would be cut.
std::string Field(std::string text) {
  text.resize(15, ' ');
  return text;
}

// Edits with the entries given (from entry 1 on) and the keys, then ESC.
struct Edit {
  explicit Edit(const std::vector<std::string>& entries, const std::vector<ScriptItem>& keys) {
    // Entries that are not given keep their start value, which the cases below expect to be blank.
    for (std::size_t i = 0; i < entries.size(); ++i)
      f.settings().GlobalDeleteSpec[i] = Field(entries[i]);
    // One item may stand for several keys: "*.bak" is typed as five. The number of reads can
    // therefore exceed the number of items, and Cursor() counts back from the last read instead.
    for (const ScriptItem& k : keys) f.t.keys.Add({k});
    f.t.keys.Add({Plain(key::Esc)});
    EditGlobalDeleteSpec(f.t.p->m, f.t.p->frame);
  }
  const std::string& Entry(int n) {
    return f.settings().GlobalDeleteSpec[static_cast<std::size_t>(n - 1)];
  }
  // Where the cursor stood when ESC was read.
  ScreenPos Cursor() const { return f.t.SeenCursor(f.t.Reads() - 1); }
  MenuFixture f;
};

TEST(GdsEditor, DrawsTheSevenEntriesAndLeavesWithTheCursorHidden) {
  MenuFixture f;
  f.Scan();
  f.settings().GlobalDeleteSpec[0] = Field("*.BAK");
  f.settings().GlobalDeleteSpec[6] = Field("~*.TMP");
  f.WatchCursorAt(0);
  // F10 is the sole key queued, so it has to end the editor just as ESC does in the other tests.
  f.t.keys.Add({Ext(key::F10)});
  EditGlobalDeleteSpec(f.t.p->m, f.t.p->frame);

  EXPECT_EQ(f.t.Seen(0, 1), std::string(21, ' ') +
                                "ENTER/EDIT Delete File Spec"
                                "ifications" +
                                std::string(22, ' '));
  EXPECT_EQ(f.t.Seen(0, 2), MenuRule());
  EXPECT_EQ(f.t.Seen(0, 24), MenuRule());
  EXPECT_EQ(f.t.Seen(0, 7),
            std::string(21, ' ') + "Number           Delete Specification" + std::string(22, ' '));
  const char* entries[] = {"*.BAK", "", "", "", "", "", "~*.TMP"};
  for (int n = 1; n <= 7; ++n) {
    // The entries stand on every second row, entry 1 on row 9 and entry 7 on row 21.
    const int row = 7 + 2 * n;
    // 24 blanks, the number in column 25, 15 blanks, the field in columns 41 to 55 and 25 blanks
    // make up the 80 columns.
    EXPECT_EQ(f.t.Seen(0, row), std::string(24, ' ') + std::to_string(n) + std::string(15, ' ') +
                                    Field(entries[n - 1]) + std::string(25, ' '))
        << row;
    EXPECT_EQ(f.t.Attr(25, row), 0x1E) << row;
    EXPECT_TRUE(f.t.AllAttr(41, 55, row, 0x70)) << row;
  }
  EXPECT_EQ(f.t.Seen(0, 25), kEscLegend);
  EXPECT_TRUE(f.t.AllAttr(1, 80, 1, 0x70));
  EXPECT_TRUE(f.t.AllAttr(22, 58, 7, 0x1F));
  EXPECT_TRUE(f.CursorShownAt(0));
  EXPECT_EQ(f.t.SeenCursor(0).Column, 41);
  EXPECT_EQ(f.t.SeenCursor(0).Row, 9);
  EXPECT_FALSE(f.t.con.CursorVisible());
  EXPECT_EQ(f.t.con.TextAttr(), 0x17);
}

TEST(GdsEditor, KeysEditInPlace) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::vector<ScriptItem> keys;
    int entry;  // the entry to look at
    std::string want;
    // Position p of an entry is in column 40 + p, and entry n is on row 7 + 2n.
    int column, row;  // the cursor at the end
  };
  // Position 15 can be reached but not typed into: of 17 letters typed, 14 are stored and the
  // cursor waits in column 55 while the last three are dropped. Insert moves positions 1 to 13 one
  // to the right, so N is lost and O stays in 15. Del copies 2 to 15 over 1 to 14 and leaves 15
  // alone, so O appears twice. End goes behind the last character found in 1 to 14, which is why
  // an X in 15 alone leaves the cursor in column 41.
  const std::vector<Case> cases = {
      {"typed letters are stored upper-cased", {}, {"*.bak"}, 1, "*.BAK", 46, 9},
      {"a typed capital D is a letter", {}, {"D"}, 1, "D", 42, 9},
      {"typing fills positions 1 to 14 only", {}, {"abcdefghijklmnopq"}, 1, "ABCDEFGHIJKLMN", 55, 9},
      {"typing at column 55 does nothing",
       {"ABCDEFGHIJKLMN"},
       {Ext(key::End), "x"},
       1,
       "ABCDEFGHIJKLMN",
       55,
       9},
      {"insert drops position 14 and keeps 15",
       {"ABCDEFGHIJKLMNO"},
       {Ext(key::Ins), "x"},
       1,
       "XABCDEFGHIJKLMO",
       42,
       9},
      {"Ctrl-V inserts too", {"ABC"}, {Plain(key::CtrlV), "x"}, 1, "XABC", 42, 9},
      {"Del pulls 2..15 left over 1..14",
       {"ABCDEFGHIJKLMNO"},
       {Ext(key::Del)},
       1,
       "BCDEFGHIJKLMNOO",
       41,
       9},
      {"Ctrl-G deletes too", {"ABC"}, {Plain(key::CtrlG)}, 1, "BC", 41, 9},
      {"Del at column 55 does nothing",
       {"ABCDEFGHIJKLMNO"},
       {Ext(key::End), Ext(key::Del)},
       1,
       "ABCDEFGHIJKLMNO",
       55,
       9},
      {"Backspace at column 41 does nothing", {"ABCD"}, {Plain(key::Backspace)}, 1, "ABCD", 41, 9},
      {"Backspace at column 44 of ABCD",
       {"ABCD"},
       {Ext(key::End), Ext(key::Left), Plain(key::Backspace)},
       1,
       "ABD",
       43,
       9},
      {"End on a blank entry", {}, {Ext(key::End)}, 1, "", 41, 9},
      {"End on *.TMP", {"*.TMP"}, {Ext(key::End)}, 1, "*.TMP", 46, 9},
      {"End looks at 1..14 only", {"              X"}, {Ext(key::End)}, 1, "              X", 41, 9},
      {"Home", {"*.TMP"}, {Ext(key::End), Ext(key::Home)}, 1, "*.TMP", 41, 9},
      {"Right at 55 of entry 7 goes to 41 of entry 1",
       {},
       {Ext(key::Left), Ext(key::Right)},
       1,
       "",
       41,
       9},
      {"Left at 41 of entry 1 goes to 55 of entry 7", {}, {Ext(key::Left)}, 7, "", 55, 21},
      {"Ctrl-S and Ctrl-D move like Left and Right",
       {},
       {Plain(key::CtrlS), Plain(key::CtrlD)},
       1,
       "",
       41,
       9},
      {"Up from entry 1 is entry 7", {}, {Ext(key::Up)}, 7, "", 41, 21},
      {"Ctrl-E moves up", {}, {Ext(key::Down), Ext(key::Down), Plain(key::CtrlE)}, 2, "", 41, 11},
      {"Down, Ctrl-X and RETURN move down at column 41",
       {"ABC"},
       {Ext(key::End), Ext(key::Down), Plain(key::CtrlX), Plain(key::Return)},
       1,
       "ABC",
       41,
       15},
      {"RETURN on entry 7 is entry 1", {}, {Ext(key::PgDn), Plain(key::Return)}, 1, "", 41, 9},
      {"PgDn and Ctrl-C go to entry 7, PgUp and Ctrl-R to entry 1",
       {},
       {Plain(key::CtrlC), Ext(key::PgUp), Ext(key::PgDn), Plain(key::CtrlR)},
       1,
       "",
       41,
       9},
      {"typing goes to the entry under the cursor",
       {},
       {Ext(key::Down), Ext(key::Down), "*.old"},
       3,
       "*.OLD",
       46,
       13},
      {"an extended key not in the table is ignored", {}, {Ext(key::F1), Ext(key::F2)}, 1, "", 41, 9},
      {"punctuation and wildcards are stored", {}, {";?*"}, 1, ";?*", 44, 9},
  };
  for (const Case& c : cases) {
    // A new program for each case keeps patterns and insert mode from carrying over to the next.
    Edit run(c.entries, c.keys);
    EXPECT_EQ(run.Entry(c.entry), Field(c.want)) << c.what;
    EXPECT_EQ(run.Cursor().Column, c.column) << c.what;
    EXPECT_EQ(run.Cursor().Row, c.row) << c.what;
  }
}

TEST(GdsEditor, TheInsertIndicatorShowsAndGoesAndIsOffAtEachStart) {
  MenuFixture f;
  f.Scan();
  // Read 0 comes before the first Ins, so reads 1, 2 and 3 see the screen after one, two and three
  // presses. The odd number leaves insert on when ESC is read.
  f.t.keys.Add({Ext(key::Ins), Ext(key::Ins), Ext(key::Ins), Plain(key::Esc)});
  EditGlobalDeleteSpec(f.t.p->m, f.t.p->frame);
  EXPECT_EQ(f.t.Seen(1, 74, 79, 25), "Insert");
  EXPECT_EQ(f.t.Seen(2, 74, 79, 25), "      ");
  EXPECT_EQ(f.t.Seen(3, 74, 79, 25), "Insert");
  EXPECT_TRUE(f.t.AllAttr(74, 79, 25, 0x70));

  // Left with insert on, the next edit starts in overwrite without the word.
  f.t.ForgetSeen();
  f.settings().GlobalDeleteSpec[0] = Field("ABC");
  f.t.keys.Add({"x", Plain(key::Esc)});
  EditGlobalDeleteSpec(f.t.p->m, f.t.p->frame);
  EXPECT_EQ(f.t.Seen(0, 74, 79, 25), "      ");
  // Overwriting turns ABC into XBC; insert mode left over from the first run would have given
  // XABC.
  EXPECT_EQ(f.settings().GlobalDeleteSpec[0], Field("XBC"));
}

// A control character is a pattern character like any other: stored, and
// shown as its glyph rather than acted on by the terminal.
TEST(GdsEditor, ControlCharactersAreStoredAndDrawnAsGlyphs) {
  Edit run({}, {"a", Plain(10), Plain(1), "b"});
  // The literal is split because a hex escape takes in every hex digit that follows: "\x01B" would
  // be the single character 0x1B.
  EXPECT_EQ(run.Entry(1), Field(std::string("A\n\x01"
                                            "B")));
  EXPECT_EQ(run.f.t.Char(42, 9), 10);
  EXPECT_EQ(run.f.t.Char(43, 9), 1);
  EXPECT_EQ(run.f.t.Char(44, 9), 'B');
  EXPECT_EQ(run.Cursor().Column, 45);
  // A line feed acted on by the terminal would have sent the rest of the typing to row 10, so that
  // row must still be blank.
  EXPECT_EQ(run.f.t.Seen(run.f.t.Reads() - 1, 10), std::string(80, ' '));
}

}  // namespace
}  // namespace gp
