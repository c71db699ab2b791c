/*
 * Drives the main menu with scripted keys through its items and back, and checks what each key
 * read saw on the screen. Sub-screens take their keys from the same queue, so a script lists the
 * item's key, then the keys that leave the item, and last the ESC for the menu itself. The number
 * of reads thus tells which screen took which key. ExpectMenuAt is the common check that the menu
 * stands complete again, and the tests that get as far as scanning do so first because MainMenu is
 * handed the tree and its root.
 */
#include "menu/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_fixture.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::kEscLegend;
using test::kMenuTitleBar;
using test::MenuFixture;
using test::MenuRule;

struct ItemRow {
  int row;
  const char* text;  // from column 15, the key character first
};

// The rows are the odd ones from 9 to 19; ExpectMenuAt wants every row between 3 and 23 that is
// not listed here to be blank.
constexpr ItemRow kItems[] = {
    {9, "1 = Enter Global Delete Specification"},
    {11, "2 = Clear Archive Bit - All Files in All Directories"},
    {13, "3 = Check Space on Drive"},
    {15, "4 = Install"},
    {17, "H = Help"},
    {19, "5 = Back Up All Changed Files - Whole Tree"},
};

// Rows 1 to 25 of the menu as the n-th read saw them.
void ExpectMenuAt(const MenuFixture& f, std::size_t n) {
  EXPECT_EQ(f.t.Seen(n, 1), kMenuTitleBar);
  EXPECT_EQ(f.t.Seen(n, 2), MenuRule());
  EXPECT_EQ(f.t.Seen(n, 24), MenuRule());
  // Whole rows are compared, so anything a sub-screen leaves behind beside or between the items is
  // noticed.
  for (int row = 3; row <= 23; ++row) {
    std::string want(80, ' ');
    // Column 15 is index 14. As many characters are replaced as are put in, so the row stays 80
    // wide: "3 = Check Space on Drive" takes columns 15 to 38.
    for (const ItemRow& item : kItems)
      if (item.row == row) want.replace(14, std::string(item.text).size(), item.text);
    EXPECT_EQ(f.t.Seen(n, row), want) << "row " << row << " at read " << n;
  }
  EXPECT_EQ(f.t.Seen(n, 25), kEscLegend) << "read " << n;
}

TEST(MainMenu, ShowsItsItemsInTheirRolesAndEscReturnsWithTheCursorShown) {
  MenuFixture f;
  f.Scan();
  // A copy, not a reference, so that it still holds the old values after the menu has run.
  const Settings before = f.settings();
  f.WatchCursorAt(0);
  f.t.keys.Add({Plain(key::Esc)});
  MainMenu(f.m(), f.frame(), f.tree(), f.Root());

  ExpectMenuAt(f, 0);
  // The cursor is hidden while the menu waits and shown again once it has returned.
  EXPECT_FALSE(f.CursorShownAt(0));
  EXPECT_TRUE(f.t.con.CursorVisible());
  EXPECT_EQ(f.t.keys.Remaining(), 0u);
  // The screen still holds the menu, for the caller to redraw over.
  EXPECT_TRUE(f.t.AllAttr(1, 80, 1, 0x70));
  for (const ItemRow& item : kItems) {
    EXPECT_EQ(f.t.Attr(15, item.row), 0x1E) << item.row;
    // The text begins in column 15, so its last column is 14 plus its length: 25 for the 11
    // characters of "4 = Install".
    EXPECT_TRUE(f.t.AllAttr(16, 14 + static_cast<int>(std::string(item.text).size()), item.row, 0x1F))
        << item.row;
  }
  EXPECT_EQ(f.t.Attr(36, 25), 0x74);  // ESC
  EXPECT_EQ(f.t.Attr(40, 25), 0x70);
  EXPECT_EQ(f.settings().GlobalDeleteSpec, before.GlobalDeleteSpec);
  EXPECT_EQ(f.settings().CrtColor, before.CrtColor);
}

// Keys are read as they come, without the extended flag: Up is "H", F10 is
// "D", Down is "P".
TEST(MainMenu, KeysActByTheirCodeAlone) {
  struct Case {
    const char* what;
    ScriptItem key;
    bool leaves;
  };
  const Case cases[] = {
      {"F10", Ext(key::F10), true},
      {"a typed D", "D", true},
      {"ESC", Plain(key::Esc), true},
      {"d", "d", false},
      {"the Down arrow", Ext(key::Down), false},
      {"a 6", "6", false},
      {"F1", Ext(key::F1), false},
  };
  for (const Case& c : cases) {
    MenuFixture f;
    f.Scan();
    f.t.keys.Add({c.key});
    // A key that does not leave needs an ESC behind it to end the run. One read or two then tells
    // the two kinds apart, and read 1 shows the menu undisturbed.
    if (!c.leaves) f.t.keys.Add({Plain(key::Esc)});
    MainMenu(f.m(), f.frame(), f.tree(), f.Root());
    EXPECT_EQ(f.t.Reads(), c.leaves ? 1u : 2u) << c.what;
    EXPECT_EQ(f.t.keys.Remaining(), 0u) << c.what;
    if (!c.leaves) ExpectMenuAt(f, 1);
  }
}

