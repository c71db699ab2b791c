/*
 * Turns keys into page changes for a help topic of several screens and draws the page chosen.
 * RunPagedTopic holds the current page number; each key goes through NextHelpPage to
 * HelpPageForKey, whose answer is a page, kHelpQuit or kHelpNoChange. The page span and the
 * HelpSet are passed separately, so the caller has to make them agree on the page count.
 */
#include "help/help_pager.h"

#include <algorithm>

#include "help/help_terminal.h"
#include "ui/key_table.h"
#include "ui/keyboard.h"

namespace gp {

namespace {

enum class PageStep { Quit, First, Last, Previous, Next };

struct PagerKey {
  KeyCodes keys;
  PageStep step;
};

// A typed Q arrives as q: the key convention lower-cases letters.
constexpr PagerKey kPagerKeys[] = {
    {{'q', key::Esc}, PageStep::Quit}, {{key::Home}, PageStep::First}, {{key::End}, PageStep::Last},
    {{key::PgUp}, PageStep::Previous}, {{key::PgDn}, PageStep::Next},
};

}  // namespace

// These counts are not taken from the texts: a page added to a set in help_pages.cpp stays out of
// reach until its number is raised here.
int HelpSetLastPage(HelpSet set) {
  switch (set) {
    case HelpSet::Topics:
      return 4;
    case HelpSet::Tree:
      return 3;
    case HelpSet::Directory:
      return 10;
  }
  return 1;
}

int HelpPageForKey(std::uint8_t code, int page, HelpSet set) {
  const PagerKey* found = FindKey(kPagerKeys, PcKey{code});
  if (found == nullptr) return kHelpNoChange;
  const int last = HelpSetLastPage(set);
  switch (found->step) {
    case PageStep::Quit:
      return kHelpQuit;
    case PageStep::First:
      return 1;
    case PageStep::Last:
      return last;
    case PageStep::Previous:
      return std::max(page - 1, 1);
    case PageStep::Next:
      return std::min(page + 1, last);
  }
  return kHelpNoChange;
}

int NextHelpPage(HelpTerminal& term, int page, HelpSet set) {
  return HelpPageForKey(term.ReadKeyCode().code, page, set);
}

void DrawHelpPage(HelpTerminal& term, const HelpPage& page) {
  term.ClearRows(3, 23);
  term.WriteAt(page.Column, page.Row, page.Title, ColorRole::BrightText);
  for (const HelpLine& line : BodyLines(page))
    term.WriteAt(kHelpBodyColumn, line.Row, line.Text, ColorRole::BrightText);
}

void RunPagedTopic(HelpTerminal& term, std::span<const HelpPage> pages, HelpSet set) {
  term.ShowPagerKeys();
  int page = 1;
  DrawHelpPage(term, pages[0]);
  for (;;) {
    const int next = NextHelpPage(term, page, set);
    if (next == kHelpQuit) return;
    // PgUp on page 1 and PgDn on the last page give the same number back, so they redraw nothing.
    if (next == kHelpNoChange || next == page) continue;
    page = next;
    // Pages count from 1, the span from 0: page 4 is pages[3].
    DrawHelpPage(term, pages[static_cast<std::size_t>(page - 1)]);
  }
}

void RunSingleScreenTopic(HelpTerminal& term, const HelpPage& page) {
  DrawHelpPage(term, page);
  term.ShowReturnToMenu();
  term.ReadKeyCode();
}

}  // namespace gp
