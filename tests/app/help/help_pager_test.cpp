/*
 * Checks the paged help from its key rule up to its screens: HelpPageForKey as a table of key,
 * page and set, then TreeHelp and DirectoryHelp with scripted keys. The watching keyboard takes
 * its snapshot before it hands over a key, so Seen(n) shows the effect of the keys before n, and
 * Seen(0) the first page. Expected rows are built from HelpTopicPages, so the page checks cover
 * placement and paging rather than wording. Each script ends with a key that quits.
 */
#include "help/help_pager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help_fixture.h"
#include "help/help_pages.h"
#include "help/screen_help.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::HelpFixture;
using test::kHelpTitleBar;
using test::kPagerLegend;
using test::SeenScreen;

// The code is a bare byte that does not tell an extended key from a plain one. Pages count from 1,
// and result is either the page to show or one of kHelpQuit and kHelpNoChange.
struct PageCase {
  std::uint8_t code;
  int page;
  HelpSet set;
  int result;
};

// Paging stops at the ends, 3 for Tree, 4 for Topics and 10 for Directory, and then gives the
// current page's own number: PgDn on Tree page 3 gives 3. kHelpNoChange is kept for keys that do
// no paging.
TEST(NextHelpPage, KeyTable) {
  const PageCase cases[] = {
      {'q', 1, HelpSet::Tree, kHelpQuit},
      {'q', 7, HelpSet::Directory, kHelpQuit},
      {key::Esc, 4, HelpSet::Topics, kHelpQuit},
      {113, 2, HelpSet::Tree, kHelpQuit},  // Alt-F10's scan code is q's
      {key::Home, 3, HelpSet::Tree, 1},
      {key::Home, 1, HelpSet::Directory, 1},
      {key::End, 1, HelpSet::Topics, 4},
      {key::End, 1, HelpSet::Tree, 3},
      {key::End, 1, HelpSet::Directory, 10},
      {key::End, 10, HelpSet::Directory, 10},
      {key::PgUp, 1, HelpSet::Directory, 1},
      {key::PgUp, 5, HelpSet::Directory, 4},
      {key::PgDn, 2, HelpSet::Tree, 3},
      {key::PgDn, 3, HelpSet::Tree, 3},
      {key::PgDn, 4, HelpSet::Topics, 4},
      {key::PgDn, 9, HelpSet::Directory, 10},
      {key::Up, 2, HelpSet::Tree, kHelpNoChange},
      {key::Down, 2, HelpSet::Tree, kHelpNoChange},
      {key::F1, 1, HelpSet::Topics, kHelpNoChange},
      {key::Return, 1, HelpSet::Topics, kHelpNoChange},
      {'x', 1, HelpSet::Topics, kHelpNoChange},
      {0, 1, HelpSet::Topics, kHelpNoChange},
  };
  for (const PageCase& c : cases) {
    // The casts make the code print as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(HelpPageForKey(c.code, c.page, c.set), c.result)
        << "code " << int(c.code) << " on page " << c.page << " of set " << int(c.set);
  }
}

// Rows 3 to 23 as DrawHelpPage leaves them. Column 80 of row 3 is left out:
// the watching keyboard marks it.
std::vector<std::string> PageRows(const HelpPage& page) {
  // 24 entries let the screen row serve as the index; 0 to 2 stay unused.
  std::vector<std::string> rows(24, std::string(80, ' '));
  auto put = [&rows](int column, int row, std::string_view text) {
    // Overwrites blanks in place, so a row keeps its 80 columns while the text fits. Text past
    // column 80 would lengthen the row and fail the comparison.
    rows[static_cast<std::size_t>(row)].replace(static_cast<std::size_t>(column - 1), text.size(),
                                                text);
  };
  put(page.Column, page.Row, page.Title);
  for (const HelpLine& line : BodyLines(page)) put(kHelpBodyColumn, line.Row, line.Text);
  rows[3].resize(79);
  return rows;
}

void ExpectPage(const SeenScreen& seen, const HelpPage& page) {
  SCOPED_TRACE(page.Title);
  const std::vector<std::string> want = PageRows(page);
  EXPECT_EQ(seen.Row(3).substr(0, 79), want[3]);
  for (int row = 4; row <= 23; ++row)
    EXPECT_EQ(seen.Row(row), want[static_cast<std::size_t>(row)]) << "row " << row;
}

std::string Rule() {
  std::string rule;
  // The line character takes three bytes in UTF-8, so it is appended as a string, giving 240 bytes
  // for 80 columns.
  for (int i = 0; i < 80; ++i) rule += "─";
  return rule;
}

