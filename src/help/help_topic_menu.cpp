/*
 * Draws a list of topics, waits for a key and runs the chosen topic's screens, until ESC ends the
 * loop. One constant table drives both the drawing and the key lookup, so the two cannot disagree.
 * An entry's optional set decides whether its pages go to the pager or a single screen is shown.
 */
#include "help/help_topic_menu.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

#include "help/help_pager.h"
#include "help/help_pages.h"
#include "help/help_terminal.h"
#include "ui/keyboard.h"

namespace gp {

namespace {

struct TopicEntry {
  char key;
  int row;  // the key character stands in column 26
  std::string_view text;
  HelpTopic topic;
  std::optional<HelpSet> set;  // none: a single screen
};

constexpr int kTopicColumn = 26;

// Rows must stay within 3 to 23, the span HelpTopicMenu clears before it redraws the list.
constexpr TopicEntry kTopics[] = {
    {'1', 8, " = GleamyPolish Licence Agreement", HelpTopic::Licence, std::nullopt},
    {'2', 10, " = GleamyPolish Initialization", HelpTopic::Initialization, std::nullopt},
    {'3', 12, " = GleamyPolish Introduction", HelpTopic::Introduction, HelpSet::Topics},
    {'4', 14, " = GleamyPolish Features", HelpTopic::Features, std::nullopt},
    {'5', 16, " = Explanation of Menu Items", HelpTopic::MenuItems, HelpSet::Topics},
};

void DrawTopicList(HelpTerminal& term) {
  for (const TopicEntry& entry : kTopics) {
    // The key is a lone char without a terminator, so the view is given its length, 1.
    term.WriteAt(kTopicColumn, entry.row, std::string_view(&entry.key, 1), ColorRole::MenuKey);
    term.WriteAt(kTopicColumn + 1, entry.row, entry.text, ColorRole::MenuText);
  }
  term.ShowEscToExit(25);
}

void RunTopic(HelpTerminal& term, const TopicEntry& entry) {
  const std::span<const HelpPage> pages = HelpTopicPages(entry.topic);
  if (entry.set)
    RunPagedTopic(term, pages, *entry.set);
  else
    RunSingleScreenTopic(term, pages.front());
}

}  // namespace

void HelpTopicMenu(HelpTerminal& term) {
  term.SetCursor(false);
  term.ShowTitleBar();
  DrawTopicList(term);
  // Keys arrive upper-cased, so q would read as PgDn's code: only ESC
  // leaves, as in the main menu.
  for (bool leaving = false; !leaving;) {
    const char pressed = term.WaitKeyUpper();
    leaving = pressed == key::Esc;
    if (!leaving) {
      const auto chosen = std::find_if(std::begin(kTopics), std::end(kTopics),
                                       [pressed](const TopicEntry& e) { return e.key == pressed; });
      // A key outside the table has drawn nothing, so the redraw below is skipped.
      if (chosen == std::end(kTopics)) continue;
      RunTopic(term, *chosen);
    }
    // ESC passes here too: the list is drawn once more before the loop ends.
    term.ClearRows(3, 23);
    DrawTopicList(term);
  }
  term.SetCursor(true);
}

}  // namespace gp
