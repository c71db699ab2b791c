#pragma once
// Paging through a help topic, and showing a topic of one screen.

#include <cstdint>
#include <span>

#include "help/help_pages.h"

namespace gp {

class HelpTerminal;

// A set of pages paged together; it fixes the last page, not the texts.
enum class HelpSet {
  Topics = 1,     // the introduction and the menu items, 4 pages each
  Tree = 2,       // 3 pages
  Directory = 3,  // 10 pages
};

int HelpSetLastPage(HelpSet set);

// NextHelpPage's answers besides a page number.
inline constexpr int kHelpQuit = -1;
inline constexpr int kHelpNoChange = 0;

// The page a key code leads to from `page`: a page of the set, kHelpQuit or
// kHelpNoChange. The code alone decides, whatever the extended flag.
int HelpPageForKey(std::uint8_t code, int page, HelpSet set);
// Reads one key and answers as HelpPageForKey.
int NextHelpPage(HelpTerminal& term, int page, HelpSet set);

// Rows 3 to 23 cleared; the page's title and body in the body colour.
void DrawHelpPage(HelpTerminal& term, const HelpPage& page);

// The pager legend, then page 1 and the keys until one leaves; a page is
// drawn only when a key changes it. `pages` holds the set's last page.
void RunPagedTopic(HelpTerminal& term, std::span<const HelpPage> pages, HelpSet set);
// The page with the return legend; any one key closes it.
void RunSingleScreenTopic(HelpTerminal& term, const HelpPage& page);

}  // namespace gp
