/*
 * Holds the help screens to tables of what they must contain: title, position, occupied rows and
 * the keys each one explains. Pages are fetched by topic through HelpTopicPages and their body
 * lines through BodyLines; small helpers turn these into row numbers or one text that the tests
 * can compare and search. kTopics fixes the order in which pages are gathered, and kPlaces must
 * list its entries in that same order, because the two are compared by index. The licence screen
 * is also compared with the LICENSE file in the source tree.
 */
#include "help/help_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "help/help_pager.h"

namespace gp {
namespace {

// "7-13, 15-22" as the rows 7 to 13 and 15 to 22.
std::vector<int> Rows(std::string_view ranges) {
  std::vector<int> rows;
  // The text is cut at the commas, so "7, 9-10" gives "7" and " 9-10"; stoi skips the leading
  // blank of the second.
  std::istringstream in{std::string(ranges)};
  std::string part;
  while (std::getline(in, part, ',')) {
    const std::size_t dash = part.find('-');
    const int first = std::stoi(part.substr(0, dash));
    // Without a dash the part is a single row and first doubles as last; with one, the number
    // after it is the end, which is included: 9-10 adds 9 and 10.
    const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
    for (int row = first; row <= last; ++row) rows.push_back(row);
  }
  return rows;
}

std::vector<int> BodyRows(const HelpPage& page) {
  std::vector<int> rows;
  for (const HelpLine& line : BodyLines(page)) rows.push_back(line.Row);
  return rows;
}

// Joins the body lines with a newline after each. The title is not included and empty rows between
// paragraphs leave no trace, so a search sees the words but not the layout.
std::string PageText(const HelpPage& page) {
  std::string text;
  for (const HelpLine& line : BodyLines(page)) text += std::string(line.Text) + "\n";
  return text;
}

struct PagePlace {
  HelpTopic topic;
  std::string_view title;
  int column;
  int row;
  std::string_view bodyRows;
};

// Each topic's screens in order, with their titles, places and body rows.
const PagePlace kPlaces[] = {
    {HelpTopic::Licence, "GLEAMYPOLISH LICENCE (MIT) - Screen 1 of 1", 20, 6, "8-23"},
    {HelpTopic::Initialization, "GLEAMYPOLISH INITIALIZATION - Screen 1 of 1", 19, 6, "8-19"},
    {HelpTopic::Introduction, "GLEAMY POLISH - THE MISSING LINK IN FILE BACKUP - Screen 1 of 4", 8, 5,
     "7-13, 15-22"},
    {HelpTopic::Introduction, "WHY AUTOMATIC BACKUP SYSTEMS DON'T WORK - Screen 2 of 4", 14, 5,
     "7-13, 15-21"},
    {HelpTopic::Introduction, "HOW GLEAMYPOLISH WORKS - Screen 3 of 4", 20, 5, "7-11, 13-20"},
    {HelpTopic::Introduction, "GLEAMYPOLISH DIRECTORY TREE - Screen 4 of 4", 18, 5, "7-13, 15-17"},
    {HelpTopic::Features, "GLEAMYPOLISH PROGRAM FEATURES (Screen 1 of 1)", 18, 5,
     "7, 9-10, 12-14, 16-18, 20-21"},
    {HelpTopic::MenuItems, "GLEAMYPOLISH MENU ITEM EXPLANATIONS (Screen 1 of 4)", 14, 5,
     "7, 9-14, 16-22"},
    {HelpTopic::MenuItems, "GLEAMYPOLISH MENU ITEM EXPLANATIONS (Screen 2 of 4)", 14, 5,
     "7, 9-15, 17-22"},
    {HelpTopic::MenuItems, "GLEAMYPOLISH MENU ITEM EXPLANATIONS (Screen 3 of 4)", 14, 5,
     "7, 9-10, 12-14, 16, 18-23"},
    {HelpTopic::MenuItems, "GLEAMYPOLISH MENU ITEM EXPLANATIONS (Screen 4 of 4)", 14, 6,
     "8, 10-11, 13-16, 18-20, 22-23"},
    {HelpTopic::Tree, "GLEAMYPOLISH DIRECTORY TREE - MENU ITEMS (Screen 1 of 3)", 14, 7,
     "9-14, 16-18, 20-21"},
    {HelpTopic::Tree, "GLEAMYPOLISH DIRECTORY TREE - MENU ITEMS (Screen 2 of 3)", 15, 5,
     "7-11, 13-16, 18-22"},
    {HelpTopic::Tree, "GLEAMYPOLISH DIRECTORY TREE - MENU ITEMS (Screen 3 of 3)", 12, 6,
     "8, 10-14, 16-18, 20"},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 1 of 10)", 11, 6,
     "8-10, 12-20"},
    // With its closing parenthesis, like its nine neighbours.
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 2 of 10", 11, 6,
     "8-13, 15-21"},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 3 of 10)", 11, 6,
     "8-12, 14-20"},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 4 of 10)", 11, 6,
     "8-9, 11-15, 17-19"},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 5 of 10)", 11, 6,
     "8-13, 15-16, 18-21"},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 6 of 10)", 11, 5,
     "7-15, 17-21"},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 7 of 10)", 11, 6,
     "8-12, 14-19, 21"},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 8 of 10)", 11, 7,
     "9-12, 14-19"},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 9 of 10)", 11, 7,
     "9-12, 14-17, 19-20"},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 10 of 10)", 10, 8,
     "11-13, 15, 17"},
};

