/*
 * Shows the help of one screen by preparing the display and handing the topic's pages to the
 * pager.
 */
#include "help/screen_help.h"

#include "help/help_pager.h"
#include "help/help_pages.h"
#include "help/help_terminal.h"

namespace gp {

namespace {

// Unlike HelpTopicMenu, does not turn the cursor on again.
void ScreenHelp(HelpTerminal& term, HelpTopic topic, HelpSet set) {
  term.SetCursor(false);
  term.ShowTitleBar();
  RunPagedTopic(term, HelpTopicPages(topic), set);
}

}  // namespace

void TreeHelp(HelpTerminal& term) { ScreenHelp(term, HelpTopic::Tree, HelpSet::Tree); }

void DirectoryHelp(HelpTerminal& term) { ScreenHelp(term, HelpTopic::Directory, HelpSet::Directory); }

}  // namespace gp