TEST(TreeHelp, ShowsTheHelpFrameAndPageOneInTheirColours) {
  HelpFixture f;
  f.keys.Add({"q"});
  TreeHelp(f.term);

  const SeenScreen& seen = f.keys.Seen(0);
  EXPECT_EQ(seen.Row(1), kHelpTitleBar);
  EXPECT_EQ(seen.Row(2), Rule());
  EXPECT_EQ(seen.Row(24), Rule());
  EXPECT_EQ(seen.Row(25), kPagerLegend);
  ExpectPage(seen, HelpTopicPages(HelpTopic::Tree)[0]);
  EXPECT_FALSE(seen.CursorVisible);

  // Snapshots hold no attributes, so colours are read from the live screen, where the page still
  // stands after TreeHelp returns. The high digit is the background: 0x1F is bright white on blue.
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(f.Attr(col, 1), 0x70) << col;
  EXPECT_EQ(f.Attr(1, 25), 0x74);
  EXPECT_EQ(f.Attr(14, 7), 0x1F);  // the title
  EXPECT_EQ(f.Attr(2, 9), 0x1F);   // a body line
  EXPECT_EQ(f.Attr(40, 8), 0x17);  // the work area between
  // The tree screen shows the cursor again when it redraws.
  EXPECT_FALSE(f.con.CursorVisible());
}

TEST(TreeHelp, MonochromeScreenGetsTheMonochromeRoles) {
  HelpFixture f;
  // Set after term was built from the flag, so the test relies on term seeing the fixture's
  // current value.
  f.crtColor = false;
  f.keys.Add({"q"});
  TreeHelp(f.term);
  EXPECT_EQ(f.Attr(1, 1), 0x70);
  EXPECT_EQ(f.Attr(14, 7), 0x0F);
  EXPECT_EQ(f.Attr(40, 8), 0x07);
  EXPECT_EQ(f.Attr(1, 25), 0x70);
}

// Whether the page was drawn again before each key was read: a key that
// leaves the page where it is draws nothing.
TEST(TreeHelp, DrawsOnlyWhenThePageChanges) {
  HelpFixture f;
  f.keys.Add({Ext(key::PgUp), Ext(key::PgDn), Ext(key::End), Ext(key::End), Ext(key::PgDn),
              Ext(key::Home), Ext(key::Home), "x", Ext(key::Up), Ext(key::PgDn), "q"});
  TreeHelp(f.term);

  // Entry n is the outcome of key n-1, and entry 0 the opening draw. PgUp on page 1 draws nothing
  // (false, 1), PgDn draws page 2 (true, 2), End draws page 3, and the second End draws nothing.
  const bool drawn[] = {true, false, true, true, false, false, true, false, false, false, true};
  const int shown[] = {1, 1, 2, 3, 3, 3, 1, 1, 1, 1, 2};
  ASSERT_EQ(f.keys.ReadCount(), std::size(drawn));
  const auto pages = HelpTopicPages(HelpTopic::Tree);
  for (std::size_t n = 0; n < std::size(drawn); ++n) {
    SCOPED_TRACE("key " + std::to_string(n));
    EXPECT_EQ(f.keys.Seen(n).DrawnSince, drawn[n]);
    ExpectPage(f.keys.Seen(n), pages[static_cast<std::size_t>(shown[n] - 1)]);
  }
}

TEST(TreeHelp, QuitKeysLeaveFromEveryPage) {
  const ScriptItem quitKeys[] = {"q", "Q", Plain(key::Esc)};
  for (const ScriptItem& quit : quitKeys) {
    for (int page = 1; page <= 3; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      HelpFixture f;
      // One PgDn less than the page number: page 3 takes two, and the quit key is then read at
      // index 2.
      for (int i = 1; i < page; ++i) f.keys.Add({Ext(key::PgDn)});
      f.keys.Add({quit});
      TreeHelp(f.term);
      EXPECT_EQ(f.keys.Remaining(), 0u);
      ExpectPage(f.keys.Seen(static_cast<std::size_t>(page - 1)),
                 HelpTopicPages(HelpTopic::Tree)[static_cast<std::size_t>(page - 1)]);
    }
  }
}

TEST(DirectoryHelp, EndGoesToScreenTenAndHomeBackToOne) {
  HelpFixture f;
  f.keys.Add({Ext(key::End), Ext(key::PgUp), Ext(key::Home), Plain(key::Esc)});
  DirectoryHelp(f.term);

  const auto pages = HelpTopicPages(HelpTopic::Directory);
  EXPECT_EQ(f.keys.Seen(0).Row(1), kHelpTitleBar);
  EXPECT_EQ(f.keys.Seen(0).Row(25), kPagerLegend);
  ExpectPage(f.keys.Seen(0), pages[0]);
  // End was key 0, so its effect shows at read 1. PgUp then steps from page 10 to 9, which is
  // pages[8].
  ExpectPage(f.keys.Seen(1), pages[9]);
  EXPECT_NE(f.keys.Seen(1).Row(8).find("(Screen 10 of 10)"), std::string::npos);
  ExpectPage(f.keys.Seen(2), pages[8]);
  ExpectPage(f.keys.Seen(3), pages[0]);
  EXPECT_NE(f.keys.Seen(3).Row(6).find("(Screen 1 of 10)"), std::string::npos);
  EXPECT_EQ(f.keys.Remaining(), 0u);
}

}  // namespace
}  // namespace gp