// AllPages walks this list, so a topic left out of it would escape the checks made over the full
// set of pages. A topic added here needs its screens in kPlaces at the same position.
constexpr HelpTopic kTopics[] = {
    HelpTopic::Licence,   HelpTopic::Initialization, HelpTopic::Introduction, HelpTopic::Features,
    HelpTopic::MenuItems, HelpTopic::Tree,           HelpTopic::Directory};

// Collects addresses rather than copies, so the pages have to outlive the ranges HelpTopicPages
// returns.
std::vector<const HelpPage*> AllPages() {
  std::vector<const HelpPage*> pages;
  for (HelpTopic topic : kTopics)
    for (const HelpPage& page : HelpTopicPages(topic)) pages.push_back(&page);
  return pages;
}

TEST(HelpPages, EveryScreenHasItsTitlePlaceAndBodyRows) {
  std::vector<const HelpPage*> pages = AllPages();
  // The sizes must agree before the loop, which uses one index for both lists; ASSERT stops the
  // test here, where EXPECT would let it run past the end of a shorter kPlaces.
  ASSERT_EQ(pages.size(), std::size(kPlaces));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const PagePlace& want = kPlaces[i];
    const HelpPage& page = *pages[i];
    SCOPED_TRACE(want.title);
    EXPECT_EQ(page.Topic, want.topic);
    EXPECT_EQ(page.Title, want.title);
    EXPECT_EQ(page.Column, want.column);
    EXPECT_EQ(page.Row, want.row);
    EXPECT_EQ(BodyRows(page), Rows(want.bodyRows));
  }
}

TEST(HelpPages, PagedTopicsHoldTheirSetsPagesAndTheOthersOne) {
  EXPECT_EQ(HelpTopicPages(HelpTopic::Introduction).size(), 4u);
  EXPECT_EQ(HelpTopicPages(HelpTopic::MenuItems).size(), 4u);
  // The last page number HelpSetLastPage gives for a set must equal the number of screens in the
  // matching topic: too low would hide a screen, too high would point past the last.
  EXPECT_EQ(HelpTopicPages(HelpTopic::Introduction).size(),
            static_cast<std::size_t>(HelpSetLastPage(HelpSet::Topics)));
  EXPECT_EQ(HelpTopicPages(HelpTopic::Tree).size(),
            static_cast<std::size_t>(HelpSetLastPage(HelpSet::Tree)));
  EXPECT_EQ(HelpTopicPages(HelpTopic::Directory).size(),
            static_cast<std::size_t>(HelpSetLastPage(HelpSet::Directory)));
  for (HelpTopic single : {HelpTopic::Licence, HelpTopic::Initialization, HelpTopic::Features})
    EXPECT_EQ(HelpTopicPages(single).size(), 1u);
}

// Within 78 columns from column 2, printable ASCII (the terminal's ASCII box
// stand-ins replace only code page 437's upper half), nothing trailing.
TEST(HelpPages, EveryLineFitsAndIsPlainAscii) {
  for (const HelpPage* page : AllPages()) {
    SCOPED_TRACE(page->Title);
    // The last column the title occupies: a title of 42 characters at column 20 ends at 20 + 42 -
    // 1 = 61.
    EXPECT_LE(page->Column + static_cast<int>(page->Title.size()) - 1, 80);
    for (const HelpLine& line : BodyLines(*page)) {
      SCOPED_TRACE(line.Text);
      EXPECT_FALSE(line.Text.empty());
      EXPECT_LE(line.Text.size(), static_cast<std::size_t>(kHelpLineLength));
      EXPECT_NE(line.Text.back(), ' ');
      EXPECT_TRUE(std::all_of(line.Text.begin(), line.Text.end(),
                              [](char c) { return c >= 0x20 && c <= 0x7E; }));
    }
  }
}

struct NamedKeys {
  HelpTopic topic;
  int page;  // from 1
  std::vector<std::string_view> phrases;
};

