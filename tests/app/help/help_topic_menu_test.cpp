#include "help/help_topic_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help_fixture.h"
#include "help/help_pages.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::HelpFixture;
using test::kHelpTitleBar;
using test::kPagerLegend;
using test::SeenScreen;

const std::string kEscLegend = std::string(35, ' ') + "ESC to exit" + std::string(34, ' ');
const std::string kReturnLegend =
    std::string(22, ' ') + "Press any key to Return to Main Menu" + std::string(22, ' ');

// The work area of the topic menu, rows 3 to 23 (row 3 without its last
// column, which the watching keyboard marks).
void ExpectTopicList(const SeenScreen& seen) {
  const std::string entries[] = {"1 = GleamyPolish Licence Agreement",
                                 "2 = GleamyPolish Initialization", "3 = GleamyPolish Introduction",
                                 "4 = GleamyPolish Features", "5 = Explanation of Menu Items"};
  EXPECT_EQ(seen.Row(3).substr(0, 79), std::string(79, ' '));
  for (int row = 4; row <= 23; ++row) {
    std::string want(80, ' ');
    if (row >= 8 && row <= 16 && row % 2 == 0)
      want.replace(25, std::string::npos, entries[(row - 8) / 2]).resize(80, ' ');
    EXPECT_EQ(seen.Row(row), want) << "row " << row;
  }
  EXPECT_EQ(seen.Row(25), kEscLegend);
}

TEST(HelpTopicMenu, ShowsTheFiveTopicsInTheirColours) {
  HelpFixture f;
  f.keys.Add({Plain(key::Esc)});
  HelpTopicMenu(f.term);

  const SeenScreen& seen = f.keys.Seen(0);
  EXPECT_EQ(seen.Row(1), kHelpTitleBar);
  ExpectTopicList(seen);
  EXPECT_FALSE(seen.CursorVisible);
  for (int row = 8; row <= 16; row += 2) {
    EXPECT_EQ(f.Attr(26, row), 0x1E) << row;  // the key character
    EXPECT_EQ(f.Attr(27, row), 0x1F) << row;  // the text
  }
  EXPECT_TRUE(f.con.CursorVisible());
}

// q arrives upper-cased as 81, PgDn's code: like every key but the five
// digits and ESC, it changes nothing.
TEST(HelpTopicMenu, OtherKeysDoNothing) {
  HelpFixture f;
  f.keys.Add({"6", "0", "H", "h", "q", "Q", Ext(key::Up), Ext(key::Down), Ext(key::Left),
              Ext(key::Right), Ext(key::PgDn), Ext(key::F10), Plain(key::Return), Plain(key::Esc)});
  HelpTopicMenu(f.term);

  ASSERT_EQ(f.keys.ReadCount(), 14u);
  for (std::size_t n = 1; n < f.keys.ReadCount(); ++n) {
    SCOPED_TRACE("key " + std::to_string(n));
    EXPECT_FALSE(f.keys.Seen(n).DrawnSince);
    ExpectTopicList(f.keys.Seen(n));
  }
  EXPECT_TRUE(f.con.CursorVisible());
}

struct TopicRun {
  const char* name;
  ScriptItem choice;
  std::vector<ScriptItem> keys;  // inside the topic, the last one closes it
  HelpTopic topic;
  std::string_view legend;
};

// Each topic, closed as its kind is: a single screen by any one key (an
// extended one read whole), a paged topic by ESC or q from any page.
TEST(HelpTopicMenu, EachTopicReturnsToTheRedrawnList) {
  const TopicRun runs[] = {
      {"licence", "1", {"x"}, HelpTopic::Licence, kReturnLegend},
      {"initialization", "2", {Ext(key::F1)}, HelpTopic::Initialization, kReturnLegend},
      {"introduction",
       "3",
       {Ext(key::PgDn), Ext(key::PgDn), "q"},
       HelpTopic::Introduction,
       kPagerLegend},
      {"features", "4", {Ext(key::Up)}, HelpTopic::Features, kReturnLegend},
      {"menu items", "5", {Ext(key::End), Plain(key::Esc)}, HelpTopic::MenuItems, kPagerLegend},
  };
  for (const TopicRun& run : runs) {
    SCOPED_TRACE(run.name);
    HelpFixture f;
    f.keys.Add({run.choice});
    for (const ScriptItem& k : run.keys) f.keys.Add({k});
    f.keys.Add({Plain(key::Esc)});
    HelpTopicMenu(f.term);

    ASSERT_EQ(f.keys.ReadCount(), run.keys.size() + 2);
    ASSERT_EQ(f.keys.Remaining(), 0u);
    const SeenScreen& inside = f.keys.Seen(1);
    const HelpPage& first = HelpTopicPages(run.topic).front();
    EXPECT_NE(inside.Row(first.Row).find(first.Title), std::string::npos);
    const HelpLine line = BodyLines(first).front();
    EXPECT_EQ(inside.Row(line.Row).substr(1, line.Text.size()), line.Text);
    EXPECT_EQ(inside.Row(25), run.legend);
    // Nothing of the list stays under a topic.
    for (int row = 8; row <= 16; row += 2)
      EXPECT_EQ(inside.Row(row).find(" = "), std::string::npos) << "row " << row;

    const SeenScreen& after = f.keys.Seen(run.keys.size() + 1);
    EXPECT_TRUE(after.DrawnSince);
    ExpectTopicList(after);
    EXPECT_TRUE(f.con.CursorVisible());
  }
}

TEST(HelpTopicMenu, LicenceShowsTheCopyrightCentredUnderItsTitle) {
  HelpFixture f;
  f.keys.Add({"1", "x", Plain(key::Esc)});
  HelpTopicMenu(f.term);
  const SeenScreen& licence = f.keys.Seen(1);
  const std::string title = "GLEAMYPOLISH LICENCE (MIT) - Screen 1 of 1";
  EXPECT_EQ(licence.Row(6), std::string(19, ' ') + title + std::string(19, ' '));
  EXPECT_EQ(licence.Row(8).substr(0, 45), " Copyright (c) 2026 The GleamyPolish authors ");
  EXPECT_EQ(licence.Row(9).substr(0, 13), "   Permission");
}

}  // namespace
}  // namespace gp
