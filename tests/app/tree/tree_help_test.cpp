// H on the tree screen: the tree help, then the tree again with the
// hardware cursor on the selected directory.

#include <gtest/gtest.h>

#include <string>

#include "app/program.h"
#include "app/screen_loop.h"
#include "support/test_program.h"
#include "term/scripted_keys.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

TEST(TreeScreenHelp, AfterHelpTheCursorIsShownOnTheSelectedDirectory) {
  test::TestProgram t;
  t.drive.WriteFile("A/NEW.TXT", "changed");
  t.drive.WriteFile("B/NEW.TXT", "changed");
  Program& p = t.Start();
  p.tree.ShowScanProgress = false;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  bool helpCursor = true, treeCursor = false;
  t.BeforeRead(4, [&] { helpCursor = t.con.CursorVisible(); });
  t.BeforeRead(5, [&] { treeCursor = t.con.CursorVisible(); });
  t.keys.Add({Ext(key::Down), Ext(key::Down), "h", Ext(key::End), Plain(key::Esc), "q"});
  RunScreens(p, p.tree.Slots[0].Root);
  ASSERT_EQ(t.Reads(), 6u);

  EXPECT_NE(t.Seen(3, 7).find("(Screen 1 of 3)"), std::string::npos) << t.Seen(3, 7);
  EXPECT_NE(t.Seen(4, 6).find("(Screen 3 of 3)"), std::string::npos) << t.Seen(4, 6);
  EXPECT_FALSE(helpCursor);
  EXPECT_EQ(t.Seen(5, 1, 14, 1), "Directory Tree");
  EXPECT_EQ(t.Seen(5, 2).substr(0, 15), "  PATH >> C:\\B\\");
  EXPECT_EQ(t.Seen(5, 12, 14, 5), "└ B");
  EXPECT_TRUE(treeCursor);
  // On the blank in front of the name, where the cursor stood before help.
  EXPECT_EQ(t.SeenCursor(5).Column, t.SeenCursor(2).Column);
  EXPECT_EQ(t.SeenCursor(5).Row, t.SeenCursor(2).Row);
  EXPECT_EQ(t.SeenCursor(5).Column, 13);
  EXPECT_EQ(t.SeenCursor(5).Row, 5);
}

}  // namespace
}  // namespace gp
