// M on the tree screen and on the directory screen: the menu over them, and
// each redrawn when it returns.

#include <gtest/gtest.h>

#include <string>

#include "app/screen_loop.h"
#include "menu/menu_fixture.h"
#include "term/scripted_keys.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::kMenuTitleBar;
using test::MenuFixture;

// The program from the tree screen on, over the keys given.
void RunFromTree(MenuFixture& f, std::initializer_list<ScriptItem> keys) {
  f.Scan();
  f.t.keys.Add(keys);
  RunScreens(*f.t.p, &f.Root());
  EXPECT_EQ(f.t.keys.Remaining(), 0u);
}

TEST(MenuCalls, TheTreeScreenOpensTheMenuAndIsRedrawnAfterIt) {
  MenuFixture f;
  f.t.drive.WriteFile("DOCS/A.TXT", "changed");
  f.WatchCursorAt(2);
  RunFromTree(f, {"m", Plain(key::Esc), "q"});
  EXPECT_EQ(f.t.Seen(1, 1), kMenuTitleBar);
  EXPECT_EQ(f.t.Seen(2, 1, 14, 1), "Directory Tree");
  EXPECT_EQ(f.t.Seen(2, 1, 6, 4), "  C:(R");
  EXPECT_TRUE(f.CursorShownAt(2));
  EXPECT_EQ(f.t.SeenCursor(2).Column, f.t.SeenCursor(0).Column);
  EXPECT_EQ(f.t.SeenCursor(2).Row, f.t.SeenCursor(0).Row);
}

TEST(MenuCalls, AfterAClearTheTreeShowsNothingChangedAndEveryDirectoryReachable) {
  MenuFixture f;
  f.t.drive.WriteFile("DOCS/A.TXT", "changed");
  f.t.drive.MakeDir("ZIP");
  RunFromTree(f, {"m", "2", "y", Plain(key::Esc), Ext(key::Down), Ext(key::Down), "q"});
  EXPECT_NE(f.t.Seen(4, 1).find("(OFF)"), std::string::npos) << f.t.Seen(4, 1);
  // Neither directory stands out, and the cursor reaches ZIP.
  EXPECT_EQ(f.t.Attr(14, 4), f.t.Attr(14, 5));
  EXPECT_EQ(f.t.Row(2).substr(0, 16), "  PATH >> C:\\ZIP");
}

class DirectoryMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    f.t.drive.WriteFile("DOCS/A.TXT", "changed");
    f.t.drive.WriteFile("DOCS/B.TXT", "changed");
  }
  MenuFixture f;
};

TEST_F(DirectoryMenu, AClearReloadsTheListAndHidesTheCursor) {
  f.WatchCursorAt(6);
  RunFromTree(f, {Ext(key::Down), Plain(key::Return), "m", "2", "y", Plain(key::Esc), "d", "q"});
  ASSERT_EQ(f.t.Reads(), 8u);
  EXPECT_EQ(f.t.Seen(3, 1), kMenuTitleBar);
  // Archive Only is on: the cleared files are gone from the list.
  EXPECT_EQ(f.t.Seen(6, 1, 32, 5), "║   0║  Files   ║           0║  ");
  EXPECT_EQ(f.t.Seen(6, 1, 16, 1), "  PATH >> C:\\DOC");
  EXPECT_FALSE(f.CursorShownAt(6));
}

TEST_F(DirectoryMenu, WithoutAClearTheListStaysAsItWas) {
  RunFromTree(f, {Ext(key::Down), Plain(key::Return), Plain(key::Space), "m", "4", Plain(key::Esc),
                  Plain(key::Esc), "d", "q"});
  // The tag is still there; the menu redraws the screen in its colours.
  EXPECT_EQ(f.t.Seen(7, 1, 32, 9), "║   1║  Tagged  ║           7║  ");
  EXPECT_EQ(f.t.Seen(7, 1, 32, 5), "║   2║  Files   ║          14║  ");
}

}  // namespace
}  // namespace gp