TEST(MainMenu, UpArrowAndHOpenHelpAndTheCursorIsHiddenAgain) {
  for (ScriptItem help : {ScriptItem(Ext(key::Up)), ScriptItem("h"), ScriptItem("H")}) {
    MenuFixture f;
    f.Scan();
    // Read 0 is the menu taking the help key, read 1 the help screen taking ESC, and read 2 the
    // menu once more.
    f.WatchCursorAt(2);
    f.t.keys.Add({help, Plain(key::Esc), Plain(key::Esc)});
    MainMenu(f.m(), f.frame(), f.tree(), f.Root());
    ASSERT_EQ(f.t.Reads(), 3u);
    EXPECT_EQ(f.t.Seen(1, 8).substr(25, 34), "1 = GleamyPolish Licence Agreement");
    ExpectMenuAt(f, 2);
    EXPECT_FALSE(f.CursorShownAt(2));
    EXPECT_TRUE(f.t.con.CursorVisible());
  }
}

TEST(MainMenu, ItemsReturnToTheRedrawnMenu) {
  struct Case {
    const char* what;
    std::vector<ScriptItem> keys;  // the item and the keys that leave it
  };
  const Case cases[] = {
      {"the delete patterns", {"1", Plain(key::Esc)}},
      {"space, ESC at the prompt", {"3", Plain(key::Esc)}},
      {"the installation screen", {"4", Plain(key::Esc)}},
  };
  for (const Case& c : cases) {
    MenuFixture f;
    f.Scan();
    for (const ScriptItem& k : c.keys) f.t.keys.Add({k});
    f.t.keys.Add({Plain(key::Esc)});
    MainMenu(f.m(), f.frame(), f.tree(), f.Root());
    // Stops the test here if the count is off, because the next line looks at the picture of the
    // last read.
    ASSERT_EQ(f.t.Reads(), c.keys.size() + 1) << c.what;
    ExpectMenuAt(f, c.keys.size());
  }
}

TEST(MainMenu, ARefusedClearRedrawsTheLegendAndEscAtTheQuestionStays) {
  for (ScriptItem answer : {ScriptItem("n"), ScriptItem(Plain(key::Esc)), ScriptItem("x")}) {
    MenuFixture f;
    // The file has to be there before the scan, which counts it as changed; that count of 1 must
    // survive the refusal.
    f.t.drive.WriteFile("A.TXT", "changed");
    f.Scan();
    f.t.keys.Add({"2", answer, Plain(key::Esc)});
    MainMenu(f.m(), f.frame(), f.tree(), f.Root());
    ASSERT_EQ(f.t.Reads(), 3u);
    EXPECT_EQ(f.t.Seen(1, 25).substr(0, 72),
              "         Confirm Clear Archive Bit On All Files in All Directories (Y/N)");
    // A third read by the full menu shows that ESC answered the question without also leaving the
    // menu.
    ExpectMenuAt(f, 2);
    EXPECT_FALSE(f.t.drive.GetXattr("A.TXT", "user.DOSATTRIB"));
    EXPECT_EQ(f.Root().ArchiveCount, 1);
    EXPECT_TRUE(f.t.p->tree.ArchiveDirsOnly);
  }
}

TEST(MainMenu, TheSummaryOfAClearStaysUntilTheNextKeyWhichIsActedOn) {
  MenuFixture f;
  f.t.drive.WriteFile("A.TXT", "changed");
  f.Scan();
  // Read 1 is the question and read 2 the menu with the summary on row 25. The small d does not
  // leave, so it brings the legend back for read 3.
  f.t.keys.Add({"2", "y", "d", Plain(key::Esc)});
  MainMenu(f.m(), f.frame(), f.tree(), f.Root());
  ASSERT_EQ(f.t.Reads(), 4u);
  EXPECT_EQ(f.t.Seen(2, 25), "  Clear Archive Bit from    1 File(s) in   1 Directories. ESC to exit" +
                                 std::string(11, ' '));
  // The rest of the menu is not drawn again.
  EXPECT_EQ(f.t.Seen(2, 9), f.t.Seen(0, 9));
  ExpectMenuAt(f, 3);

  MenuFixture g;
  g.t.drive.WriteFile("A.TXT", "changed");
  g.Scan();
  // F10 pressed on the summary leaves at once, without a further key, and the legend is still put
  // back on row 25.
  g.t.keys.Add({"2", "y", Ext(key::F10)});
  MainMenu(g.m(), g.frame(), g.tree(), g.Root());
  EXPECT_EQ(g.t.Reads(), 3u);
  EXPECT_EQ(g.t.Row(25), kEscLegend);
}

TEST(MainMenu, AfterASwitchToMonochromeTheMenuRedrawsInItsRoles) {
  MenuFixture f;
  f.Scan();
  // The first ESC ends the installation screen, which clears the display and sets the mode, so
  // read 3 sees a menu drawn from nothing.
  f.t.keys.Add({"4", " ", Plain(key::Esc), Plain(key::Esc)});
  MainMenu(f.m(), f.frame(), f.tree(), f.Root());
  EXPECT_FALSE(f.settings().CrtColor);
  EXPECT_EQ(f.t.con.Mode(), video::Bw80);
  ExpectMenuAt(f, 3);
  EXPECT_TRUE(f.t.AllAttr(1, 80, 1, 0x70));
  for (const ItemRow& item : kItems) {
    EXPECT_EQ(f.t.Attr(15, item.row), 0x0F) << item.row;
    EXPECT_EQ(f.t.Attr(16, item.row), 0x07) << item.row;
  }
  EXPECT_EQ(f.t.Attr(36, 25), 0x0F);
  EXPECT_EQ(f.t.Attr(2, 12), 0x07);
}

}  // namespace
}  // namespace gp
