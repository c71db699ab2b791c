// H on the directory screen: the directory help over a cleared screen, then
// the directory screen again as it was.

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

TEST(DirectoryScreenHelp, PagesTheTenScreensAndRedrawsTheList) {
  test::TestProgram t;
  t.drive.WriteFile("NEW.TXT", "changed");
  Program& p = t.Start();
  p.tree.ShowScanProgress = false;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  bool cursor = true;
  t.BeforeRead(5, [&] { cursor = t.con.CursorVisible(); });
  t.keys.Add({Plain(key::Return), Plain(key::Space), "h", Ext(key::End), Ext(key::Home),
              Plain(key::Esc), "q"});
  RunScreens(p, p.tree.Slots[0].Root);
  ASSERT_EQ(t.Reads(), 7u);

  EXPECT_EQ(t.Seen(3, 1).substr(0, 44), std::string(34, ' ') + "H  E  L  P");
  EXPECT_NE(t.Seen(3, 6).find("(Screen 1 of 10)"), std::string::npos) << t.Seen(3, 6);
  EXPECT_NE(t.Seen(4, 8).find("(Screen 10 of 10)"), std::string::npos) << t.Seen(4, 8);
  EXPECT_NE(t.Seen(5, 6).find("(Screen 1 of 10)"), std::string::npos) << t.Seen(5, 6);
  // Back on the list as it was, the tag kept.
  EXPECT_EQ(t.Seen(6, 1), t.Seen(2, 1));
  EXPECT_EQ(t.Seen(6, 5), t.Seen(2, 5));
  EXPECT_EQ(t.Seen(6, 9), t.Seen(2, 9));
  EXPECT_EQ(t.Seen(6, 25), t.Seen(2, 25));
  EXPECT_FALSE(cursor);
}

}  // namespace
}  // namespace gp
