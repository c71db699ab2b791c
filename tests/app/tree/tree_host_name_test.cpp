// The host name of the directory under the tree cursor, in the rule of
// row 3: right-aligned between two blanks, cut with a mark before the middle
// of the row, and nothing but the rule for an 8.3 name.

#include <gtest/gtest.h>

#include <string>

#include "app/screen_loop.h"
#include "dos/dos_names.h"
#include "support/test_program.h"
#include "tree/make_remove_directory.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "ui/colors.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::TestProgram;

std::string Rule(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "─";
  return s;
}

// Row 3 with `label` (UTF-8, `columns` wide) right-aligned between blanks.
std::string WithLabel(const std::string& label, int columns) {
  return Rule(80 - columns - 2) + " " + label + " ";
}

TEST(TreeHostName, TheRuleShowsTheHostNameOfTheDirectoryUnderTheCursor) {
  struct Case {
    const char* what;
    std::string hostName;
    std::string label;  // empty: the plain rule
    int columns;
  } cases[] = {
      {"an alias", "Projects and more", "Projects and more", 17},
      {"an 8.3 name", "PLAIN", "", 0},
      {"an 8.3 name in lower case", "lower.d", "", 0},
      {"38 columns, up to the middle", std::string(38, 'e'), std::string(38, 'e'), 38},
      {"39 columns", std::string(39, 'e'), std::string(37, 'e') + "»", 38},
      {"255 bytes", std::string(255, 'd'), std::string(37, 'd') + "»", 38},
      {"controls and bytes of no character", "bad\x1b[2J\xff\n", "bad?[2J??", 9},
      {"UTF-8", "caf\xc3\xa9 cr\xc3\xa8me", "café crème", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.drive.WriteFile(c.hostName + "/NEW.TXT", "changed");
    Program& p = t.Start();
    p.tree.ShowScanProgress = false;
    ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
    LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
    // F1 first, so that the cursor may go back to the root.
    t.keys.Add({Ext(key::F1), Ext(key::Right), Ext(key::Left), "q"});
    RunScreens(p, p.tree.Slots[0].Root);
    // On the root, on the directory, on the root again.
    EXPECT_EQ(t.Seen(1, 3), Rule(80));
    EXPECT_EQ(t.Seen(2, 3), c.label.empty() ? Rule(80) : WithLabel(c.label, c.columns));
    EXPECT_EQ(t.Seen(3, 3), Rule(80));
  }
}

TEST(TreeHostName, TheNameIsBrightTextBetweenBlanksOfTheRule) {
  TestProgram t;
  t.drive.WriteFile("Projects and more/NEW.TXT", "changed");
  Program& p = t.Start("Projects and more");
  p.tree.ShowScanProgress = false;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  t.keys.Add({"q"});
  RunScreens(p, p.tree.Slots[0].Root);
  // Started in it: the whole screen drawn with the name.
  EXPECT_EQ(t.Row(3), WithLabel("Projects and more", 17));
  const std::uint8_t rule = *RoleAttribute(ColorRole::Normal, true);
  EXPECT_TRUE(t.AllAttr(1, 62, 3, rule));
  EXPECT_TRUE(t.AllAttr(63, 79, 3, *RoleAttribute(ColorRole::BrightText, true)));
  EXPECT_EQ(t.Attr(80, 3), rule);
}

// The question before a directory's files are erased names an alias by the
// host name it stands for, cut to the row, as glyphs whatever its bytes; N
// keeps the files.
TEST(TreeHostName, TheQuestionBeforeAnEraseGivesTheHostNameOfAnAlias) {
  const std::string longName(40, 'w');
  struct Case {
    std::string hostName;
    std::string shown;  // between the brackets, in the cells of code page 437
  } cases[] = {
      {"Old letters", "Old letters"},
      {longName, std::string(34, 'w') + "\xAF"},
      {"bad\x1b[2J\xff", "bad?[2J?"},
  };
  TestProgram t;
  for (const Case& c : cases) t.drive.WriteFile(c.hostName + "/A.TXT", "a");
  Program& p = t.Start();
  p.tree.ShowScanProgress = false;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  p.tree.View.Root = p.tree.Slots[0].Root;
  p.tree.View.RowCount = p.tree.Slots[0].RowCount;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostName);
    const std::string alias = PreferredAlias(c.hostName);
    t.keys.Add({std::string_view(alias), Plain(key::Return), "n"});
    TreeRemoveDirectory(p.m, p.frame, p.tree);
    std::string asked = t.SeenRows(t.Reads() - 1)[24];
    asked.erase(asked.find_last_not_of(' ') + 1);
    EXPECT_EQ(asked, " Directory C:\\" + alias + " (" + c.shown + ") contains File(s).");
    EXPECT_TRUE(t.drive.Exists(c.hostName + "/A.TXT"));
  }
}

}  // namespace
}  // namespace gp
