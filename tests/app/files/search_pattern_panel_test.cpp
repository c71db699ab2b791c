// F7 on the directory screen: the panel as drawn, the patterns and the
// names they list, and a pattern kept for the run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/dialog_fixture.h"
#include "ui/prompts.h"

namespace gp::test {
namespace {

using enum ColorRole;

const PcKey kF7 = Ext(key::F7), kEsc = Plain(key::Esc), kReturn = Plain(key::Return);

class SearchSpecPanelTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped()) return;
    r.File("DATA/A.TXT");
    r.File("DATA/B.DOC");
    r.File("DATA/README");
    r.File("DATA/SUB/S.TXT");
    r.File("P.TXT");  // in the parent, C:\ .
  }

  // The names listed after F7 with the field emptied and `typed` entered,
  // then RETURN.
  std::string ListedAfter(std::string_view typed) {
    r.t.keys.Add({kF7});
    for (int i = 0; i < kEditFieldLength; ++i) r.t.keys.Add({Ext(key::Del)});
    r.t.keys.Add({ScriptItem(typed)});
    r.Run({kReturn, kEsc});
    return Names();
  }
  std::string Names() const {
    std::string names;
    for (int row = 5; row <= 20 && r.Name(row) != std::string(12, ' '); ++row)
      names += r.Name(row) + "|";
    return names;
  }
};

TEST_F(SearchSpecPanelTest, PanelAsDrawn) {
  r.Open();
  DialogRig::PanelSeen drawn, indicator;
  r.SeePanelAt(1,
               InInputBox(15,
                          {
                              {1, 14, "     SEARCH SPECIFICATION      ", BarText},
                              {1, 16, "║ ", Normal},
                              {3, 16, "Enter Search Specification:", Heading},
                              {30, 16, " ║", Normal},
                              {1, 17, "║      ", Normal},
                              {8, 17, "*.*            ", BarText},
                              {23, 17, "        ║", Normal},
                          }),
               drawn);
  r.SeePanelAt(2, {{25, 19, "Insert", LegendText}}, indicator);
  r.Run({kF7, Ext(key::Ins), kReturn, kEsc});
  EXPECT_EQ(drawn.mismatches, "");
  EXPECT_EQ(indicator.mismatches, "");
  EXPECT_TRUE(drawn.cursorShown);
  EXPECT_EQ(drawn.cursor.Column, 8);
  EXPECT_EQ(drawn.cursor.Row, 17);
  EXPECT_TRUE(r.LeftPanelClear());
}

// A pattern names files of this directory only: with a separator or a
// colon it lists nothing (not the parent's or a subdirectory's files under
// this directory's path); a control character is kept and matches nothing.
TEST_F(SearchSpecPanelTest, PatternsAndTheNamesTheyList) {
  Program& p = r.Open();
  struct Case {
    std::string typed;
    const char* listed;
  };
  const Case cases[] = {
      {"*.TXT", "A       .TXT|"},
      {"", "A       .TXT|B       .DOC|README      |"},
      {"..\\*.*", ""},
      {"SUB\\*.*", ""},
      {"SUB/*.*", ""},
      {"C:*.*", ""},
      {std::string("\x01*.*"), ""},
      {"READ*", "README      |"},
      {"*", "README      |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(ListedAfter(c.typed), c.listed);
    // Kept as typed, upper-cased; only a blank field becomes "*.*".
    std::string kept = c.typed.empty() ? std::string("*.*") : c.typed;
    kept.resize(kEditFieldLength, ' ');
    EXPECT_EQ(p.dir.SearchSpec, kept);
  }
}

// The pattern stays for the next visit; ESC keeps what was typed without a
// reload, for the next one (F4 twice); Ctrl-R brings nothing back here.
TEST_F(SearchSpecPanelTest, KeptForTheRunAndTakenAtTheNextReload) {
  Program& p = r.Open();
  ListedAfter("*.DOC");
  r.Run({kEsc});
  EXPECT_EQ(Names(), "B       .DOC|");

  std::string field;
  r.t.ForgetSeen();
  r.t.BeforeRead(2, [&] { field = r.t.Text(8, 22, 17); });
  r.Run({kF7, Plain(key::CtrlR), "R", kEsc, kEsc});
  EXPECT_EQ(field, "*.DOC          ");
  EXPECT_EQ(Names(), "B       .DOC|");
  EXPECT_EQ(p.dir.SearchSpec, "R.DOC          ");
  r.Run({Ext(key::F4), Ext(key::F4), kEsc});
  EXPECT_EQ(Names(), "");
  EXPECT_TRUE(r.LeftPanelClear());
}

// The whole pattern is searched however long the path: under a path of 78
// characters "*.*" was once cut to "*" (names without an extension only),
// under 79 to nothing at all.
TEST_F(SearchSpecPanelTest, LongPathsKeepTheWholePattern) {
  std::string host = "AAAAAAAA.AAA/BBBBBBBB.BBB/CCCCCCCC.CCC/DDDDDDDD.DDD/EEEEEEEE.EEE/";
  for (const char* last : {"ABCDEF.XY", "ABCDEF.XYZ"}) {
    SCOPED_TRACE(last);
    const std::string rel = host + last;
    r.File(rel + "/L.TXT");
    r.File(rel + "/NOEXT");
    std::string dos = "C:\\" + rel + "\\";
    for (char& ch : dos)
      if (ch == '/') ch = '\\';
    ASSERT_EQ(dos.size(), std::string_view(last).size() == 9 ? 78u : 79u);
    r.OpenAt(dos);
    r.Run({kEsc});
    EXPECT_EQ(Names(), "L       .TXT|NOEXT       |");
  }
}

}  // namespace
}  // namespace gp::test