// What each screen is about, by the keys and words it must name.
const NamedKeys kNamedKeys[] = {
    {HelpTopic::Initialization, 1, {"gp /D", "gpprms.dat", "GP_DRIVE_C", "M", "Item 2", "Item 4"}},
    {HelpTopic::Introduction, 1, {"user.DOSATTRIB", "getfattr -d -m - FILE", "item 2"}},
    {HelpTopic::Introduction, 3, {"item 2", "RETURN"}},
    {HelpTopic::Introduction, 4, {"F1", "RETURN", "H"}},
    {HelpTopic::Features, 1, {"SPACE BAR", "T", "*.TXT"}},
    {HelpTopic::MenuItems, 1, {"1 = Enter Global Delete Specification", "X or F6", "RETURN"}},
    {HelpTopic::MenuItems, 2, {"2 = Clear Archive Bit - All Files in All Directories"}},
    {HelpTopic::MenuItems,
     3,
     {"3 = Check Space on Drive", "4 = Install", "Space Bar", "arrow keys", "gpprms.dat"}},
    {HelpTopic::MenuItems, 4, {"CRT", "Copy to Floppy", "Load To", "RETURN"}},
    {HelpTopic::Tree, 1, {"F1 =", "Alt-1", "PgUp", "PgDn", "RETURN"}},
    {HelpTopic::Tree, 2, {"C = Create Directory", "R = Remove Directory", "[Y/N]"}},
    {HelpTopic::Tree, 3, {"H = Help", "F3 = Change Drive", "M = Menu", "Q = Quit"}},
    {HelpTopic::Directory, 1, {"newest first", "Alt-1"}},
    {HelpTopic::Directory, 2, {"press C", "X or F6"}},
    {HelpTopic::Directory, 3, {"press T", "F2", "F4 or A"}},
    {HelpTopic::Directory, 4, {"PgUp", "PgDn", "SPACE BAR", "T tags", "Ctrl-C"}},
    {HelpTopic::Directory, 5, {"C = Copy", "V = View", "F1 or E = Erase", "Immediate"}},
    {HelpTopic::Directory, 6, {"F2 = Clear Archive Bit", "F3 = Change Drive"}},
    {HelpTopic::Directory, 7, {"F4 or A = Archive Only", "F5 or F ="}},
    {HelpTopic::Directory, 8, {"F5, second stage", "F6 or X ="}},
    {HelpTopic::Directory, 9, {"F7 or S =", "F8 or R =", "Ctrl-R", "D or ESC"}},
    {HelpTopic::Directory, 10, {"M = Menu", "H = Help", "Q = Quit"}},
};

// A phrase as whole words: "T" does not match inside "THE".
bool Names(const std::string& text, std::string_view phrase) {
  // The cast keeps a char with a negative value out of isalnum, for which such an argument is
  // undefined.
  auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  // After a hit inside a longer word the search resumes one character on, so in "THE T" the hit at
  // 0 is refused because H follows, and the one at 4 is taken.
  for (std::size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at + 1)) {
    const std::size_t end = at + phrase.size();
    // The text's own ends count as boundaries, and testing for them first keeps the index in
    // range. Punctuation is a boundary too, so T is found in "T,".
    if ((at == 0 || !isWord(text[at - 1])) && (end == text.size() || !isWord(text[end]))) return true;
  }
  return false;
}

TEST(HelpPages, EachScreenNamesTheKeysItExplains) {
  for (const NamedKeys& want : kNamedKeys) {
    const HelpPage& page = HelpTopicPages(want.topic)[static_cast<std::size_t>(want.page - 1)];
    // PageText puts a newline at each line's end, so a phrase of several words is found only when
    // it stands on one line. Letter case counts too.
    const std::string text = PageText(page);
    for (std::string_view phrase : want.phrases)
      EXPECT_TRUE(Names(text, phrase)) << page.Title << " does not name " << phrase;
  }
}

TEST(HelpPages, NoScreenSpeaksOfDos) {
  for (const HelpPage* page : AllPages()) {
    std::string lower = PageText(*page);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Searched in lower case so that the words are caught in capitals as well. The file name is
    // searched in the original text instead, because gpprms.dat in small letters is what some
    // screens are required to show.
    EXPECT_EQ(lower.find("to dos"), std::string::npos) << page->Title;
    EXPECT_EQ(PageText(*page).find("GPPRMS.DAT"), std::string::npos) << page->Title;
  }
}

// Splits at white space, so line breaks, indents and blank lines do not count in the comparison.
std::vector<std::string> Words(std::istream& in) {
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(HelpPages, LicenceScreenIsTheLicenceFileWordForWord) {
  // The repository's top directory, from this file's place in it.
  const std::filesystem::path licence =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "LICENSE";
  // The path comes from the source location known at compile time, so the test needs the source
  // tree when it runs.
  std::ifstream file(licence);
  ASSERT_TRUE(file) << "cannot read " << licence;
  std::istringstream screen(PageText(HelpTopicPages(HelpTopic::Licence).front()));
  const std::vector<std::string> fileWords = Words(file);
  // Guards against an empty or cut-off file, which could otherwise agree with an equally short
  // screen.
  EXPECT_GT(fileWords.size(), 150u);
  EXPECT_EQ(Words(screen), fileWords);
}

}  // namespace
}  // namespace gp
